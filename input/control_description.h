// The values of the data sets of `control` as its description gives them:
// each place of a data set's values, its kind and its range. The handlers
// check the values they take by these fields, the description's reading of
// each data set checks its words by them, and the manual's table of
// `control` shows them.
#pragma once

#include <climits>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "base/described_file.h"
#include "base/text_input.h"

// The places of a data set's values that share one field (`count` of them),
// or, without a field, take any finite number of the letter's values.
struct ControlItemPlace {
    std::optional<FieldSpec> field;
    int count = 1;
};

// Items of a letter whose number does not matter to the range (S, N).
inline constexpr int kEveryItem = INT_MIN;

// A data set's places in order. Where a first value of `whenFirstIs` opens
// more values, `more` follows `places` only then. Where value `countedBy`
// (one of `places`) counts entries, `more` is the places of one entry, and
// follows `places` as many times as that value says.
struct ControlItem {
    int item = 0;
    std::optional<int> through;  // the last of a run of numbers alike (H 0 to H 14)
    std::vector<ControlItemPlace> places;
    std::optional<double> whenFirstIs;
    std::vector<ControlItemPlace> more;
    std::optional<size_t> countedBy;
    // Where another data set gives the count of its entries (the z lines of
    // G 1): the count in force when the data set is read, which its handler
    // reads, and the manual's words for it ("one per z line of G 1").
    std::function<int()> countedElsewhere;
    std::string elsewhereWords;
    // The data set's words after its places are its reader's own (the
    // values among a text's letters): no more values are read.
    bool endsAfterPlaces = false;
};

// The shape of a Q data set of a type: so many integers, then so many
// reals. What its integers stand for: every index reaches the component
// arrays or the work rows, so each must name one that exists.
enum class QInts {
    Components,  // every integer is a component
    WorkRows,    // a component, then rows of the component work array
    LightPairs,  // a pair count 0..5, then components
};
struct QLayout {
    int type;
    int ints;
    int reals;
    QInts kind = QInts::Components;
};
// The layout of Q type `type`; null for a type that has none.
const QLayout* FindQLayout(int type);

// The described data sets of `letter`.
std::vector<ControlItem> ControlItems(char letter);

// The field of value `k` (from 0, after the numbers) of data set `letter`
// `item` in the description: its own, with its range, where the description
// gives one, else the letter's value of any finite number. Where `more`
// values follow a first value or a count, the field is the one they take.
const FieldSpec& ControlItemValue(char letter, int item, size_t k);

// Whether a handler's value `ref`, taken as value `k` of data set `letter`
// `item`, lies within that value's range. A place with a field of its own
// must be read as the field's kind (an integer, a number, a letter): a
// handler that reads it otherwise is a fault of the engine, thrown as a
// std::logic_error.
bool ControlValueInRange(char letter, int item, size_t k, const ValueRef& ref);
// The same for values taken as the places from `first` on.
bool ControlValuesInRange(char letter, int item, std::initializer_list<ValueRef> values, size_t first = 0);

// Whether `number` lies within the range of the numbers of `letter` (the
// sizes of I and S, the count of L, ...; any number within 32 bits where the
// letter's numbers have none).
bool ControlNumberInRange(char letter, int number);
