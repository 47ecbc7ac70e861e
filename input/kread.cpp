// The `control` reader: defaults, the pass over the file, the checks of
// combinations, the structured allocation and the start values of the grid.
#include "input/kread.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "base/fatal.h"
#include "base/log.h"
#include "base/text_input.h"
#include "input/control_reader.h"
#include "input/geodata_points.h"
#include "input/input_services.h"
#include "state/allocation.h"
#include "state/globals.h"
#include "state/grid_data.h"

namespace {

std::string g_controlBytes;

// Least and greatest bed level of `geodata` give the default water level and
// the default vertical distribution when no W 1 data set sets them: the
// points as letter V reads them.
void ScanGeodataLevels() {
    InputFile geodata("geodata");
    if (!geodata) return;
    double zmin = 1e20, zmax = -1e20;
    ReadGeodataPoints(geodata.get(), "geodata", [&](const double* v) {
        zmin = std::min(zmin, v[2]);
        zmax = std::max(zmax, v[2]);
    });
    InitialWaterLevel = zmax + 1.0;
    for (int k = 0; k <= 10; ++k) zdistrib[1 + k] = zmin + k / 10.0 * (zmax - zmin);
}

void StartStructuredGrid() {
    if (!Gridx.exists() || !Gridy.exists() || !Gridz.exists() || !GridLevels.exists()) return;
    const int nz = NoGridLinesZ;
    for (int i = 1; i <= NoGridLinesX + 1; ++i) {
        for (int j = 1; j <= NoGridLinesY + 1; ++j) {
            Gridx[i][j] = i;
            Gridy[i][j] = j;
            for (int k = 1; k <= nz; ++k) Gridz[i][j][k] = (k - 1) * InitialWaterLevel / (nz - 1);
            Gridz[i][j][nz + 1] = Gridz[i][j][nz];
            GridLevels[3][i][j] = Gridz[i][j][1] - 10;
            if (LayerBlockOption > 0) GridLevels[6][i][j] = 0;
        }
    }
}

}  // namespace

const std::string& ControlBytesAsRead() { return g_controlBytes; }

void StoreAllDefaults() {
    StoreDefaultsF1();
    StoreDefaultsF50();
    StoreDefaultsF100();
    StoreDefaultsF150();
    StoreDefaultsF200();
    StoreDefaultsF250();
    StoreDefaultsF300();
    StoreDefaultsG();
    StoreDefaultsK();
    StoreDefaultsW();
    StoreDefaultsLetters();
    StoreDefaultsQ();
    StoreRunStateStartValues();
}

void RecheckAgainstFinalSizes() {
    RecheckDataSetsG();
    RecheckDataSetsF100();
    RecheckDataSetsW();
    RecheckDataSetsF200();
    RecheckDataSetsF250();
    RecheckDataSetsF300();
    RecheckDataSetsLetters();
    RecheckDataSetsQ();
}

void kread() {
    if (!LogCreate()) FailLogUnavailable();
    g_controlBytes.clear();
    std::string bytes;
    {
        const char* kind = nullptr;
        InputFile control(OpenControlFile(&kind));
        if (!control) {
            SetStatusText("cannot open file 'control' ");
            if (!kind) FailWithLog(-4, "Error, cannot open file 'control'\n");
            // What it is says why it cannot be read: that is the run's last line.
            LogAppend("Error, cannot open file 'control'\n");
            EndRunBecause(-4, true, "Error: 'control' is %s, not a file", kind);
        }
        SetStatusText(" Reading data file    ");
        SetModuleName(" In kread         ");
        LogAppend("RIVAX 2 2013 output file.\n");
        LogAppend("Reading 'control'\n\n");
        // Read once: a read error would look like an empty file, where
        // nothing would run and the run would end cleanly.
        if (!ReadControlBytes(control.get(), bytes)) {
            SetStatusText("cannot open file 'control' ");
            FailWithLog(-4, "Error, cannot open file 'control'\n");
        }
    }
    StoreAllDefaults();
    g_controlBytes = std::move(bytes);
    ReadControlText(g_controlBytes);
    RecheckAgainstFinalSizes();

    if (!W1Given) ScanGeodataLevels();
    LogAppend("TurbulenceModel = %d (F 24)\n", TurbulenceModel);

    if (NoThreads == 0) {
        omp_set_num_threads(1);
        omp_set_dynamic(0);
    }
    // F 206 0 (the default) runs one thread.
    LogAppend("Number of threads: %d (F 206)\n", std::max(NoThreads, 1));

    CheckBeforeAllocation();
    if (AllocateStructuredArrays() != 0) FailWithLog(-3, "Could not allocate enough memory");
    if (!LogAvailable()) FailLogUnavailable();

    CheckAfterAllocation();

    ApplyBlockRanges();

    StartStructuredGrid();
    ReadCyclicFile();
    ReadInflowFile();
    ClearTimeoRecords();
    ReadInspaceFile();
    SetStatusText(" Have read data file    ");
}

// Without sediment sizes (G 1 or F 79 with 0) there are no fractions to sum.
void CheckGrainFractionSum() {
    if (NoSizes <= 0) return;
    double sum = 0.0;
    for (int s = 1; s <= NoSizes && s <= kMaxSizes; ++s) sum += GrainFractions[0][s];
    if (std::fabs(sum - 1.0) > 1e-4) {
        LogAppend("Error, N - data sets : Sum of fractions = %e\n", sum);
        FailWithLog(-4, "Number of N data sets read: %d\n\n", NoNDataSets);
    }
}

void CheckBeforeAllocation() {
    if (NoNDataSets == 0) {
        char name[64];
        if (MpiPart != 0) {
            std::snprintf(name, sizeof name, "fracres.mpi%d", MpiPart);
        } else {
            std::snprintf(name, sizeof name, "fracres");
        }
        InputFile fracres(name);
        if (fracres) NoNDataSets = -1;
        if (NoNDataSets == 0 && FlagTSC > 0 && NoSizes > 1) {
            LogAppend("For sediment computations (F 37) it is necessary to specify N data sets\n");
            FailWithLog(-1, "in the control file, or use a 'fracres' file with an 'O' in the F 2 data set\n");
        }
    }
    // The face-based laws know the rough, smooth and transitional laws only;
    // another law (or none, F 120) with them is refused once every data set
    // has been read, whichever came last.
    if (!FaceWallLawSupported()) {
        FailWithLog(-1, "The combination F 305 1 and F 15 %d has no wall law: use F 15 0, 5 or 8 with F 305 1\n",
                    WallLaw);
    }
    // Given whole to the fatal end, so that the run's last line tells the
    // message, not its last words alone: it opens with no "Error".
    if (F7EFlag == 1 && NoThreads > 0) {
        FailWithLog(-1, "The combination F 206 > 0 and F 7 E will give inconsistent results in the\n"
                        "pressure-correction function\n\n");
    }
    if (MultigridChoice > 0 && FreeSurfaceOption >= 13 && FreeSurfaceOption <= 19) {
        FailWithLog(-1, "The combination of values on the F 168 and F 36 data sets in the control file \n"
                        "will not work. It is recommended to set the F 168 data set to zero when using \n"
                        "your choise of F 36 data set.\n\n");
    }
}

void CheckAfterAllocation() {
    if (NoG7Records < 0) {
        LogAppend("Input error for G 7 in control\n");
        FailWithLog(-1, "Error = %d\n", NoG7Records);
    }
    if (FlagTSC > 0 && GridAlgorithm == 0) {
        LogAppend("Error in control file: When the F 37 data set is used, the F 64 data set must also be given\n");
        FailWithLog(-1, "Often F 64 11 is used in combination with F 37\n");
    }
    if (BedChangeRoutine > 0 && (BedChangeVariant > 0 || BankFailureOption > 0 || F144Option > 0)) {
        FailWithLog(-1, "Error in control file: Remove the F 255 data set when using one of the F 144, F 205 or "
                        "F 266 data sets\n");
    }
    if (std::fabs(ArtificialViscosity) > 1e-20) LogAppend("Warning: using artificial viscosity of %e\n", ArtificialViscosity);
    if (F23Value1 > 1e-10) LogAppend("Using accelerated deposition routine\n");
    CheckGrainFractionSum();
}
