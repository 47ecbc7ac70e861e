// The result file: the flow field per cell, the mass flux per surface and the
// inverse momentum coefficient per cell, as text (`result`) or as raw doubles
// (`resultb`, F 48 = 15).
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "base/described_file.h"
#include "base/log.h"
#include "base/output_file.h"
#include "input/file_descriptions.h"
#include "output/shallow_water_records.h"
#include "output/output_names.h"
#include "output/output_services.h"
#include "output/result_format.h"
#include "state/globals.h"

namespace {

constexpr int kDebugResultFile = 2;

bool BinaryForm() { return OutputSelector == kBinaryResultSelector; }

// A computation that diverged or failed must not replace the `result` a
// restart reads (it may be the one it started from): its fields go beside it.
// Numbered names are new files and stay as they are.
std::string DivergedName(const std::string& restartName) {
    const std::string name = restartName + ".diverged";
    LogAppend("The flow computation failed: its fields are written to '%s', '%s' is kept\n", name.c_str(),
              restartName.c_str());
    return name;
}

std::string ResultFileName() {
    if (DebugFilesOption == kDebugResultFile) return "result.csh";
    if (NumberedOutputOn()) return NextNumberedName(PartitionName("result") + ".", 4);
    const std::string name = BinaryForm() ? "resultb" : PartitionName("result");
    return FlowFailedFlag == 1 ? DivergedName(name) : name;
}

const RecordSpec& RecordOf(const FileDescription& d, char key) {
    for (const RecordSpec& r : d.records) {
        if (r.key == key) return r;
    }
    return d.records.front();
}

// The grid's own cells and surfaces first, as every grid's file holds them,
// then those of a depth-averaged block: a restart under F 68 takes that
// block's converged field back, and one without the block passes them over.
// The records are written as the restart reads them, from one description.
void WriteText(FILE* fp) {
    const std::array<int, 6> counts = ResultGridCounts();
    const AppendedBlock appended = DepthAveragedBlockOfGrid();
    const int cells = FileNoCells + appended.cells, surfaces = FileNoSurfaces + appended.surfaces;
    const FileDescription d = DescribeResult();
    std::fprintf(fp, "%s %lf seconds\n", Title, stime);
    std::fprintf(fp, "Results, iter = %d\n", Iter);
    std::fprintf(fp, "Residuals: %lf %lf %lf %lf %lf %lf\n", MaxResidual[1], MaxResidual[2], MaxResidual[3],
                 MaxResidual[4], MaxResidual[5], MaxResidual[6]);
    std::fprintf(fp, "Roughness : %lf\n", WallRoughness);
    WriteDescribedRecord(fp, RecordOf(d, 'U'), std::vector<double>(counts.begin(), counts.end()));
    if (appended.present()) {
        WriteDescribedRecord(fp, RecordOf(d, kAppendedBlockLetter), {double(appended.cells), double(appended.surfaces)});
    }
    std::fprintf(fp, " i     u     v     w     k    e     p\n");
    const RecordSpec& cell = RecordOf(d, 'C');
    std::vector<double> v(7);
    for (int n = 1; n <= cells; ++n) {
        v = {double(n), Cu[n], Cv[n], Cw[n], Ck[n], Cepsilon[n], Pres[n]};
        WriteDescribedRecord(fp, cell, v);
    }
    const RecordSpec& face = RecordOf(d, 'F');
    for (int n = 1; n <= surfaces; ++n) {
        v = {double(n), Fflux[n]};
        WriteDescribedRecord(fp, face, v);
    }
    const RecordSpec& inverse = RecordOf(d, kInverseRecordLetter);
    for (int n = 1; n <= cells; ++n) {
        v = {double(n), CinvAp[n]};
        WriteDescribedRecord(fp, inverse, v);
    }
    if (!appended.present() || !ShallowWaterStateHeld()) return;
    const RecordSpec& depth = RecordOf(d, kShallowWaterRecordLetter);
    for (int n = FileNoCells + 1; n <= cells; ++n) {
        const ShallowWaterCellRecord r = ShallowWaterRecordOf(n);
        v = {double(n), r.depth, r.westFaceDepth};
        WriteDescribedRecord(fp, depth, v);
    }
}

// Each array whole from its slot 0, so that a reader can take them back as
// they lie in memory.
void WriteBinary(FILE* fp) {
    const size_t cells = static_cast<size_t>(NoCells) + 1;
    for (const Array1<double>* a : ResultCellArrays()) {
        std::fwrite(a->data(), sizeof(double), cells, fp);
    }
    std::fwrite(Fflux.data(), sizeof(double), static_cast<size_t>(NoSurfaces) + 1, fp);
    std::fwrite(CinvAp.data(), sizeof(double), cells, fp);
}

void WriteResultNamed(const std::string& name, const std::string& shown) {
    const bool binary = BinaryForm();
    const AppendedBlock appended = DepthAveragedBlockOfGrid();
    const bool fits = binary ? ResultListsFitArrays(NoCells, NoSurfaces)
                             : ResultListsFitArrays(FileNoCells + appended.cells, FileNoSurfaces + appended.surfaces);
    if (!fits) {
        LogAppend("Error: the grid counts exceed the allocated arrays\n");
        FailOutputFile(name, shown);
    }
    if (!WriteOutputFile(name, binary ? WriteBinary : WriteText)) FailOutputFile(name, shown);
}

}  // namespace

void WriteResultFile(int) {
    const std::string name = ResultFileName();
    // The debugging and binary names are reported under the text file's name.
    const bool shownAsText = DebugFilesOption == kDebugResultFile || (BinaryForm() && !NumberedOutputOn());
    WriteResultNamed(name, shownAsText ? "result" : name);
}

std::string WriteNotConvergedResultFile() {
    const std::string name = std::string(BinaryForm() ? "resultb" : "result") + kNotConvergedSuffix;
    WriteResultNamed(name, name);
    return name;
}
