/*
 * Reads an F data set's values from control one at a time, in order, and refuses it when fewer
 * than all convert or a value lies outside the range the control description gives its place.
 * Count stops at the first value that fails, leaving later ones unscanned. ReadByTable and
 * ReadByIntRule use the first entry whose number matches and return false when none does.
 */
#include "input/dataset_rules.h"

#include "base/fatal.h"
#include "input/control_description.h"

namespace {

std::span<const ValueRef> Span(std::initializer_list<ValueRef> values) { return {values.begin(), values.size()}; }

bool Within(int number, std::span<const ValueRef> values, size_t first) {
    // Places count on from `first`: with first 3, three values are checked at places 3, 4 and 5.
    size_t k = first;
    for (const ValueRef& v : values) {
        if (!ControlValueInRange('F', number, k++, v)) return false;
    }
    return true;
}

int Count(const ControlValues& in, std::span<const ValueRef> values) {
    int converted = 0;
    for (const ValueRef& v : values) {
        if (ScanValues(in, {v}) != 1) break;
        ++converted;
    }
    return converted;
}

void ReadAll(const ControlValues& in, int number, FMessage form, std::span<const ValueRef> values, size_t first) {
    const int converted = Count(in, values);
    // The count comes first because a value that fails to convert keeps its old content, which may
    // well lie in range.
    if (converted < static_cast<int>(values.size()) || !Within(number, values, first)) RefuseF(number, form);
}

}  // namespace

void RefuseF(int number, FMessage form) {
    if (form == FMessage::Line) FailWithLog(kControlRefusedStatus, "Error for F %d in control\n", number);
    RefuseF(number);
}

bool AllWithin(int number, std::initializer_list<ValueRef> values, size_t first) {
    return Within(number, Span(values), first);
}

int ReadCount(const ControlValues& in, std::initializer_list<ValueRef> values) { return Count(in, Span(values)); }

void ReadF(const ControlValues& in, int number, FMessage form, std::initializer_list<ValueRef> values, size_t first) {
    ReadAll(in, number, form, Span(values), first);
}

bool ReadByTable(const ControlValues& in, int number, FMessage form, std::span<const FTargets> table) {
    for (const FTargets& t : table) {
        if (t.number != number) continue;
        ReadAll(in, number, form, t.values, 0);
        return true;
    }
    return false;
}

bool ReadByIntRule(const ControlValues& in, int number, FMessage form, std::span<const IntRule> rules) {
    for (const IntRule& r : rules) {
        if (r.number != number) continue;
        int unused = 0;
        // A null target reads into a local, so the value is still checked.
        int* target = r.target ? r.target : &unused;
        ReadF(in, number, form, {target});
        return true;
    }
    return false;
}
