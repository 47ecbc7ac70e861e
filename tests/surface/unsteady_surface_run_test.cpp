// Whole runs of the 3D free surface in time on a small channel: the run
// says that its levels follow the flow by relaxation, a `timei` of
// discharges alone keeps the reference level where the run started, and a
// free surface without a reference cell says what it lacks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "state/globals.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

// 20 m long, 2 m wide, 0.5 m deep over a bed at 0 falling 0.001, in 10 x 2
// columns of 3 layers, 0.3 m3/s through it; the reference column is the
// last one of the first row, whose start level is 0.5 - 0.019 m.
ChannelSpec SmallChannel(const std::string& control) {
    ChannelSpec spec;
    spec.columnsAlong = 10;
    spec.columnsAcross = 2;
    spec.gridLinesZ = 5;
    spec.length = 20.0;
    spec.width = 2.0;
    spec.depth = 0.5;
    spec.bedSlope = 0.001;
    spec.version = 4;
    spec.discharge = 0.3;
    spec.letters = "UW";
    spec.extraControl = "W 1 50 1 0.5\nF 206 1\n" + control;
    return spec;
}

constexpr const char* kWarning =
    "Warning: the water levels of F 36 2 follow the flow by relaxation, not in time: the water volumes and waves in "
    "time are not those of the flow; the shallow-water solver (letter L, F 311 1) is the time-accurate route";

struct WarningRow {
    const char* name;
    std::string control;
    bool warned;
    int status = 1;  // a steady run stopped short of convergence ends with -76
};

// The warning is one line, in `boogie` and on standard output, for an
// unsteady run of a relaxed free surface only.
TEST(UnsteadySurfaceRun, RelaxedLevelsInTimeAreSaidOnce) {
    const WarningRow rows[] = {
        {"UnsteadyRelaxedSurface", "F 36 2\nF 91 11 2\nF 33 1 5\nF 335 3\nK 1 100\n", true},
        {"SteadyRelaxedSurface", "F 36 2\nF 91 11 2\nK 1 20\n", false, kNotConvergedStatus},
        {"UnsteadyFixedSurface", "F 33 1 5\nF 335 3\nK 1 100\n", false},
    };
    for (const WarningRow& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectDir dir;
        ASSERT_TRUE(WriteChannelProject(dir.path(), SmallChannel(row.control)));
        const EngineRun r = dir.run();
        EXPECT_EQ(r.status, row.status) << JoinLines(r.boogie);
        int inLog = 0;
        for (const std::string& line : r.boogie) inLog += line == kWarning ? 1 : 0;
        EXPECT_EQ(inLog, row.warned ? 1 : 0) << JoinLines(r.boogie);
        EXPECT_EQ(r.out.find(std::string(kWarning) + "\n") != std::string::npos, row.warned) << r.out;
    }
}

// A `timei` whose D lines give the discharges but no level (the reference
// column comes from F 91, so no level is read): the reference stays at the
// level the run started with, where the series' empty level column would
// have drained the channel to its bed. The same run with H lines holding
// the outlet 0.05 m higher follows them.
TEST(UnsteadySurfaceRun, DischargeSeriesKeepsTheStartLevelWhereLevelsAreGiven) {
    const double start = 0.5 - 0.001 * 19.0;  // the reference column's corner node (11, 2)
    struct SeriesRow {
        const char* name;
        std::string timei;
        double level;
    };
    const SeriesRow rows[] = {
        {"DischargesOnly",
         "D 0 0.3 0.3 0 0 0 0 0 0 0\nD 10 0.3 0.3 0 0 0 0 0 0 0\nD 1000 0.3 0.3 0 0 0 0 0 0 0\n", start},
        {"LevelsGiven", "H 0 0 " + std::to_string(start + 0.05) + "\nH 1000 0 " + std::to_string(start + 0.05) + "\n",
         start + 0.05},
    };
    for (const SeriesRow& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectDir dir;
        ASSERT_TRUE(WriteChannelProject(dir.path(),
                                        SmallChannel("F 36 2\nF 91 11 2\nF 105 1\nF 33 1 5\nF 335 12\nK 1 1000\n")));
        dir.write("timei", row.timei);
        const int status = dir.runInProcess();
        const std::string log = dir.read("boogie");
        ASSERT_EQ(status, 1) << log;
        EXPECT_GE(NoSurfaceUpdates, 10) << log;
        EXPECT_NEAR(SurfaceZRef, row.level, 1e-4) << log;
        // The water stands near that level all along the channel.
        for (int i = 1; i <= 11; ++i) {
            const double bed = Gridz[i][2][1];
            EXPECT_GT(Gridz[i][2][NoGridLinesZ] - bed, 0.4) << "node line " << i;
        }
    }
}

// F 36 2 without F 91 or G 6 has no reference cell: the run says so and
// ends with an error, rather than calling the column 0 0 dry.
TEST(UnsteadySurfaceRun, FreeSurfaceWithoutReferenceCellSaysWhatItNeeds) {
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), SmallChannel("F 36 2\nK 1 20\n")));
    const EngineRun r = dir.run();
    EXPECT_EQ(r.status, -5) << JoinLines(r.boogie);
    EXPECT_TRUE(HasLine(r.boogie, "Error in Surface update: F 36 2 needs its reference cell, where the water level "
                                  "is held;"))
        << JoinLines(r.boogie);
    EXPECT_TRUE(HasLine(r.boogie, "give its grid indexes with F 91 or its cell number with G 6"));
    EXPECT_EQ(JoinLines(r.boogie).find("is dry"), std::string::npos);
}

// The open top of F 36 50, and F 226 1 that switches on its flux step alone,
// cannot keep the water: the run is refused before the flow starts, with the
// reason, where it used to diverge (F 36 50) or stop on its continuity
// error (F 226 1). Letter D's flow of the layer block takes the same top
// fluxes (F 36 50 diverged there after some twenty iterations).
TEST(UnsteadySurfaceRun, OpenTopFluxesAreRefusedWithTheirReason) {
    struct OpenTopRow {
        const char* name;
        std::string control;
        std::string first;
        std::string option;
        const char* letters = "UW";
    };
    const OpenTopRow rows[] = {
        {"Option50", "F 36 50\nF 91 11 2\nF 33 1 10\nF 335 100\nK 1 400\n", "Error for F 36 in control", "F 36 50"},
        {"FluxStepAlone", "F 226 1\nK 1 400\n", "Error for F 226 in control", "F 226 1"},
        // Letter D runs the same driver over the grid with its layer block.
        {"Option50LetterD", "F 36 50\nF 91 11 2\nF 33 1 10\nK 1 400\n", "Error for F 36 in control", "F 36 50", "UD"},
        {"FluxStepAloneLetterD", "F 226 1\nK 1 400\n", "Error for F 226 in control", "F 226 1", "UD"},
        {"Option50LayerBlockFlow", "G 1 12 8 5 1\nF 236 2 0 0 0.8\nF 36 50\nF 91 11 2\nF 33 1 10\nK 1 100\n",
         "Error for F 36 in control", "F 36 50", "UYD"},
    };
    for (const OpenTopRow& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectDir dir;
        ChannelSpec spec = SmallChannel(row.control);
        spec.letters = row.letters;
        ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
        const EngineRun r = dir.run();
        EXPECT_EQ(r.status, kRefused) << JoinLines(r.boogie);
        const int at = LineIndex(r.boogie, row.first);
        ASSERT_GE(at, 0) << JoinLines(r.boogie);
        ASSERT_LT(at + 1, static_cast<int>(r.boogie.size()));
        EXPECT_EQ(r.boogie[at + 1], row.option +
                                        " lets the top faces carry the flux of their cells' velocities, which neither "
                                        "the pressure");
        EXPECT_TRUE(HasLine(r.boogie, "and the flow cannot conserve mass; use another free-surface option (F 36)"));
        EXPECT_EQ(JoinLines(r.boogie).find("Iter:"), std::string::npos);
    }
}

}  // namespace
