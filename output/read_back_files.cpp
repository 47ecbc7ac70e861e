// Letter O: the water-quality components, the suspended-sediment
// concentrations and the bed fractions read back from the files a former run
// wrote, so that a run can go on from them.
#include <algorithm>
#include <cstdio>
#include <string>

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

bool Holds(const Array2<double>& a, int row, int cell) {
    return a.exists() && static_cast<size_t>(row) < a.extent1() && static_cast<size_t>(cell) < a.extent2();
}

// False when there is no file to read.
bool ReadComponents() {
    InputFile in("compres");
    if (!in) {
        SetStatusText("could not open 'compres' file ");
        return false;
    }
    // One line a cell, in cell order, as the description says: a line
    // missing or doubled, or a value too many, would put every value after
    // it in the wrong cell, and is refused naming the line.
    const FileDescription d = DescribeCompres();
    const RecordSpec& cellLine = d.records.at(0);
    DescribedReader reader(d, in.get());
    FileRecord record;
    int c = 0;
    while (reader.next(record)) {
        if (record.spec != &cellLine) continue;  // the time line
        ++c;
        for (size_t k = 0; k < record.values.size(); ++k) {
            const int component = static_cast<int>(k);
            if (Holds(Components, component, c)) Components[component][c] = record.values[k];
        }
    }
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
    const FileDescription d = DescribeCon2res(name);
    const RecordSpec& headLine = d.records.at(0);
    DescribedReader reader(d, in.get());
    FileRecord head;
    // The head line gives the counts the file was written for.
    if (!reader.next(head) || head.spec != &headLine) reader.refuseAt(0, "it holds no head line");
    const int cells = head.integer(0);
    const int sizes = head.integer(1);
    if (cells != NoCells || sizes != NoSizes) {
        LogAppend("Error reading the '%s' file at line %ld: the head line is not the cells and the sizes of this run\n",
                  name.c_str(), head.line);
        LogAppend("Error reading %s file\n", name.c_str());
        LogAppend("con2res: No. cells = %d, no. sizes = %d\n", cells, sizes);
        FailWithLog(headLine.fields[0].status, "Unstruc/control file: No. cells = %d, no. sizes = %d\n", NoCells, NoSizes);
    }
    FileRecord record;
    int c = 0;
    while (reader.next(record)) {
        ++c;
        for (size_t s = 0; s < record.values.size(); ++s) {
            const int size = static_cast<int>(s);
            if (Holds(conc, size, c)) conc[size][c] = record.values[s];
            if (Holds(conc_old, size, c)) conc_old[size][c] = record.values[s];
        }
    }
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
        read = read || FracresReadFlag == 1;
    }
    if (!read) RefuseMissingReadBack(missing);
    if (!missing.empty()) LogAppend("Warning: letter O of F 2 read no %s: there is no such file here\n", missing.c_str());
    return fracres;
}
