// Reading and checking the values of the F data sets that follow one
// pattern: every value must be converted, and each stored value must lie
// within the range the description of `control` gives its place (both
// bounds included). A value that is not converted keeps what it had.
#pragma once

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <vector>

#include "input/control_reader.h"

// F messages come in two forms: "Error for F n in control", with or
// without a line end.
enum class FMessage { Plain, Line };

[[noreturn]] void RefuseF(int number, FMessage form);

// True when every value, taken as the values of F `number` from its value
// `first` (from 0) on, lies within its place's range (NaN never does).
bool AllWithin(int number, std::initializer_list<ValueRef> values, size_t first = 0);

// Reads the values in order. Refuses F n with its message when fewer than
// all convert or a stored value lies outside its range.
void ReadF(const ControlValues& in, int number, FMessage form, std::initializer_list<ValueRef> values, size_t first = 0);

// Reads the values in order and returns how many converted; no checks.
int ReadCount(const ControlValues& in, std::initializer_list<ValueRef> values);

// A data set whose values are read in order into `values`, every one given
// and each within its place's range.
struct FTargets {
    int number;
    std::vector<ValueRef> values;
};

// Reads F n into its targets when `table` has an entry for n; false when it
// has none.
bool ReadByTable(const ControlValues& in, int number, FMessage form, std::span<const FTargets> table);

// A data set of one integer within its range; target null when the value is
// read and checked but not kept.
struct IntRule {
    int number;
    int* target;
};

// Reads F n by its rule when `rules` has one for n; false when it has none.
bool ReadByIntRule(const ControlValues& in, int number, FMessage form, std::span<const IntRule> rules);
