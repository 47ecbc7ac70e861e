// Handlers of the Q data sets (water-quality components).
//
// Q n c values: n is the record type, c the component. Each type reads a
// fixed number of integers, then reals; the integers name other components
// (or, for two types, work rows and a pair count) and are checked before the
// record is appended.
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "input/control_description.h"
#include "input/control_reader.h"
#include "state/globals.h"

RIVAX_PARAMS_Q(RIVAX_DEFINE_PARAM)

char QNames[kQNames][kQNameSize];
QDataSetRecord QDataSets[kQDataSets];

namespace {
// Data sets (number, component) whose component F 50 had not given when they
// were read: checked once the whole file has been read.
std::vector<std::pair<int, int>> ComponentsToCheck;
}  // namespace

void StoreDefaultsQ() {
    RIVAX_PARAMS_Q(RIVAX_STORE_DEFAULT)
    std::memset(QNames, 0, sizeof QNames);
    std::memset(QDataSets, 0, sizeof QDataSets);
    ComponentsToCheck.clear();
}

namespace {

constexpr int kMaxQNumber = 10000;

bool IsComponent(int c) { return c >= 0 && c < NoComponents; }

// The components and work rows that F 50 and F 79 set are known only once
// the whole file has been read: until then an index need only be one.
bool IntegerValid(const QLayout& l, int k, int v, bool countsKnown) {
    if (!ControlValueInRange('Q', l.type, static_cast<size_t>(k), &v)) return false;
    if (k > 0 && l.kind == QInts::WorkRows) return !countsKnown || v < ComponentWorkRows;
    if (k == 0 && l.kind == QInts::LightPairs) return true;
    return !countsKnown || IsComponent(v);
}

bool RecordValid(const QDataSetRecord& r, const QLayout& l, bool countsKnown) {
    if (countsKnown && !IsComponent(r.component)) return false;
    for (int k = 0; k < l.ints; ++k) {
        if (!IntegerValid(l, k, r.ivalue[k], countsKnown)) return false;
    }
    return true;
}

[[noreturn]] void RefuseNumber(int n) { FailWithLog(kControlRefusedStatus, "Input error for Q %d in control\n", n); }

[[noreturn]] void RefuseRecord(int n, int c) { FailWithLog(kControlRefusedStatus, "Input error for Q %d %d in control\n", n, c); }

// Q 0 c word: the name of component c, at most 39 characters.
void ReadName(int c, FILE* fp) {
    static_assert(kQNameSize == 40, "the width below must be kQNameSize - 1");
    char word[kQNameSize] = {};
    if (std::fscanf(fp, "%39s", word) != 1) RefuseRecord(0, c);
    int next = std::getc(fp);
    if (next != EOF) {
        std::ungetc(next, fp);
        if (!std::isspace(next)) RefuseRecord(0, c);
    }
    std::memcpy(QNames[c], word, sizeof word);
}

// The settling and rising speeds divide by one of their values (Q 81 by its
// 8th, Q 131 and Q 221 by their 2nd): a 0 there gave every cell of the
// component a value that is no number in a run that ended as normal.
void RefuseZeroDivisor(const QDataSetRecord& r) {
    static constexpr struct {
        int type;
        int real;  // from 0
    } kDivisors[] = {{81, 7}, {131, 1}, {221, 1}};
    for (const auto& d : kDivisors) {
        if (r.qtype != d.type || r.rvalue[d.real] != 0.0) continue;
        FailWithLog(kControlRefusedStatus,
                    "Input error for Q %d %d in control: its real value %d divides its speed and must not be 0\n",
                    r.qtype, r.component, d.real + 1);
    }
}

void ReadRecord(const QLayout& l, int c, const ControlValues& in) {
    if (NoQDataSets >= kQDataSets) RefuseRecord(l.type, c);
    QDataSetRecord r{};
    r.component = c;
    r.qtype = l.type;
    int converted = 0;
    for (int k = 0; k < l.ints && converted == k; ++k) converted += ScanValues(in, {&r.ivalue[k]});
    for (int k = 0; k < l.reals && converted == l.ints + k; ++k) converted += ScanValues(in, {&r.rvalue[k]});
    if (converted != l.ints + l.reals || !RecordValid(r, l, false)) RefuseRecord(l.type, c);
    RefuseZeroDivisor(r);
    QDataSets[NoQDataSets++] = r;
}

}  // namespace

bool ReadDataSetQ(int n, int c, const ControlValues& in) {
    if (n > kMaxQNumber || n < 0 || c < 0 || c >= kQNames) RefuseNumber(n);
    if (!IsComponent(c)) ComponentsToCheck.emplace_back(n, c);
    if (n == 0) {
        ReadName(c, in.stream());
        return true;
    }
    const QLayout* l = FindQLayout(n);
    if (!l) return false;
    ReadRecord(*l, c, in);
    return true;
}

void RecheckDataSetsQ() {
    for (const auto& [n, c] : ComponentsToCheck) {
        if (!IsComponent(c)) RefuseNumber(n);
    }
    for (int k = 0; k < NoQDataSets; ++k) {
        const QDataSetRecord& r = QDataSets[k];
        const QLayout* l = FindQLayout(r.qtype);
        if (l && !RecordValid(r, *l, true)) RefuseRecord(r.qtype, r.component);
    }
}
