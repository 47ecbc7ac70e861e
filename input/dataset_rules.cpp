#include "input/dataset_rules.h"

#include "base/fatal.h"
#include "input/control_description.h"

void RefuseF(int number, FMessage form) {
    if (form == FMessage::Line) FailWithLog(kControlRefusedStatus, "Error for F %d in control\n", number);
    RefuseF(number);
}

bool AllWithin(int number, std::initializer_list<ValueRef> values, size_t first) {
    return ControlValuesInRange('F', number, values, first);
}

int ReadCount(const ControlValues& in, std::initializer_list<ValueRef> values) {
    int converted = 0;
    for (const ValueRef& v : values) {
        if (ScanValues(in, {v}) != 1) break;
        ++converted;
    }
    return converted;
}

void ReadF(const ControlValues& in, int number, FMessage form, std::initializer_list<ValueRef> values, size_t first) {
    int converted = ReadCount(in, values);
    if (converted < static_cast<int>(values.size()) || !AllWithin(number, values, first)) RefuseF(number, form);
}

bool ReadByIntRule(const ControlValues& in, int number, FMessage form, std::span<const IntRule> rules) {
    for (const IntRule& r : rules) {
        if (r.number != number) continue;
        int unused = 0;
        int* target = r.target ? r.target : &unused;
        ReadF(in, number, form, {target});
        return true;
    }
    return false;
}
