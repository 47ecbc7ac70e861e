// Letter O: the water-quality components, the suspended-sediment
// concentrations and the bed fractions read back from the files a former run
// wrote, so that a run can go on from them.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/described_file.h"
#include "base/fatal.h"
#include "base/letter_record.h"
#include "base/log.h"
#include "base/status.h"
#include "base/text_input.h"
#include "input/file_descriptions.h"
#include "output/fracres_file.h"
#include "output/output_names.h"
#include "output/output_services.h"
#include "state/globals.h"

namespace {

// A file that stops early or holds something that is not a number would
// leave part of the field at its start values: the run cannot go on from it.
[[noreturn]] void RefuseReadBack(const std::string& name, int rows) {
    SetStatusText("Error reading '%s' file ", name.c_str());
    FailWithLog(kReadBackRefusedStatus,
                "Error reading '%s' file: it stops before the %d values of each of the %d cells, or holds something "
                "that is not a number\n",
                name.c_str(), rows, NoCells);
}

bool Holds(const Array2<double>& a, int row, int cell) {
    return a.exists() && static_cast<size_t>(row) < a.extent1() && static_cast<size_t>(cell) < a.extent2();
}

// The line the writer ends the file with: "t seconds".
bool IsTimeLine(const std::string& text) {
    std::vector<std::string_view> words;
    double t = 0.0;
    return SplitWords(text, words, 2) && words.size() == 2 && WholeReal(words[0], &t) && words[1] == "seconds";
}

[[noreturn]] void RefuseLine(const std::string& name, long line, const char* what, const std::string& text,
                            const std::string& field = "") {
    SetStatusText("Error reading '%s' file ", name.c_str());
    FailWithLog(kReadBackRefusedStatus, "Error reading '%s' file at line %ld: %s: '%s'%s\n", name.c_str(), line, what,
                ShownBytes(text.substr(0, 80)).c_str(), field.c_str());
}

// An editor's byte-order mark may open the file.
void PassByteOrderMark(const TextLines& in, std::string& text) {
    if (in.line() == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
}

// The fields of a record, each repeat spelt out: the values of a cell line
// in their order.
std::vector<const FieldSpec*> FieldsOf(const RecordSpec& spec) {
    FileRecord record;
    record.spec = &spec;
    std::vector<const FieldSpec*> fields;
    for (const FieldSpec& field : spec.fields) {
        const int times = field.repeat ? field.repeat(record) : 1;
        for (int t = 0; t < times; ++t) fields.push_back(&field);
    }
    return fields;
}

// One line a cell, in cell order, `values` numbers on each; after the last
// cell only blank lines, and where `timeLine` one line of the time the
// values stand at ("t seconds", not used here), read on from the lines `in`
// has read. Read as a stream of numbers, a cell line missing
// or doubled, or a value too many, would put every value after it in the
// wrong cell (with the time as a value): each line must hold its cell's
// values and the file its lines, no more and no fewer.
template <class Store, class Check>
void ReadCellLines(TextLines& in, const std::string& name, const RecordSpec& cellLine, bool timeLine, Store store,
                   Check check) {
    std::string text;
    std::vector<std::string_view> words;
    const std::vector<const FieldSpec*> fields = FieldsOf(cellLine);
    const int values = static_cast<int>(fields.size());
    const size_t due = fields.size();
    char what[160];
    for (int c = 1; c <= NoCells; ++c) {
        if (!in.next(text)) {
            LogAppend("Error reading '%s' file at line %ld: the file ends where the line of cell %d of %d is due\n",
                      name.c_str(), in.line() + 1, c, NoCells);
            RefuseReadBack(name, values);
        }
        const long line = in.line();
        PassByteOrderMark(in, text);
        if (timeLine && IsTimeLine(text)) {
            std::snprintf(what, sizeof what, "the time line stands where the line of cell %d of %d is due", c,
                          NoCells);
            RefuseLine(name, line, what, text);
        }
        if (!SplitWords(text, words, due) || words.size() != due) {
            std::snprintf(what, sizeof what, "the line of cell %d holds %s values than its %d", c,
                          words.size() < due ? "fewer" : "more", values);
            RefuseLine(name, line, what, text);
        }
        for (size_t k = 0; k < due; ++k) {
            double value = 0.0;
            if (!WholeReal(words[k], &value)) {
                RefuseLine(name, line, "a value is not a finite number", text,
                           " (value " + std::to_string(k + 1) + " of cell " + std::to_string(c) + ", its " +
                               fields[k]->name + ")");
            }
            if (!fields[k]->inRange(value)) {
                check(static_cast<int>(k), c, value, what, sizeof what);
                RefuseLine(name, line, what, text);
            }
            store(static_cast<int>(k), c, value);
        }
    }
    bool timeRead = false;
    while (in.next(text)) {
        const long line = in.line();
        if (SplitWords(text, words, 0)) continue;
        if (!timeLine || timeRead || !IsTimeLine(text)) {
            std::snprintf(what, sizeof what,
                          timeLine ? "after the %d cell lines only the time line ('t seconds') may follow"
                                   : "after the %d cell lines only blank lines may follow",
                          NoCells);
            RefuseLine(name, line, what, text);
        }
        timeRead = true;
    }
}

// Concentrations are volume fractions (their description's range): one
// outside 0 to 1 would become a bed change of more sediment than the cell
// holds, or of sediment taken from nowhere.
void VolumeFraction(int s, int c, double value, char* what, size_t size) {
    if (s == 0) {
        std::snprintf(what, size, "the total concentration %g of cell %d lies outside 0 to 1 (a volume fraction)",
                      value, c);
    } else {
        std::snprintf(what, size, "the concentration %g of size %d in cell %d lies outside 0 to 1 (a volume fraction)",
                      value, s, c);
    }
}

// False when there is no file to read.
bool ReadComponents() {
    InputFile in("compres");
    if (!in) {
        SetStatusText("could not open 'compres' file ");
        return false;
    }
    const FileDescription d = DescribeCompres();
    TextLines lines(in.get(), "compres", d.status);
    ReadCellLines(
        lines, "compres", d.records.at(0), true,
        [](int k, int c, double value) {
            if (Holds(Components, k, c)) Components[k][c] = value;
        },
        [](int, int, double, char* what, size_t size) { std::snprintf(what, size, "a value is out of its range"); });
    SetStatusText("have read 'compres' file ");
    return true;
}

// False when there is no file to read.
bool ReadConcentrations() {
    const std::string name = PartitionName("con2res");
    InputFile in(name.c_str());
    if (!in) {
        SetStatusText("have not used file '%s' ", name.c_str());
        return false;
    }
    // The head line gives the counts the file was written for.
    int cells = 0;
    int sizes = 0;
    std::string head;
    std::vector<std::string_view> words;
    const FileDescription d = DescribeCon2res(name);
    const RecordSpec& headLine = d.records.at(0);
    TextLines lines(in.get(), name, d.status);
    const bool headRead = lines.next(head);
    PassByteOrderMark(lines, head);
    const bool counted = headRead && SplitWords(head, words, 2) && words.size() == 2 &&
                         WholeInt(words[0], &cells) && WholeInt(words[1], &sizes);
    if (!counted || !headLine.fields[0].inRange(cells) || !headLine.fields[1].inRange(sizes)) {
        LogAppend("Error reading the '%s' file at line 1: the head line is not the cells and the sizes of this run\n",
                  name.c_str());
        LogAppend("Error reading %s file\n", name.c_str());
        LogAppend("con2res: No. cells = %d, no. sizes = %d\n", cells, sizes);
        FailWithLog(headLine.fields[0].status, "Unstruc/control file: No. cells = %d, no. sizes = %d\n", NoCells, NoSizes);
    }
    ReadCellLines(
        lines, name, d.records.at(1), false,
        [](int s, int c, double value) {
            if (Holds(conc, s, c)) conc[s][c] = value;
            if (Holds(conc_old, s, c)) conc_old[s][c] = value;
        },
        VolumeFraction);
    SetStatusText("have read '%s' file ", name.c_str());
    return true;
}

// A run told to go on from the files of an earlier one must not go on from
// start values because a file is not there: the later letters would compute
// from nothing and pass for the continued run.
[[noreturn]] void RefuseMissingReadBack(const std::string& names) {
    SetStatusText(" Error: letter O did not do its work ");
    FailWithLog(kReadBackRefusedStatus,
                "Error: letter O of F 2 did not do its work: it reads back %s, and there is no such file here, so "
                "the run would go on from start values\n",
                names.c_str());
}

}  // namespace

int ReadCon2resFiles() {
    // The bed fractions of `fracres` are read back whatever F 50 and F 37
    // say: a run with neither that reads them has done the letter's work.
    if (NoComponents == 0 && FlagTSC < 1) {
        int fracres = 0;
        if (SkipFracresFlag <= 0) {
            fracres = ReadFracresFile();
            if (fracres == kFracresOutsideGrid) EndRun(kReadBackRefusedStatus);  // the reader named the line
            if (FracresReadFlag == 1) return fracres;
        }
        NoteTaskShort("it reads back the water-quality components of F 50 ('compres') and the suspended sediment of "
                      "F 37 ('con2res'), and this run has neither");
        return fracres;
    }
    std::string missing;
    bool read = false;
    if (NoComponents != 0) {
        if (ReadComponents()) {
            read = true;
        } else {
            missing = "'compres' (the water-quality components of F 50)";
        }
    }
    if (FlagTSC >= 1) {
        if (ReadConcentrations()) {
            read = true;
        } else {
            missing += (missing.empty() ? "'" : " and '") + PartitionName("con2res") +
                       "' (the suspended sediment of F 37; an earlier run's 'con2res.new' renamed)";
        }
    }
    int fracres = 0;
    if (SkipFracresFlag <= 0) {
        fracres = ReadFracresFile();
        if (fracres == kFracresOutsideGrid) EndRun(kReadBackRefusedStatus);  // the reader named the line
        read = read || FracresReadFlag == 1;
    }
    if (!read) RefuseMissingReadBack(missing);
    if (!missing.empty()) LogAppend("Warning: letter O of F 2 read no %s: there is no such file here\n", missing.c_str());
    return fracres;
}
