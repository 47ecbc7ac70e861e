// The component file `compres`: every component of every cell, one line per
// cell, the restart of the components for letter O. The reader takes the
// cell and component counts from its own run and reads no further than the
// cells, so the time the values stand at follows them on a line of its own:
// numbered snapshots say when they were taken, and the one letter E writes at
// the end of a run shows the time of the snapshot it repeats.
#include <cstdio>
#include <string>

#include "base/fatal.h"
#include "base/log.h"
#include "base/output_file.h"
#include "base/status.h"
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

void WriteComponentLines(FILE* fp) {
    for (int c = 1; c <= NoCells; ++c) {
        for (int k = 0; k < NoComponents; ++k) std::fprintf(fp, "%e ", Components[k][c]);
        std::fputc('\n', fp);
    }
    std::fprintf(fp, "%lf seconds\n", stime);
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
