// The component file `compres`: every component of every cell, one line per
// cell, the restart of the components for letter O. The reader takes the
// cell and component counts from its own run and reads no further than the
// cells, so the time the values stand at follows them on a line of its own:
// numbered snapshots say when they were taken, and the one letter E writes at
// the end of a run shows the time of the snapshot it repeats.
#include <cstdio>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/described_file.h"
#include "base/log.h"
#include "base/output_file.h"
#include "base/status.h"
#include "input/file_descriptions.h"
#include "output/output_names.h"
#include "quality/quality_services.h"
#include "state/globals.h"
#include "state/quality_data.h"

namespace {

constexpr const char* kCompresName = "compres";
constexpr int kCompresDigits = 3;

bool ComponentsHeld() {
    return Components.exists() && Components.extent1() >= static_cast<size_t>(NoComponents) &&
           Components.extent2() > static_cast<size_t>(NoCells);
}

// Through the description letter O reads it with. A value the stream does
// not take whole leaves the file unwritten, as a full disk does.
bool WriteComponentLines(FILE* fp) {
    const FileDescription d = DescribeCompres();
    std::vector<double> values(static_cast<size_t>(NoComponents));
    for (int c = 1; c <= NoCells; ++c) {
        for (int k = 0; k < NoComponents; ++k) values[static_cast<size_t>(k)] = Components[k][c];
        if (!WriteDescribedRecord(fp, d.records.at(0), values)) return false;
    }
    return WriteDescribedRecord(fp, d.records.at(1), {stime});
}

}  // namespace

int WriteCompresFile() {
    if (NoComponents <= 0) {
        LogAppend("No water-quality components (F 50), so 'compres' is not written\n");
        return -1;
    }
    // With P 9 every write keeps the earlier ones: the first free number.
    const std::string name =
        CompresInterval != 0 ? NextNumberedName(std::string(kCompresName) + ".", kCompresDigits) : kCompresName;
    const bool held = NoCells <= 0 || ComponentsHeld();
    if (!held || !WriteOutputFile(name, WriteComponentLines)) {
        LogAppend("Error: cannot write the file '%s'\n", name.c_str());
        SetStatusText("cannot open file '%s' ", kCompresName);
        EndRun(kOutputUnwritableStatus);
    }
    SetStatusText("have written '%s' file ", kCompresName);
    return 0;
}
