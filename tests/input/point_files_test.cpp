// The point and column files read through their descriptions: `geodata`
// (by letter V, the bed roughness and the default water level alike),
// `bedrough` and `interpol`. Each is a subject of the damage table; the
// damages that once passed are refused naming the file and the line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "grid/companion_files.h"
#include "grid/geodata.h"
#include "input/kread.h"
#include "output/interpol_points.h"
#include "state/allocation.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "state/output_data.h"
#include "tests/support/control_text.h"
#include "tests/support/damage_subjects.h"
#include "tests/support/grid_engine.h"

namespace {

// 5 by 4 columns (i 1..5, j 1..4 of G 1 6 5): 5 NX NY = 150 lines.
const char* const kGrid = "G 1 6 5 5 1\nF 65 200 400 200 10 10\n";

// The engine started on `control` as a run starts it (kread reads the
// default water level from `geodata` when no W 1 gives it).
void StartOn(const std::string& control) {
    // The control text goes out before kread reads it; with no W 1 in it, kread also reads
    // `geodata` for the default water level, and the arrays are allocated only after that.
    WriteHere("control", control);
    ResetGlobals();
    kread();
    AllocateUnstructuredArrays();
}

// 17 significant digits, so any change in a stored double shows in the digest.
std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string GeodataDigest() {
    // The level and the spread are taken before ReadGeodataFile, because kread set them during the
    // start. zdistrib is read at indices 1 to 11, so index 0 is not recorded.
    std::string text = "level " + Number(InitialWaterLevel) + " spread";
    for (int k = 1; k <= 11; ++k) (text += ' ') += Number(zdistrib[k]);
    text += "\n";
    // The return value is not kept here, unlike in the read-back digest; only the points read are
    // listed.
    ReadGeodataFile();
    for (int k = 0; k < NoGeodataPoints; ++k) {
        text += Number(GeodataX[k]) + " " + Number(GeodataY[k]) + " " + Number(GeodataZ[k]) + "\n";
    }
    return text;
}

// Each cell holds this value before the read; cells still holding it were not set by the file and
// are left out of the digest.
constexpr double kUnset = -7.25;

std::string BedroughDigest() {
    for (size_t i = 0; i < GridBedRough.extent1(); ++i) {
        for (size_t j = 0; j < GridBedRough.extent2(); ++j) GridBedRough[i][j] = kUnset;
    }
    ReadBedroughFile();
    std::string text;
    for (size_t i = 0; i < GridBedRough.extent1(); ++i) {
        for (size_t j = 0; j < GridBedRough.extent2(); ++j) {
            if (GridBedRough[i][j] != kUnset) {
                text += std::to_string(i) + " " + std::to_string(j) + " " + Number(GridBedRough[i][j]) + "\n";
            }
        }
    }
    return text;
}

std::string InterpolDigest() {
    // No count line here: the heading word and the coordinates make up the whole digest.
    std::string text = InterpolPointsKnown(true) ? "points\n" : "none\n";
    for (int p = 0; p < InterpolPointCount(); ++p) text += Number(InterpolX[p]) + " " + Number(InterpolY[p]) + "\n";
    return text;
}

// Shared by the three subjects, each of which expects a byte-order mark to leave the reading
// unchanged.
const std::string kSameBom = "same: an editor's byte-order mark before the first line is no part of the text";

// The undamaged text has one S line among the E lines and ends in Z. The start uses kGrid alone,
// so no W 1 is given and the start itself reads the points for the default water level.
const RegisterDamageSubject kGeodataSubject({
    "geodata",
    "E 0 0 10.5\nS 1 2 3 4\nE 2 0 11\nE 0 2 10.25\nE 2 2 12\nZ\n",
    [] { StartOn(kGrid); },
    // The default water level (no W 1) and the points of letter V: the two
    // readings of the file.
    [] {
        // Starting again inside the digest makes kread read the damaged file, so the level and
        // spread recorded come from the damaged text rather than from an earlier start.
        StartOn(kGrid);
        return GeodataDigest();
    },
    {{"a byte-order mark", kSameBom},
     {"a line doubled", "a point given twice is the same survey point"},
     {"a line deleted", "a survey has no count: one point fewer is a smaller survey"},
     {"a line swapped with the next", "same: an S line carries nothing, so its place among the points changes none"}},
});

// F 90 1 makes `bedrough` the source of the roughness, as the refusal of an empty file shows. The
// three B lines name three different columns, so no line repeats another.
const RegisterDamageSubject kBedroughSubject({
    "bedrough",
    "B 2 2 0.05\nB 3 2 0.04\nB 2 3 0.1\n",
    [] { StartOn(std::string(kGrid) + "F 90 1\n"); },
    BedroughDigest,
    {{"a byte-order mark", kSameBom},
     {"a line doubled", "same: a B line names its column: given twice, it sets the column twice alike"},
     {"a line deleted", "the column it no longer lists keeps the run's roughness"},
     {"a line swapped with the next", "same: each B line names its column, so their order changes nothing"}},
});

// The heading line before the points is a note and is not read as a point; F 48 4 goes with the
// points in the control.
const RegisterDamageSubject kInterpolSubject({
    "interpol",
    "points across the weir\nM 1.0 0.5\nM 2.0 0.75\nM 3.0 1.0\n",
    [] { StartOn(std::string(kGrid) + "F 48 4\n"); },
    InterpolDigest,
    {{"a byte-order mark", kSameBom},
     {"a line doubled", "a point given twice is interpolated twice"},
     {"a line deleted", "a list of points has no count: one point fewer is written"},
     {"a line swapped with the next", "the points are written in the file's order: two swapped are written swapped"}},
});

// One damaged file, the control that goes with it and the outcome its reading must give.
struct Case {
    const char* name;
    const char* file;
    std::string control;  // besides the grid
    std::string text;
    // Any other value is the exit status the reading must end with.
    int status;           // 0: read
    // Only needs to be part of the log: the test searches for it as a substring.
    std::string log;      // in `boogie`
};

// Lets gtest show a failing Case by its name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// `n` points along y = 0.5, as `letter x y` (M) or `letter x y z` (E).
std::string Points(int n, char letter) {
    std::string text;
    char line[80];
    for (int k = 0; k < n; ++k) {
        // %g drops trailing zeros: k 3 gives "M 0.03 0.5" and "E 0.03 0.5 1.003".
        if (letter == 'M') std::snprintf(line, sizeof line, "M %g 0.5\n", 0.01 * k);
        else std::snprintf(line, sizeof line, "E %g 0.5 %g\n", 0.01 * k, 1.0 + 0.001 * k);
        text += line;
    }
    return text;
}

// Each column of the grid once, `times` times over.
std::string Columns(int times) {
    std::string text;
    for (int t = 0; t < times; ++t) {
        // Each pass lists the 20 columns of i 1 to 5 by j 1 to 4, always at 0.05, so a repeated
        // column agrees with itself. Columns(8) gives 160 lines, ten past the 150 that are read.
        for (int i = 1; i <= 5; ++i) {
            for (int j = 1; j <= 4; ++j) text += "B " + std::to_string(i) + " " + std::to_string(j) + " 0.05\n";
        }
    }
    return text;
}

std::string Notes(int lines) {
    std::string text;
    // Notes(5000) puts about 300 kB of remark lines before the points.
    for (int k = 0; k < lines; ++k) text += "a remark of sixty bytes or so, on the points that follow it\n";
    return text;
}

class PointFiles : public ::testing::TestWithParam<Case> {};

// Runs one Case: the engine starts, the damaged file is written, and the reading runs inside
// CallEngine so that an exit is caught with its status and log.
TEST_P(PointFiles, DamageIsRefusedWithItsLine) {
    const Case& c = GetParam();
    InProjectDir here;
    StartOn(kGrid + c.control);
    WriteHere(c.file, c.text);
    const EngineCall call = CallEngine([&] {
        const std::string file = c.file;
        if (file == "geodata") {
            // For geodata the engine is started again now that the file exists. Without W 1,
            // kread's own reading of the points runs inside the call, and a refusal there is
            // caught as well.
            StartOn(kGrid + c.control);
            return static_cast<int>(ReadGeodataFile());
        }
        if (file == "bedrough") {
            ReadBedroughFile();
            return 0;
        }
        return InterpolPointsKnown(true) ? InterpolPointCount() : -1;
    });
    // A call that returns instead of ending counts as status 0, whatever the lambda returned.
    EXPECT_EQ(call.ended ? call.status : 0, c.status) << call.log;
    // The log is searched for c.log anywhere in it, so a row may give only the first words of a
    // message.
    EXPECT_NE(call.log.find(c.log), std::string::npos) << "missing [" << c.log << "] in:\n" << call.log;
}

const std::string kPoints = "M 1 0.5\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, PointFiles,
    ::testing::Values(
        Case{"InterpolOneValue", "interpol", "", kPoints + "M 2.5\n", -6,
             "Error reading the 'interpol' file at line 2: the M line holds too few values: its line ends before its "
             "y (value 2)"},
        Case{"InterpolNoValue", "interpol", "", kPoints + "M\nM 3 1\n", -6,
             "Error reading the 'interpol' file at line 2: the M line holds too few values: its line ends before its "
             "x (value 1)"},
        Case{"InterpolWord", "interpol", "", kPoints + "M x 1.1\n", -6,
             "Error reading the 'interpol' file at line 2: the M line's x (value 1) must be a number from -1000000000 "
             "to 1000000000 (m); it is 'x'"},
        Case{"InterpolCutAtAPoint", "interpol", "", kPoints + "M 2.", -6,
             "Error reading the 'interpol' file at line 2: the M line holds too few values"},
        Case{"InterpolLongCommentBeforeThePoints", "interpol", "", Notes(5000) + "M 2 0.5\nM 3 0.5\n", 0,
             "Have read 2 M data sets from the interpol file\n"},
        Case{"InterpolPastTheOutputsPoints", "interpol", "", Points(10050, 'M'), 0,
             "Warning: 'interpol' has more than the 10000 points (M lines) that are read; line 10001 and those after it "
             "are not read\nHave read 10000 M data sets from the interpol file\n"},
        Case{"InterpolWithoutAPoint", "interpol", "", Notes(3), -6,
             "Error reading the 'interpol' file: it holds no record (M line)"},
        Case{"BedroughPastItsLines", "bedrough", "F 90 1\n", Columns(8), 0,
             "Warning: 'bedrough' has more than the 150 B lines (5 NX NY) that are read; line 151 and those after it "
             "are not read\n"},
        // Columns off the grid, which stored files give, are passed over.
        Case{"BedroughColumnOutsideTheGrid", "bedrough", "F 90 1\n", "B 2 2 0.05\nB 0 3 0.5\n", 0,
             "Warning: line 2 of 'bedrough' is passed over: the B line gives column (0,3), which lies off the grid's "
             "columns (1 to 5, 1 to 4) and holds no cells\nHave read 1 roughness points from bedrough file\n"},
        Case{"BedroughColumnBeyondTheGrid", "bedrough", "F 90 1\n", "B 2 2 0.05\nB 3 5 0.5\nB 6 1 0.5\n", 0,
             "Warning: line 2 of 'bedrough' is passed over: the B line gives column (3,5), which lies off the grid's "
             "columns (1 to 5, 1 to 4) and holds no cells\nWarning: 'bedrough' has 1 more line like line 2, passed "
             "over as it is\nHave read 1 roughness points from bedrough file\n"},
        Case{"BedroughColumnOfNoGrid", "bedrough", "F 90 1\n", "B 2 2 0.05\nB -1 3 0.5\n", -6,
             "Error reading the 'bedrough' file at line 2: the B line's i (value 1) must be a whole number 0 or more"},
        Case{"BedroughColumnGivenTwice", "bedrough", "F 90 1\n", "B 2 2 0.05\nB 3 3 0.05\nB 2 2 0.5\n", -6,
             "Error reading the 'bedrough' file at line 3: the B line of i 2, j 2 is given twice, at line 1 and at "
             "line 3, with other values: which of the two is meant is not known"},
        Case{"BedroughLineDoubled", "bedrough", "F 90 1\n", "B 2 2 0.05\nB 2 2 0.05\n", 0,
             "Have read 2 roughness points from bedrough file\n"},
        Case{"BedroughFiftyMetres", "bedrough", "F 90 1\n", "B 2 2 0.05\nB 3 3 50\n", -6,
             "Error reading the 'bedrough' file at line 2: the B line's ks (value 3) must be a number from 0 to 10 "
             "(m); it is 50"},
        Case{"BedroughHuge", "bedrough", "F 90 1\n", "B 2 2 1e300\n", -6,
             "Error reading the 'bedrough' file at line 1: the B line's ks (value 3)"},
        Case{"BedroughCutInItsLastLine", "bedrough", "F 90 1\n", "B 2 2 0.05\nB 3 3", -6,
             "Error reading the 'bedrough' file at line 2: the B line holds too few values"},
        Case{"BedroughWithoutALine", "bedrough", "F 90 1\n", "\n\n", -5,
             "Error reading the 'bedrough' file: it holds no B line, and F 90 1 takes the bed's roughness from it\n"},
        Case{"GeodataCutInItsLastLine", "geodata", "W 1 30 1 11\n", "E 0 0 1\nE 1 1 2\nE 2 2", -6,
             "Error reading the 'geodata' file at line 3: the E line holds too few values"},
        Case{"GeodataCutInLineTwo", "geodata", "W 1 30 1 11\n", "E 0 0 1\nE 1 1", -6,
             "Error reading the 'geodata' file at line 2: the E line holds too few values"},
        // Without W 1 the levels give the default water level: a level of
        // 1e300 would make it 1e300 and every cell's height not a number.
        Case{"GeodataHugeLevelWithoutW1", "geodata", "", Points(30, 'E') + "E 1 1 1e300\n", -6,
             "Error reading the 'geodata' file at line 31: the E line's z (value 3) must be a number from -1000000 to "
             "1000000 (m); it is 1e300"},
        Case{"GeodataScaledBeyondTheLevels", "geodata", "W 1 30 1 11\nF 225 1000 0\n", "E 0 0 1\nE 1 1 2000\n", -6,
             "Error reading the 'geodata' file at line 2: the E line's z (value 3) must be a number within 1e+06 m "
             "once F 225 scales and shifts it (m); it is 2000"},
        Case{"GeodataScaleOfNothing", "geodata", "W 1 30 1 11\nF 225 0 2e6\n", "E 0 0 1\n", -6,
             "Error reading the 'geodata' file at line 1: the E line's z (value 3) is 1: F 225 makes it 2e+06 m, "
             "beyond 1e+06 m"},
        Case{"GeodataOnlySLines", "geodata", "W 1 30 1 11\n", "S 0 0 0 0\n", -6,
             "Error reading the 'geodata' file: it holds no bed point (no E line)"},
        // A number in a note is a point typed wrong: refused at its line,
        // never dropped; a date or an ordinal in a heading is text.
        Case{"InterpolRemarkOfNumbers", "interpol", "", kPoints + "remark 1.5 2.5 10.0\nM 3 1\n", -6,
             "Error reading the 'interpol' file at line 2: 'remark' is no record of this file (a record starts with "
             "M), and the note it starts holds the number '1.5': a number stands only in a record"},
        Case{"InterpolPointInSmallLetters", "interpol", "", kPoints + "m 2.5 1.1\n", -6,
             "Error reading the 'interpol' file at line 2: 'm' is no record of this file"},
        Case{"InterpolPointWithDecimalCommas", "interpol", "", kPoints + "m 2,5 1,1\n", -6,
             "Error reading the 'interpol' file at line 2: 'm' is no record of this file (a record starts with M), and "
             "the note it starts holds the number '2,5'"},
        Case{"InterpolPointOfAnotherLetter", "interpol", "", kPoints + "N2.5 1.1\n", -6,
             "Error reading the 'interpol' file at line 2: 'N2.5' is no record of this file"},
        Case{"InterpolHeadingWithADate", "interpol", "", "survey A2 of 2013-05-01, a 3rd reach\nM 2 0.5\n", 0,
             "Have read 1 M data sets from the interpol file\n"},
        Case{"GeodataPointInSmallLetters", "geodata", "W 1 30 1 11\n", "E 0 0 1\ne 0.25 0.5 10.0048\n", -6,
             "Error reading the 'geodata' file at line 2: 'e' is no record of this file (a record starts with E, S), "
             "and the note it starts holds the number '0.25'"},
        Case{"GeodataRemarkAfterAPoint", "geodata", "W 1 30 1 11\n", "E 0 0 1 remark 1.5 2.5\n", -6,
             "Error reading the 'geodata' file at line 1: 'remark' is no record of this file"},
        Case{"GeodataPointOfAnotherLetter", "geodata", "W 1 30 1 11\n", "E 0 0 1\nx 1 1 2\n", -6,
             "Error reading the 'geodata' file at line 2: 'x' is no record of this file"}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Without W 1 the default water level and vertical spread come from the
// points as letter V reads them: past an S line, a heading and a Z, scaled
// and shifted by F 225.
TEST(PointFiles, DefaultWaterLevelFromThePointsAsLetterVReadsThem) {
    InProjectDir here;
    // F 225 2 1 maps the levels 5, 3 and 4 read before Z to 11, 7 and 9. The heading and the S
    // line give no point, and 100 after Z is not read; if it were, the spread would reach 201.
    WriteHere("geodata", "survey of the reach\nS 0 0 0 0\nE 0 0 5\nE 1 0 3\nE 2 0 4\nZ\nE 3 0 100\n");
    const EngineCall start = CallEngine([] {
        StartOn(std::string(kGrid) + "F 225 2 1\n");
        return 0;
    });
    // The start must not exit, or the level and spread would come from no file and could not be
    // checked.
    ASSERT_FALSE(start.ended) << start.log;
    EXPECT_DOUBLE_EQ(InitialWaterLevel, 12.0);
    // The spread runs from the lowest scaled level, 7, at index 1 to the highest, 11, at index 11.
    EXPECT_DOUBLE_EQ(zdistrib[1], 7.0);
    EXPECT_DOUBLE_EQ(zdistrib[11], 11.0);
}

}  // namespace
