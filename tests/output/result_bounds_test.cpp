// A field that no run can hold ends the run before any file of the result is
// written, and names the field and its cell; fields a run can hold are
// written as they are.
#include <cmath>
#include <limits>

#include "output/bed_state_layout.h"
#include "output/result_bounds.h"
#include "state/flow_data.h"
#include "state/sediment_data.h"
#include "tests/output/results_case.h"

namespace {

// The guard a run sets, for the calls of one test.
class GuardedWrites {
public:
    GuardedWrites() { BeginResultChecks(); }
    ~GuardedWrites() { EndResultChecks(); }
    GuardedWrites(const GuardedWrites&) = delete;
    GuardedWrites& operator=(const GuardedWrites&) = delete;
};

class ResultBounds : public ResultsCase {
protected:
    void SetUp() override {
        Start("F 329 1 0\n");
        ASSERT_GE(NoCells, 8);
    }
    void TearDown() override {
        NoteDisplacementFields(false);
        FlowFailedFlag = 0;
    }
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const std::string kNoFile = ": no run can hold it, and no file of this result is written";

TEST_F(ResultBounds, ImpossibleFieldEndsTheRunBeforeAnyFile) {
    const struct {
        const char* row;
        void (*spoil)();
        std::string line;  // the line of `boogie` that ends it
    } rows[] = {
        {"pressure not finite", [] { Pres[7] = kNaN; }, "Error: the pressure of cell 7 is not a finite number (nan)"},
        {"velocity infinite", [] { Cv[3] = -INFINITY; }, "Error: the velocity v of cell 3 is not a finite number (-inf)"},
        {"displacement beyond the grid",
         [] {
             NoteDisplacementFields(true);
             Cw[5] = -7.8e8;
         },
         "Error: the displacement of cell 5, 7.8e+08 m, is larger than the grid ("},
        {"displacement not finite",
         [] {
             NoteDisplacementFields(true);
             Cu[2] = kNaN;
         },
         "Error: the displacement x of cell 2 is not a finite number (nan)"},
        {"concentration above 1",
[] { conc[1][6] = 1.5; },
         "Error: the concentration of size 1 in cell 6 is 1.5, outside 0 to 1 (a volume fraction)"},
    };
    GuardedWrites guard;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        SetKnownFields();
        row.spoil();
        WriteHere("boogie", "");
        const std::set<std::string> before = FilesHere();
        const EngineCall call = Call(WriteResults);
        ASSERT_TRUE(call.ended) << call.log;
        EXPECT_EQ(call.status, kImpossibleResultStatus);
        EXPECT_NE(call.log.find(row.line), std::string::npos) << call.log;
        EXPECT_NE(call.log.find(kNoFile), std::string::npos) << call.log;
        EXPECT_EQ(FilesHere(), before);
        NoteDisplacementFields(false);
        conc[1][6] = conc[0][2] = 0.0;
    }
}

// Velocities have no bound of their own (a diverging flow fails on its
// residuals), a concentration a rounding below 0 is what a solver step
// leaves, and the fields of a flow that diverged go to `result.diverged`.
TEST_F(ResultBounds, FieldsARunCanHoldAreWritten) {
    const struct {
        const char* row;
        void (*set)();
        const char* file;
    } rows[] = {
        {"large velocity", [] { Cu[4] = 1e6; }, "result"},
        {"displacement inside the grid",
         [] {
             NoteDisplacementFields(true);
             Cw[4] = -0.5;
         },
         "result"},
        {"concentration a rounding below 0",
[] { conc[0][2] = -1e-9; },
         "result"},
        {"diverged flow",
         [] {
             FlowFailedFlag = 1;
             Pres[7] = kNaN;
         },
         "result.diverged"},
    };
    GuardedWrites guard;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        SetKnownFields();
        row.set();
        const EngineCall call = Call(WriteResults);
        ASSERT_FALSE(call.ended) << call.log;
        EXPECT_TRUE(std::filesystem::exists(row.file));
        std::filesystem::remove(row.file);
        NoteDisplacementFields(false);
        FlowFailedFlag = 0;
        conc[1][6] = conc[0][2] = 0.0;
    }
}

// The displacements of a body under its weight are written with letter M.
TEST(ResultBoundsRun, DisplacementsOfABodyAreWritten) {
    ProjectDir dir;
    ChannelSpec spec;
    spec.columnsAlong = 4;
    spec.columnsAcross = 3;
    spec.gridLinesZ = 6;
    spec.length = 4.0;
    spec.width = 3.0;
    spec.depth = 1.0;
    spec.version = 3;
    spec.letters = "UNM";
    spec.extraControl = "F 248 1\nK 1 20\nF 329 1 0\n";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    ASSERT_EQ(dir.runInProcess(), 1) << JoinLines(dir.boogieLines());
    EXPECT_TRUE(dir.exists("result"));
}

// A water level far above a grid of its depth, as a surface that ran away
// would leave it; within a depth of the grid's levels it is written.
TEST_F(ResultBounds, WaterLevelOutsideTheGridByMoreThanItsDepth) {
    const int i = 4, j = 3, top = NoGridLinesZ;
    ASSERT_TRUE(BedStateNodeWet(i, j));
    const double bed = Gridz[i][j][1], water = Gridz[i][j][top];
    ASSERT_NEAR(water - bed, 1.0, 1e-9);
    GuardedWrites guard;
    NoteGridAsRead();
    Gridz[i][j][top] = bed + 1.9;
    EngineCall call = Call(WriteResults);
    EXPECT_FALSE(call.ended) << call.log;
    Gridz[i][j][top] = 5000.0;
    WriteHere("boogie", "");
    std::filesystem::remove("result");
    call = Call(WriteResults);
    Gridz[i][j][top] = water;
    ASSERT_TRUE(call.ended) << call.log;
    EXPECT_EQ(call.status, kImpossibleResultStatus);
    EXPECT_NE(call.log.find("Error: the water level at node (4, 3) is 5000 m, outside the grid's levels ("),
              std::string::npos)
        << call.log;
    EXPECT_FALSE(std::filesystem::exists("result"));
}

}  // namespace
