// The `vegdata` reader and the vegetation drag, on a grid of 2 x 2 columns
// of which column (2, 2) holds four cells (column number 1) and column
// (3, 3) is dry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/log.h"
#include "input/input_services.h"
#include "state/globals.h"
#include "tests/support/control_text.h"
#include "tests/support/read_cases.h"

namespace {

// The four cells of column (2, 2), numbered 1 to 4; index 0 of each cell array is not used.
constexpr int kCells = 4;
// Cell centres: kZ[c] for cell c. Against kOneProfile (levels 0, 0.5, 1, 1.5 with P 2, 2, 1, 0),
// cell 1 at 0.125 gets 2. Cell 2 at 0.625 gets 2 + (0.125 / 0.5)(1 - 2) = 1.75. Cell 3 at 1.5 gets
// 0, and cell 4 at 1.8 gets 0.
constexpr double kZ[kCells + 1] = {0, 0.125, 0.625, 1.5, 1.8};
// A V record for column i 2, j 2: four levels, then the four values of P at those levels.
const char* const kOneProfile = "V 2 2 0.0 0.5 1.0 1.5 2 2 1 0\n";

class Vegdata : public ::testing::Test {
protected:
    // The globals are reset first, so the grid size and option set after it hold for the test.
    void SetUp() override {
        ResetGlobals();
        NoGridLinesX = NoGridLinesY = 2;
        VegetationOption = 1;
    }
    void TearDown() override { ResetGlobals(); }

    // The grid and the arrays, sized by the F 201 values in force.
    void build() {
        // Each cell array gets kCells + 1 entries, so cells 1 to kCells can be indexed.
        const int n = kCells + 1;
        ASSERT_TRUE(Gridz.allocate(NoGridLinesX + 2, NoGridLinesY + 2, NoGridLinesZ + 2));
        for (Array1<int>* a : {&Cbedcell, &Ccellt, &Csurfb}) ASSERT_TRUE(a->allocate(n));
        for (Array1<double>* a : {&Czcenter, &Ckdist, &Cu, &Cv, &Cw, &Farea, &Cap, &Csource, &Cporosity}) {
            ASSERT_TRUE(a->allocate(n));
        }
        // For the 2 x 2 grid this gives 5 x 5 = 25 columns. Bveg is sized by VegTimeCount,
        // VegVariableCount and VegLevelCount as they stand now, so a test that changes them must
        // do so before its first read builds the arrays.
        const size_t columns = static_cast<size_t>(NoGridLinesX + 3) * static_cast<size_t>(NoGridLinesY + 3);
        ASSERT_TRUE(Bveg.allocate(columns, VegTimeCount, VegVariableCount + 1, VegLevelCount));
        ASSERT_TRUE(VegTimes.allocate(VegTimeCount + 1));
        // Column (2, 2) is given column number 1. Column (3, 3) is left at 0, which makes it the
        // dry one.
        Gridz[2][2][0] = 1;
        // Ccellt chains 1 → 2 → 3 → 4 → 0, stacking the cells in one column. Ckdist of 0.1 and
        // Farea of 2.0 enter the expected drag values below.
        for (int c = 1; c <= kCells; ++c) {
            Cbedcell[c] = 1;
            Ccellt[c] = c < kCells ? c + 1 : 0;
            Czcenter[c] = kZ[c];
            Ckdist[c] = 0.1;
            Csurfb[c] = c;
            Farea[c] = 2.0;
        }
        NoCells = kCells;
    }

    // The arrays are built only on the first read of a test, so a later read in the same test
    // keeps them. CaptureRunEnd returns the log and whether, and with what status, the run was
    // ended.
    ReadOutcome read(const std::string& text) {
        here.dir().write("vegdata", text);
        if (!Bveg.exists()) build();
        if (!LogCreate()) ADD_FAILURE() << "cannot create boogie";
        return CaptureRunEnd(ReadVegdataFile);
    }

    InProjectDir here;
};

TEST_F(Vegdata, ProfileValuesAtTheCellCentres) {
    ReadOutcome out = read(kOneProfile);
    EXPECT_FALSE(out.ended);
    EXPECT_EQ(out.log, "");
    EXPECT_EQ(Cporosity[1], 2.0);
    EXPECT_NEAR(Cporosity[2], 1.75, 1e-12);
    EXPECT_EQ(Cporosity[3], 0.0);  // at the top level
    EXPECT_EQ(Cporosity[4], 0.0);  // above it
    EXPECT_EQ(VegFileFormat, 1);
    EXPECT_EQ(VegdataReadFlag, 1);
}

// Levels 0.625, 0.7, 1.0, 1.5 with P 3, 2, 1, 0. Cell 1 at 0.125 lies below the lowest level and
// takes that level's 3. Cell 2 at 0.625 sits exactly on the lowest level and also takes 3.
TEST_F(Vegdata, AtALevelAndBelowTheLowest) {
    ReadOutcome out = read("V 2 2 0.625 0.7 1.0 1.5 3 2 1 0\n");
    EXPECT_FALSE(out.ended);
    EXPECT_EQ(Cporosity[1], 3.0);  // below the lowest level
    EXPECT_EQ(Cporosity[2], 3.0);  // exactly at a level
}

// The second call sees a file of 9s yet Cporosity[1] keeps the 2.0 of the first read: the file is
// not read a second time.
TEST_F(Vegdata, FileIsReadOnce) {
    read(kOneProfile);
    here.dir().write("vegdata", "V 2 2 0.0 0.5 1.0 1.5 9 9 9 9\n");
    EXPECT_FALSE(CaptureRunEnd(ReadVegdataFile).ended);
    EXPECT_EQ(Cporosity[1], 2.0);
}

// Notes between the records, however long, and a record over its lines.
TEST_F(Vegdata, NotesAndRecordsOverLines) {
    // A 20000-byte note before and after the record shows that no length limit applies to notes.
    // The record runs over three lines, and the text after its ten values is passed over.
    const std::string note = "# vegetation of the bank, surveyed in spring " + std::string(20000, '-') + "\n";
    ReadOutcome out = read(note + "A 2 2\n0.0 0.5 1.0 1.5\n2 2 1 0 after the values\n" + note);
    EXPECT_FALSE(out.ended) << out.log;
    EXPECT_EQ(Cporosity[1], 2.0);
    // Bveg is indexed by column number, time, variable slot and level. Slot 0 holds the levels, so
    // level 4 of column 1 is 1.5.
    EXPECT_EQ(Bveg[1][0][0][3], 1.5);
}

// A C record gives the levels and then the values of every variable. Slot 2 of Bveg holds the
// second variable, whose fourth value is 0.4. Cell 2 interpolates the first variable: 4 + 0.25 (2
// - 4) = 3.5.
TEST_F(Vegdata, CDataSetGivesLevelsAndEveryVariable) {
    VegVariableCount = 2;
    ReadOutcome out = read("U 2 4 1\nC 2 2 0.0 0.5 1.0 1.5 4 4 2 0 0.1 0.2 0.3 0.4\n");
    EXPECT_FALSE(out.ended) << out.log;
    EXPECT_EQ(Bveg[1][0][2][3], 0.4);
    EXPECT_EQ(Cporosity[2], 3.5);
    EXPECT_EQ(VegFileFormat, 2);
}

// Two time steps: T 100 gives P 2 at cell 1, and T 200 gives 4. Each call sets Cporosity for the
// stime in force. t = 150 lies halfway and gives 3. Times after the last step or before the first
// keep the end profiles.
TEST_F(Vegdata, VegetationTimeSteps) {
    VegTimeCount = 2;
    const std::string text = "U 1 4 2\nT 100\n" + std::string(kOneProfile) + "T 200\nV 2 2 0.0 0.5 1.0 1.5 4 4 2 0\n";
    struct {
        double t;
        double porosity;
    } const rows[] = {{150.0, 3.0}, {200.0, 4.0}, {1e6, 4.0}, {100.0, 2.0}, {0.0, 2.0}};
    for (const auto& r : rows) {
        stime = r.t;
        ReadOutcome out = read(text);
        EXPECT_FALSE(out.ended) << out.log;
        EXPECT_NEAR(Cporosity[1], r.porosity, 1e-12) << "t = " << r.t;
    }
}

// With DebugOption 'D', the reader logs its count of data sets and the last record's head.
TEST_F(Vegdata, DebugLinesAfterReading) {
    DebugOption = 'D';
    ReadOutcome out = read(kOneProfile);
    EXPECT_EQ(out.log, "Have read 1 data sets from vegdata file\nLast parameters: V 2 2\n");
}

class VegdataErrors : public Vegdata, public ::testing::WithParamInterface<FileCase> {};

// Setup runs before read builds the arrays, so TwoTimeSteps sizes Bveg for two time steps.
TEST_P(VegdataErrors, LogAndStatus) {
    const FileCase& c = GetParam();
    if (c.setup) c.setup();
    ExpectOutcome(read(c.text), c.log, c.status);
}

void TwoTimeSteps() { VegTimeCount = 2; }

// Builds the expected log line for a refusal at a given line of 'vegdata'.
std::string VegError(int line, const std::string& what) {
    return "Error reading the 'vegdata' file at line " + std::to_string(line) + ": " + what + "\n";
}

// Each case gives a name, the file text, the status the run ends with and the whole expected log.
const FileCase kErrorCases[] = {
    {"TooManyTimeSteps", "T 0\nT 10\n", -4,
     VegError(2, "number of time steps is larger than what is given on the F 201 data set (1)")},
    {"TimeMissing", "T x\n", -8, VegError(1, "the T line's time (value 1) must be a number (s); it is 'x'")},
    {"UDoesNotMatch", "U 1 5 1\n", -5,
     VegError(1, "the U line's nl (value 2) is 5: U data set does not correspond with F 201 data set in control "
                 "file, which gives 4")},
    {"UMissing", "T 0\n" + std::string(kOneProfile) + "T 5\n" + kOneProfile, -6,
     VegError(1, "U data set is missing: F 201 gives other sizes than 1 4 1, which the U data set must repeat"),
     TwoTimeSteps},
    // A file of its sizes or its times alone gives no vegetation.
    {"OnlyItsU", "U 1 4 1\n", -5,
     "Error reading the 'vegdata' file: it holds no A record or V record or C record, only what sets them up: a file "
     "cut to its head would turn its data off without a word\n"},
    {"OnlyItsUAndTimes", "U 1 4 2\nT 0\nT 5\n", -5,
     "Error reading the 'vegdata' file: it holds no A record or V record or C record, only what sets them up: a file "
     "cut to its head would turn its data off without a word\n",
     TwoTimeSteps},
    // A column given twice at one time: which profile is meant is not known.
    {"ColumnGivenTwice", std::string(kOneProfile) + "A 2 2 0.0 0.5 1.0 1.5 4 4 2 0\n", -5,
     VegError(2, "the A record of i 2, j 2 gives a column's profile that line 1 gave too, with other values: which "
                 "of the two is meant is not known")},
    {"AOutsideEveryGrid", "A 2 -1 0.0 0.5 1.0 1.5 2 2 1 0\n", -4,
     VegError(1, "the A record's j (value 2) must be a whole number 0 or more (a column without cells is passed "
                 "over); it is -1")},
    {"DecimalCommaInTheColumn", "A 5,0 2 0.0 0.5 1.0 1.5 2 2 1 0\n", -4,
     VegError(1, "the A record's i (value 1) must be a whole number 0 or more (a column without cells is passed "
                 "over); it is '5,0'")},
    {"NegativeP", "A 2 2 0.0 0.5 1.0 1.5 2 -2 1 0\n", -8,
     VegError(1, "the A record's P (value 8) must be a number of at least 0 (1/m); it is -2")},
    {"ByteFFBeforeARecord", "\xFF" + std::string(kOneProfile), -5, VegError(1, "byte 1 of the line (\\xFF) is not text")},
    {"ControlByteInARecord", "V 2 2 0.0 0.5\x01 1.0 1.5 2 2 1 0\n", -5,
     VegError(1, "it holds the control byte \\x01, byte 14 of the line")},
    {"TooFewValues", "V 2 2 0.0 0.5 1.0 1.5 2 2 1\n", -8,
     VegError(1, "the V record holds too few values: the file ends inside it before its P (value 10), a number of at "
                 "least 0")},
    {"ValueTooMany", "V 2 2 0.0 0.5 1.0 1.5 2 2 1 0 0\n", -5,
     VegError(1, "the V record holds a value too many: '0' after its 10 values")},
    {"TooFewLevels", "V 2 2 0.0 0.5 x\n", -8,
     VegError(1, "the V record's level (value 5) must be a number from -1000000 to 1000000 (m); it is 'x'")},
    {"LevelsMustRise", "V 2 2 0.0 0.5 0.5 1.5 2 2 1 0\n", -8,
     VegError(1, "the V record's level (value 5) is 0.5: levels must be given in rising order: Lev[1] = 0.5 m, "
                 "Lev[2] = 0.5 m")},
    // A C record's levels rise as an A record's do; a later set's time does not fall.
    {"CLevelsMustRise", "C 2 2 1.5 1.0 0.5 0.0 4 4 2 0\n", -8,
     VegError(1, "the C record's level (value 4) is 1.0: levels must be given in rising order: Lev[0] = 1.5 m, "
                 "Lev[1] = 1 m")},
    {"TimesMustNotFall", "U 1 4 2\nT 200\n" + std::string(kOneProfile) + "T 100\n" + kOneProfile, -8,
     VegError(4, "the T line's time (value 1) is 100: times must not fall: T 100 after T 200"), TwoTimeSteps},
    {"UnreadableCValue", "C 2 2 0 0.5 1 1.5 2 x\n", -7,
     VegError(1, "the C record's P (value 8) must be a number of at least 0 (1/m); it is 'x'")},
    {"FewerTimeStepsThanF201", "U 1 4 2\nT 0\n" + std::string(kOneProfile), -8,
     VegError(3, "the file ends here after 1 time steps, while the F 201 data set in the control file specifies 2"),
     TwoTimeSteps},
    {"Empty", "", -5,
     "Error reading the 'vegdata' file: it holds no record (U line or T line or A record or V record or C record): a "
     "file there but empty would turn its data off without a word\n"},
};

// One test per error case, named from the case's name.
INSTANTIATE_TEST_SUITE_P(Rows, VegdataErrors, ::testing::ValuesIn(kErrorCases), EngineCaseName());

// Profiles a stored file gives to columns without cells in this grid (off
// it, on its border node lines, or emptied by G 13) are passed over, the
// first named with its line; the columns with cells take theirs.
const FileCase kPassedOverCases[] = {
    {"VOffTheGrid", std::string("V 4 2 0.0 0.5 1.0 1.5 2 2 1 0\n") + kOneProfile, kAccepted,
     "Warning: line 1 of 'vegdata' is passed over: the V record gives column (4,2), which holds no cells\n"},
    {"ColumnsWithoutCells",
     std::string(kOneProfile) + "V 3 3 0.0 0.5 1.0 1.5 7 7 7 7\nC 9 9 0 1 2 3 0 0 0 0\nA 0 1 0.0 0.5 1.0 1.5 2 2 1 0\n",
     kAccepted,
     "Warning: line 2 of 'vegdata' is passed over: the V record gives column (3,3), which holds no cells\n"
     "Warning: 'vegdata' has 2 more lines like line 2, passed over as it is\n"},
};

// The passed-over profiles must leave column (2, 2) its own profile, so Cporosity[1] is still 2.
class VegdataPassedOver : public Vegdata, public ::testing::WithParamInterface<FileCase> {};

TEST_P(VegdataPassedOver, LogAndTheProfileOfTheColumnWithCells) {
    const FileCase& c = GetParam();
    ExpectOutcome(read(c.text), c.log, c.status);
    EXPECT_EQ(Cporosity[1], 2.0);
}

INSTANTIATE_TEST_SUITE_P(Rows, VegdataPassedOver, ::testing::ValuesIn(kPassedOverCases), EngineCaseName());

// Without the file, the run is ended with status -4 and a single log line.
TEST_F(Vegdata, MissingFileEndsTheRun) {
    build();
    ASSERT_TRUE(LogCreate());
    ReadOutcome out = CaptureRunEnd(ReadVegdataFile);
    EXPECT_TRUE(out.ended);
    EXPECT_EQ(out.status, -4);
    EXPECT_EQ(out.log, "Error: cannot open the file 'vegdata' (F 115 needs it)\n");
}

// A uniform flow u in every cell: the equation a u = S holds with a = 1,
// S = u before the drag. After it, S / a is the velocity the equation gives.
struct DragCase {
    // Fields: option is set as VegetationOption, equation as Equation, u is the speed given to
    // every component, and drags says whether the source must change.
    const char* name;
    int option;
    int equation;
    double u;
    bool drags;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class VegetationDrag : public Vegdata, public ::testing::WithParamInterface<DragCase> {};

// With u = v = w, speed is the horizontal magnitude √2 |u| for equation 0 or 4 and above, and |u|
// otherwise. For ImplicitU at cell 1 (P 2), drag = 1000 · 0.1 · 0.01 · 2 = 2, so Cap becomes 3 and
// S / a = 0.0033. Option 2 instead scales the source: ExplicitU gives drag 0.2 and S = 0.001 (1 -
// 0.2).
TEST_P(VegetationDrag, RetardsTheFlow) {
    const DragCase& c = GetParam();
    VegetationOption = c.option;
    Equation = c.equation;
    build();
    for (int k = 1; k <= kCells; ++k) {
        Cu[k] = Cv[k] = Cw[k] = c.u;
        Cap[k] = 1.0;
        Csource[k] = c.u;
    }
    ASSERT_FALSE(read(kOneProfile).ended);
    const double speed = c.equation >= 4 || c.equation <= 0 ? std::sqrt(2.0) * std::fabs(c.u) : std::fabs(c.u);
    for (int k = 1; k <= kCells; ++k) {
        const double after = Csource[k] / Cap[k];
        // Cells 3 and 4 have P 0, so they must keep S / a exactly u, as must every case that does
        // not drag.
        if (!c.drags || Cporosity[k] == 0.0) {
            EXPECT_EQ(after, c.u) << k;
            continue;
        }
        EXPECT_LT(std::fabs(after), std::fabs(c.u)) << k;
        // The drag slows the flow but never turns its sign.
        EXPECT_EQ(std::signbit(after), std::signbit(c.u)) << k;
        // The drag of the cell: 1000 Ckdist |u| parameter.
        const double drag = 1000.0 * 0.1 * speed * Cporosity[k];
        EXPECT_NEAR(c.option == 1 ? Cap[k] - 1.0 : (c.u - Csource[k]) / c.u, drag, 1e-9) << k;
    }
}

// Options other than 1 and 2, equations 4 and 5, and option 2 on equation 3 leave the equation as
// it was.
const DragCase kDragCases[] = {
    {"ImplicitU", 1, 1, 0.01, true},
    {"ImplicitNegativeV", 1, 2, -0.01, true},
    {"ImplicitW", 1, 3, 0.002, true},
    {"ExplicitU", 2, 1, 0.001, true},
    {"ExplicitNegativeU", 2, 1, -0.001, true},
    {"ExplicitV", 2, 2, 0.001, true},
    {"ExplicitNotOnW", 2, 3, 0.001, false},
    {"NotOnPressure", 1, 4, 0.01, false},
    {"NotOnTurbulence", 2, 5, 0.01, false},
    {"HorizontalSpeedForEquationZero", 1, 0, 0.01, true},
    {"NoDragForOtherOptions", 3, 1, 0.01, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, VegetationDrag, ::testing::ValuesIn(kDragCases), EngineCaseName());

// With A or C data sets the drag is scaled by the bottom face area.
TEST_F(Vegdata, BottomFaceAreaScalesTheDragOfAProfiles) {
    // Equation 1 with Cv and Cw left at 0, so the speed is |u| = 0.01.
    Equation = 1;
    build();
    Cu[1] = 0.01;
    ASSERT_FALSE(read("A 2 2 0.0 0.5 1.0 1.5 2 2 1 0\n").ended);
    EXPECT_EQ(VegFileFormat, 2);
    // The A record's drag 1000 · 0.1 · 0.01 · 2 is multiplied by the bottom face area Farea of
    // 2.0, giving 0.4.
    EXPECT_NEAR(Cap[1], 1000.0 * 0.1 * 0.01 * 2.0 * 2.0, 1e-12);
}

}  // namespace
