// control.new and the minimal control file: what they hold, that the reader
// takes them back to the same parameters, and how a failed write ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/output_file.h"
#include "input/input_services.h"
#include "state/globals.h"
#include "tests/support/control_text.h"
#include "tests/support/grid_engine.h"
#include "tests/support/read_cases.h"

namespace {

// Run letters and option letters as the run sees them: an empty slot runs
// nothing, like a blank.
std::string Letters(const char* bytes, int count) {
    // Copies all count bytes, embedded NULs included, so each slot keeps its place: the bytes 'U',
    // '\0', 'Y' with count 3 give "U Y", and a letter after an empty slot is not lost.
    std::string s(bytes, count);
    for (char& c : s) c = c == '\0' ? ' ' : c;
    return s;
}

// Every run parameter and every list that control.new carries, as text, so
// a difference names the parameter. Left out: W1Given, which only records
// that a W 1 line was present; InflowRoughness, which F 16 sets as well but
// which only counts with F 202, a data set control.new does not carry; the
// title, checked on its own.
std::string ParameterDump() {
    std::ostringstream out;
    // Seventeen significant digits tell apart any two doubles, so a value that drifts by its last
    // bit on the way through control.new shows up as a difference.
    out << std::setprecision(17);
    auto scalar = [&out](std::string_view name, auto value) {
        // The unary plus promotes char and bool parameters to int, so they print as numbers rather
        // than as raw characters that could be blank or unprintable.
        if (name != "W1Given" && name != "InflowRoughness") out << name << '=' << +value << '\n';
    };
// Each RIVAX_PARAMS_* list calls this macro once per (type, name, default) entry; stringizing the
// name yields one "name=value" line per parameter.
#define RIVAX_DUMP_PARAM(type, name, def) scalar(#name, name);
    RIVAX_PARAMS_F1(RIVAX_DUMP_PARAM)
    RIVAX_PARAMS_F50(RIVAX_DUMP_PARAM)
    RIVAX_PARAMS_F100(RIVAX_DUMP_PARAM)
    RIVAX_PARAMS_F150(RIVAX_DUMP_PARAM)
    RIVAX_PARAMS_F200(RIVAX_DUMP_PARAM)
    RIVAX_PARAMS_F250(RIVAX_DUMP_PARAM)
    RIVAX_PARAMS_F300(RIVAX_DUMP_PARAM)
    RIVAX_PARAMS_G(RIVAX_DUMP_PARAM)
    RIVAX_PARAMS_K(RIVAX_DUMP_PARAM)
    RIVAX_PARAMS_LETTERS(RIVAX_DUMP_PARAM)
    RIVAX_PARAMS_Q(RIVAX_DUMP_PARAM)
    RIVAX_PARAMS_W(RIVAX_DUMP_PARAM)
#undef RIVAX_DUMP_PARAM
    out << "RunChoice=[" << Letters(RunChoice, kRunChoiceSize) << "]\n";
    // Eight option slots are read starting at index 1.
    out << "RunOptions=[" << Letters(RunOptions + 1, 8) << "]\n";
    // Prints the first count elements after the name, each with the same promotion as scalar, so
    // int, char and double arrays all go through one generic lambda.
    auto list = [&out](const char* name, auto first, int count) {
        out << name << ':';
        for (int k = 0; k < count; ++k) out << ' ' << +first[k];
        out << '\n';
    };
    list("F30Values", F30Values, 6);
    // The length follows the current NoGridLinesZ, so a grid size that differs after reading back
    // also changes how many levels are printed.
    list("zdistrib", zdistrib, NoGridLinesZ + 2);
    // Records are counted from 1, so index 0 is never dumped; the same holds for the other record
    // loops below.
    for (int g = 1; g <= NoG7Records; ++g) {
        list("G7 ints", G7Records[g].ivalue, 8);
        list("G7 reals", G7Records[g].rvalue, 4);
    }
    // Each initial value set prints kInitialValueSlots values, starting at index 0.
    for (int g = 1; g <= NoInitialValueSets; ++g) list("G18", InitialValueSets[g], kInitialValueSlots);
    for (int g = 1; g <= NoG12Records; ++g) {
        out << "G12 group " << G12Records[g].group << '\n';
        list("G12", G12Records[g].concentration, kMaxSizes + 1);
    }
    for (int g = 1; g <= NoG13Regions; ++g) {
        const G13Region& r = G13Regions[g];
        // The region's fields are collected into an int array so list prints them on a single
        // line.
        const int v[] = {r.kind, r.iFirst, r.iLast, r.jFirst, r.jLast, r.kFirst, r.kLast};
        list("G13", v, 7);
    }
    list("Diameter", Diameter, kMaxSizes + 1);
    list("FallVelocity", FallVelocity, kMaxSizes + 1);
    list("IValues", IValues, kMaxSizes + 1);
    // Index 0 is included here, so NoW2Values values plus slot 0 are printed.
    list("W2Values", W2Values, NoW2Values + 1);
    for (int w = 1; w <= MWallNo; ++w) {
        const MWallRecord& r = MWall[w];
        const int v[] = {r.dir, r.posneg, r.node, r.from1, r.to1, r.from2, r.to2};
        list("W4", v, 7);
    }
    list("FixedPointI", FixedPointI, NoFixedPoints + 1);
    list("FixedPointJ", FixedPointJ, NoFixedPoints + 1);
    for (int n = 1; n <= NoAttractors; ++n) {
        const AttractorRecord& a = Attractors[n];
        out << "W7 " << a.i << ' ' << a.j << ' ' << a.type << ' ' << a.amplitude << ' ' << a.decay << '\n';
    }
    // The four equation tables are printed in full at kEquationTableSize, whatever the run uses.
    list("RelaxationFactors", RelaxationFactors, kEquationTableSize);
    list("SolverSweeps", SolverSweeps, kEquationTableSize);
    list("SolverAcceleration", SolverAcceleration, kEquationTableSize);
    list("ConvectionScheme", ConvectionScheme, kEquationTableSize);
    return out.str();
}

// Skips the first byte of Title; the std::string ends at the first NUL after it.
std::string TitleAfterFirst() { return std::string(Title + 1); }

EngineCall WriteNew() {
    // CallEngine captures whether the writer ended the run and what it logged; the lambda returns
    // 0 because the writer itself returns nothing.
    return CallEngine([] {
        WriteControlNew();
        return 0;
    });
}

// Reads `control`, writes control.new, reads that back: the parameters
// before and after, and the file.
struct RoundTrip {
    // before and after are ParameterDump texts; file is the written control.new, kept so failure
    // messages can show it.
    std::string before, after, file, titleBefore, titleAfter;
};

RoundTrip ReadWriteRead(const std::string& control) {
    RoundTrip t;
    ReadOutcome first = ReadFirstPass(control);
    // EXPECT rather than ASSERT, so a failed read still goes on to the dumps, whose comparison
    // shows which parameters were affected.
    EXPECT_FALSE(first.ended) << first.log;
    t.before = ParameterDump();
    t.titleBefore = TitleAfterFirst();
    EngineCall write = WriteNew();
    EXPECT_FALSE(write.ended) << write.log;
    t.file = ReadHere("control.new");
    // The file is read back exactly as written, through the same first pass that read the original
    // control text.
    ReadOutcome second = ReadFirstPass(t.file);
    EXPECT_FALSE(second.ended) << second.log << "\ncontrol.new:\n" << t.file;
    t.after = ParameterDump();
    t.titleAfter = TitleAfterFirst();
    return t;
}

TEST(ControlNew, DefaultsGiveOnlyTheAlwaysWrittenLines) {
    InProjectDir here;
    ResetGlobals();
    // Starts from ResetGlobals, so every line expected below is one the writer produces from
    // defaults alone.
    ASSERT_FALSE(WriteNew().ended);
    // Compared byte for byte, spacing and trailing blanks included, so any change to the writer's
    // format shows up here.
    const std::string expected = std::string("T\n") + "F 2" + std::string(20, ' ') + "        run choice\n" +
                                 "F 4 0.500000 50 0.010000    morphology data\n" +
                                 "F 7" + std::string(8, ' ') + "   run options\n" +
                                 "F 11 2.650000 -0.047000\n"
                                 "F 16 -2.000000   roughness in meters\n"
                                 "G 1 300 300 11 1    grid and array sizes\n"
                                 "G 3 0.000000 0.100000 0.200000 0.300000 0.400000 0.500000 0.600000 0.700000 "
                                 "0.800000 0.900000 1.000000  vertical grid distribution\n"
                                 "P 2 1.000000 1.000000 1.000000 0.000000 0.000000\n"
                                 "P 3 2 2 2 1 \n"
                                 "W 1 50.000000 1.000000 1.000000\n"
                                 "W 2 0\n"
                                 "K 1 40000 50000\n"
                                 "K 2 0 1\n"
                                 "K 3 0.800000 0.800000 0.800000 0.200000 0.500000 0.500000 \n"
                                 "K 4 1 1 1 5 1 1 \n"
                                 "K 5 0 0 0 0 0 0 \n"
                                 "K 6 0 0 0 0 0 0 \n";
    EXPECT_EQ(ReadHere("control.new"), expected);
}

TEST(ControlNew, DefaultsReadBackAsDefaults) {
    InProjectDir here;
    // An empty control text leaves every parameter at its default, so before is the default dump.
    RoundTrip t = ReadWriteRead("");
    EXPECT_EQ(t.after, t.before);
}

// Every data set that control.new carries, away from its default.
const char* const kFullControl =
    "T Round trip run\n"
    "F 1 D\n"
    "F 2 UYW\n"
    "F 4 0.25 20 0.02\n"
    "F 6 0.02 1.2 0.25\n"
    "F 7 P\n"
    "F 8 0.2\n"
    "F 9 2.0\n"
    "F 10 E\n"
    "F 11 2.5 0.05\n"
    "F 12 0.5\n"
    "F 16 0.05\n"
    "F 17 0.5\n"
    "F 21 0.75\n"
    "F 23 0.5 0.25\n"
    "F 25 0.3 1.5 0.4 0.7 3\n"
    "F 26 0.4\n"
    "F 27 1\n"
    "F 30 1 2 3 4 5 6\n"
    "F 33 0.5 4\n"
    "F 36 11\n"
    "F 37 1\n"
    "G 1 20 12 5 2\n"
    "G 3 0 20 40 70 100\n"
    "G 6 5 6 1 0.2 0.05\n"
    "G 7 1 0 0 0 0 0 0 2 0.5 0 0 0.125\n"
    "G 7 0 1 0 0 0 0 0 0 0 0 0 0\n"
    "G 18 0.5 0 0 0 0.001 0.0001\n"
    "G 12 2 0.001 0.002\n"
    "G 13 0 3 5 4 6 2 5\n"
    "P 2 2 3 4 5 6\n"
    "P 3 3 4 5 1\n"
    "S 1 0.002 0.05\n"
    "S 2 0.0005 0.01\n"
    "I 1 0.0001\n"
    "I 2 0.0002\n"
    "W 1 40 2 10.5\n"
    "W 2 3 1 10 20\n"
    "W 4 1 1 5 2 6 2 4\n"
    "W 6 3 4\n"
    "W 6 5 6\n"
    "W 7 1 2 3 0.5 0.25\n"
    "K 1 500 100\n"
    "K 2 1 0\n"
    "K 3 0.7 0.7 0.7 0.3 0.4 0.4\n"
    "K 4 2 2 2 10 2 2\n"
    "K 5 1 1 1 1 1 1\n"
    "K 6 2 2 2 0 2 2\n";

TEST(ControlNew, EveryWrittenDataSetReadsBackToTheSameParameters) {
    InProjectDir here;
    RoundTrip t = ReadWriteRead(kFullControl);
    EXPECT_EQ(t.after, t.before) << "control.new:\n" << t.file;
    // The run letters keep their places, so a long F 2 loses no letter.
    EXPECT_EQ(std::string(RunChoice, 5), " UYW\n");
    EXPECT_EQ(t.titleAfter, t.titleBefore);
}

// control.new read back as `control` writes the same file again, however
// often: the title used to take the explanation of its line into itself
// ("T    Second probe ... title field", then twice that), and F 17 ran into
// the next data set's line.
TEST(ControlNew, RoundTripsWriteTheSameFile) {
    InProjectDir here;
    struct Row {
        const char* name;
        std::string control;
    };
    // Each row covers a different title case: a full file, a short title, no T line at all, and a
    // seventy-character title.
    const Row rows[] = {{"Everything", kFullControl},
                        {"TitleAndTimeStep", "T Second probe\nF 17 2.5\nF 21 0.75\n"},
                        {"NoTitle", "F 17 0.5\n"},
                        {"LongestTitle", "T " + std::string(70, 'x') + "\n"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row so that no parameter carries over from the row before.
        ResetGlobals();
        ASSERT_FALSE(ReadFirstPass(row.control).ended);
        const std::string title = TitleAfterFirst();
        ASSERT_FALSE(WriteNew().ended);
        const std::string first = ReadHere("control.new");
        // Two more read-write rounds: a writer whose output grows on every round would differ from
        // first by the second round at the latest.
        for (int round = 0; round < 2; ++round) {
            ReadOutcome again = ReadFirstPass(ReadHere("control.new"));
            ASSERT_FALSE(again.ended) << again.log;
            // Without a T data set the title is the blank of the bare "T" line.
            EXPECT_EQ(TitleAfterFirst(), title.empty() ? " " : title);
            ASSERT_FALSE(WriteNew().ended);
            EXPECT_EQ(ReadHere("control.new"), first);
        }
        // Every data set on a line of its own.
        for (const std::string& line : SplitLines(first)) EXPECT_EQ(line.find("secondsF"), std::string::npos) << line;
    }
}

// Configurations whose control.new once lost values or was refused: each
// reads back to the same parameters.
struct RoundTripCase {
    const char* name;
    std::string control;
};

// Lets gtest print the row's name instead of the raw bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class ControlNewRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ControlNewRoundTrip, ReadsBackToTheSameParameters) {
    InProjectDir here;
    RoundTrip t = ReadWriteRead(GetParam().control);
    EXPECT_EQ(t.after, t.before) << "control.new:\n" << t.file;
}

// The name generator returns each row's name, so each name has to be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, ControlNewRoundTrip,
    ::testing::Values(
        // Six decimals would write 1e-07 as 0.000000 and 50.1234567 as 50.123457.
        RoundTripCase{"MoreDigitsThanSixDecimals",
                      "F 4 0.25 20 1e-5\nF 6 0.0123456 1.2 0.25\nF 8 0.123456789\nF 11 2.5 0.0512345\n"
                      "F 16 0.0123456789\nF 17 0.123456789\nF 21 0.7654321\nF 23 1e-7 0.25\nF 26 0.4444444\n"
                      "G 1 20 12 5 2\nG 3 0 0.333333333333 0.5 0.66666666666 1\nG 6 5 6 1 0.2 1e-7\n"
                      "G 7 1 0 0 0 0 0 0 2 1e-8 0 0 0.125\nG 18 0.5 1e-7 0 0 0.001 0.0001\nG 12 2 1e-9 0.002\n"
                      "P 2 1e-7 2 3 4 5\nS 1 0.000123456 0.0123456789\nS 2 0.00005 0.0012345678\nI 1 1e-9\n"
                      "W 1 50.1234567 1 10.123456789\nW 7 1 2 3 0.123456789 2.5e-5\n"
                      "K 3 0.75 0.7 0.7 0.33333333 0.45 0.45\n"},
        RoundTripCase{"LargeAndNegativeValues", "W 1 50 1 -1234.56789012\nP 2 123456789.123 -2.5e-12 1e20 0 -0\nF 11 2.65 -1e-12\n"},
        // The default distribution has eleven levels; the lines above are zeros.
        RoundTripCase{"MoreThanElevenZLinesWithoutG3", "G 1 42 10 14 1\n"},
        RoundTripCase{"MoreThanElevenZLinesWithG3", "G 1 42 10 14 1\nG 3 0 1 2 3 4 5 6 7 8 9 10 11 12 13\n"},
        RoundTripCase{"ReferenceCellZero", "G 6 0 2 1 0.2 0.05\n"},
        RoundTripCase{"ReferenceCellZeroOtherDefaults", "G 6 0 0 0 0.1 0.02\n"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ControlNew, RunLettersStayInPlaceOverRepeatedRoundTrips) {
    InProjectDir here;
    // Nine run letters, filling more slots than the three that F 2 takes in kFullControl.
    const std::string nine = "F 2 UYWMWMWMH\n";
    ReadOutcome first = ReadFirstPass(nine);
    ASSERT_FALSE(first.ended);
    // Holds all kRunChoiceSize bytes after the first read, as the reference for the three rounds
    // that follow.
    const std::string letters(RunChoice, kRunChoiceSize);
    for (int round = 0; round < 3; ++round) {
        ASSERT_FALSE(WriteNew().ended);
        ReadOutcome again = ReadFirstPass(ReadHere("control.new"));
        ASSERT_FALSE(again.ended) << again.log;
    }
    EXPECT_EQ(std::string(RunChoice, kRunChoiceSize), letters);
}

struct WrittenLinesCase {
    const char* name;
    std::string control;
    // Matched by HasLine against whole lines.
    std::vector<std::string> present;  // whole lines of control.new
    // Checked as prefixes, so "F 1 " forbids every F 1 line whatever its values.
    std::vector<std::string> absent;   // no line starts with these
};

void PrintTo(const WrittenLinesCase& c, std::ostream* os) { *os << c.name; }

class ControlNewLines : public ::testing::TestWithParam<WrittenLinesCase> {};

TEST_P(ControlNewLines, FollowTheDefaultWindows) {
    const WrittenLinesCase& c = GetParam();
    InProjectDir here;
    ReadOutcome read = ReadFirstPass(c.control);
    ASSERT_FALSE(read.ended) << read.log;
    ASSERT_FALSE(WriteNew().ended);
    const std::vector<std::string> lines = SplitLines(ReadHere("control.new"));
    for (const std::string& line : c.present) EXPECT_TRUE(HasLine(lines, line)) << line;
    for (const std::string& head : c.absent) {
        // rfind(head, 0) can only find head at position 0, so a result of 0 means the line starts
        // with head.
        for (const std::string& line : lines) EXPECT_NE(line.rfind(head, 0), 0u) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ControlNewLines,
    ::testing::Values(
        WrittenLinesCase{"InsideWindowsLeftOut", "F 8 0.105\nF 9 0.995\nF 26 0.5005\nF 4 0.5 500 0.01\n"
                                                 "F 11 2.655 0.0475\nF 6 0.015 1.5 0.3\nF 21 1.005\n",
                         {}, {"F 8", "F 9", "F 26", "F 4", "F 11", "F 6", "F 21"}},
        WrittenLinesCase{"OutsideWindowsWritten", "F 8 0.12\nF 9 0.98\nF 11 2.65 0.045\n",
                         {"F 8 0.120000", "F 9 0.980000", "F 11 2.650000 0.045000"}, {}},
        WrittenLinesCase{"TimeStepOnALineOfItsOwn", "F 17 0.5\n",
                         {"F 17 0.500000 time step in seconds", "F 33 0.500000 1"},
                         {}},
        WrittenLinesCase{"SurfaceAndSedimentModes", "F 36 11\nF 37 1\n",
                         {"F 36 11 free surface option", "F 37 1 transient sediment computation"}, {}},
        WrittenLinesCase{"SizeWithoutDiameterHasNoSizeLines", "G 1 10 10 5 2\nS 1 0.002 0.05\n",
                         {"S 1 0.002000 0.050000", "I 1 0.000000"}, {"S 2", "I 2"}},
        WrittenLinesCase{"DebugLettersOnlyCAndD", "F 1 Q\nF 30 1 2 3 0 5 6\n", {}, {"F 1 ", "F 30 "}},
        WrittenLinesCase{"ReferenceCellAndLists", "G 1 10 10 5 1\nG 6 3 0 0 0.1 0.01\nW 6 2 3\n",
                         {"G 6 3 0 0 0.100000 0.010000 free surface parameters", "W 6 2 3"}, {}}),
    EngineCaseName());

TEST(MinimalControl, EvenDistributionAndThreeGridLines) {
    InProjectDir here;
    ResetGlobals();
    ASSERT_FALSE(CallEngine([] {
                     WriteMinimalControl();
                     return 0;
                 }).ended);
    // The expected text is the whole file: a padded title line, an evenly spaced G 3 from 0 to
    // 100, and a W 2 line listing three values.
    const std::string expected = "T   " + std::string(29, ' ') + "title field \n" +
                                 "G 1 300 300 11 1     grid and array sizes\n"
                                 "G 3 0.000000 10.000000 20.000000 30.000000 40.000000 50.000000 60.000000 "
                                 "70.000000 80.000000 90.000000 100.000000      vertical grid distribution\n"
                                 "W 1 50.000000 1.000000 1.000000\n"
                                 "W 2 3 1 150 300\n"
                                 "K 1 40000 60000\n"
                                 "K 2 0 1\n";
    const std::string text = ReadHere("control");
    EXPECT_EQ(text, expected);
    // The minimal file must itself be readable by the first pass.
    ReadOutcome read = ReadFirstPass(text);
    EXPECT_FALSE(read.ended) << read.log;
    // "W 2 3 1 150 300" gives a count of 3 followed by 1, 150 and 300, so the second value is 150.
    EXPECT_EQ(NoW2Values, 3);
    EXPECT_EQ(W2Values[2], 150);
    // The eleven G 3 levels 0 to 100 are stored from index 1, so the last one, 100, sits at index
    // 11.
    EXPECT_EQ(zdistrib[11], 100.0);
}

// Blocks the writer's temporary file, so the file cannot be created.
void BlockTemporary(const std::string& name) {
    // The path is the target name plus ".tmp" plus the process id, e.g. "control.new.tmp1234" for
    // pid 1234; a directory at that path cannot be opened as a file, so the write fails at open.
    std::filesystem::create_directory(name + ".tmp" + std::to_string(static_cast<long>(getpid())));
}

// Installed through SetOutputFileFaultHook; it returns false for any file, which the test uses to
// make the write fail after the file was opened.
bool FailingWrite(const std::string&, FILE*) { return false; }

struct FailedWriteCase {
    const char* name;
    // The writer under test, called with no arguments inside CallEngine.
    void (*writer)();
    const char* file;
    bool atOpen;  // else the write fails after the file was opened
    const char* logLine;
};

void PrintTo(const FailedWriteCase& c, std::ostream* os) { *os << c.name; }

class FailedWrite : public ::testing::TestWithParam<FailedWriteCase> {};

TEST_P(FailedWrite, NamesTheFileAndKeepsTheOldOne) {
    const FailedWriteCase& c = GetParam();
    InProjectDir here;
    ResetGlobals();
    // A log must exist for the error line to be found in call.log; ASSERT stops the test if it
    // cannot be created.
    ASSERT_TRUE(LogCreate());
    // Known old content, checked at the end to show that the failed write left the file as it was.
    WriteHere(c.file, "old\n");
    if (c.atOpen) {
        BlockTemporary(c.file);
    } else {
        SetOutputFileFaultHook(FailingWrite);
    }
    EngineCall call = CallEngine([&c] {
        c.writer();
        return 0;
    });
    // Cleared straight after the call and before any check, so later tests write through the
    // normal path.
    SetOutputFileFaultHook(nullptr);
    EXPECT_TRUE(call.ended);
    // Failing at open and failing at write both end the run with status -4.
    EXPECT_EQ(call.status, -4);
    EXPECT_TRUE(HasLine(SplitLines(call.log), c.logLine)) << call.log;
    // StatusText says "cannot open file" with a trailing space even for the write-failure row;
    // only the log line tells the two apart.
    EXPECT_EQ(std::string(StatusText), std::string("cannot open file '") + c.file + "' ");
    // The old file survives because the writer's output goes first to the temporary file, which is
    // the file that failed.
    EXPECT_EQ(ReadHere(c.file), "old\n");
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FailedWrite,
    ::testing::Values(
        FailedWriteCase{"ControlNewAtOpen", WriteControlNew, "control.new", true,
                        "Error, cannot open file 'control.new'"},
        FailedWriteCase{"ControlNewAtWrite", WriteControlNew, "control.new", false,
                        "Error, cannot write file 'control.new'"},
        FailedWriteCase{"MinimalControlAtOpen", WriteMinimalControl, "control", true,
                        "Error, cannot open file 'control'"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
