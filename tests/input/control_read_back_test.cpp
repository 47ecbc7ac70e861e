// Every `control` the tests, the examples, the shared cases and the engine's
// channel writer hold, read as a run reads it: the settings each gives must
// be those it gave when these files were first taken
// (tests/fixtures/read_back/control.txt, a hash of the settings' digest per
// file). RIVAX_WRITE_READ_BACK=1 writes the text anew from the reader as it
// stands. The shared cases are compared where they are present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "input/kread.h"
#include "state/globals.h"
#include "tests/support/control_digest.h"
#include "tests/support/control_text.h"
#include "tests/support/damage_subjects.h"
#include "tests/support/grid_engine.h"
#include "tests/support/small_channel.h"
#include "tools/channel_project.h"

namespace {

namespace fs = std::filesystem;

struct LegalControl {
    std::string name;
    std::string text;
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file named control* under `root`, named by its path below `prefix`.
void Collect(const fs::path& root, const std::string& prefix, std::vector<LegalControl>& out) {
    if (!fs::is_directory(root)) return;
    std::vector<fs::path> found;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name.rfind("control", 0) == 0 && name != "controlDict") found.push_back(e.path());
    }
    std::sort(found.begin(), found.end());
    for (const fs::path& p : found) out.push_back({prefix + fs::relative(p, root).string(), Slurp(p)});
}

ChannelSpec Channel(int version, const std::string& letters, double discharge, const std::string& extra) {
    ChannelSpec spec;
    spec.version = version;
    spec.letters = letters;
    spec.discharge = discharge;
    spec.extraControl = extra;
    return spec;
}

// Texts as people write them: notes around and between the data sets, data
// sets inside notes, letters against their numbers, values over two lines,
// line ends of every kind, a byte 255 at the end, B ranges, the title.
std::vector<LegalControl> Written() {
    return {
        {"written/notes", "-- a flume\nT Flume with notes\nF 2 UW  the letters\nG 1 12 6 7 1\nF 65 500 800 500 100 100\n"
                          "-- we tried k 1 3 before, now K 1 40\nW 1 50 1 11\nF 24 0 -- standard\n"},
        {"written/glued", "F 2 UW\nG1 12 6 7 1\nW1 50 1 11\nK 3 0.8 0.8\n 0.8 0.3 0.8 0.8\nF16 0.02\n"},
        {"written/crlf_tabs", "F 2 UW\r\nG 1\t12 6 7 1\r\n\tW 1 50 1 11\r\nK 1 300\r\n"},
        {"written/byte_255_at_the_end", "F 2 UW\nG 1 12 6 7 1\nK 1 300\n\xFF\n"},
        {"written/title_in_prose", "F 2 UW\nG 1 12 6 7 1\n-- The level is held by W 1 40 1 11\n"},
        {"written/unknown_data_sets", "F 2 UW\nG 1 12 6 7 1\nf 24 3\nF 999 1\nJ 3 1\nK l 4\nF 24 2\n"},
        {"written/blocks", "F 2 UW\nG 1 12 6 7 1\nB 1 2 5 2 4\nB 2 6 10 2 4\nF 206 2\n"},
        {"written/sediment", "F 2 UWS\nG 1 12 6 7 2\nF 37 1\nF 64 11\nF 17 10\nS 1 0.002 0.2\nS 2 0.0005 0.05\n"
                             "N 0 1 0.4\nN 0 2 0.6\nF 11 2.65 0.05\nF 16 0.01\nI 1 0.1 0.2\n"},
        {"written/components", "F 2 UW\nG 1 12 6 7 1\nF 50 2\nQ 0 0 salt\nQ 1 1 0.5\nG 41 0 2 20 1 0 2\nP 3 1\n"},
        {"written/output", "F 2 UWK\nG 1 12 6 7 1\nP 4 S\nF 329 1 1 0 0 0 1 1\nF 48 4\nW 2 1 2 3\n"},
        {"written/many_lines", RepeatLines("K 1 25", 40) + "F 2 UW\nG 1 12 6 7 1\n"},
        {"channel/small", MakeChannelProject(SmallChannel("F 36 2\n")).control},
        {"channel/converging", MakeChannelProject(ConvergingChannel("UW", "F 206 2\n")).control},
        {"channel/version3", MakeChannelProject(Channel(3, "UHX", 0.0, "")).control},
        {"channel/inflow", MakeChannelProject(Channel(4, "UW", 0.5, "F 17 1\nF 36 5\n")).control},
    };
}

std::vector<LegalControl> Controls() {
    std::vector<LegalControl> all;
    Collect(RIVAX_FIXTURES, "fixtures/", all);
    Collect(RIVAX_EXAMPLES, "examples/", all);
    const std::vector<LegalControl> written = Written();
    all.insert(all.end(), written.begin(), written.end());
    return all;
}

std::vector<LegalControl> SharedCases() {
    std::vector<LegalControl> all;
    Collect(fs::path(RIVAX_TESTS_DIR) / "../../shared/cases", "shared/", all);
    return all;
}

// The settings a run takes from `text`, as a hash of their digest.
std::string ReadBack(const std::string& text) {
    InProjectDir here;
    WriteHere("control", text);
    ResetGlobals();
    std::string got;
    try {
        kread();
        control_digest::Hash h;
        const std::string digest = ControlSettingsDigest();
        h.bytes(digest.data(), digest.size());
        char line[40];
        std::snprintf(line, sizeof line, "#%016llx", static_cast<unsigned long long>(h.h));
        got = line;
    } catch (const RunExit& e) {
        got = "refused " + std::to_string(e.status);
    }
    return got;
}

std::string Golden() { return std::string(RIVAX_FIXTURES) + "/read_back/control.txt"; }

std::map<std::string, std::string> GoldenRows() {
    std::map<std::string, std::string> rows;
    std::ifstream in(Golden());
    std::string name, value;
    while (in >> name >> value) rows[name] = value;
    return rows;
}

// A control of the main kinds of data sets, read as a run reads it. Its first
// and last data sets take one value that is not their default, so that a cut
// or a lost line shows.
const RegisterDamageSubject kControlSubject({
    "control",
    "F 24 2\nT Flume for the damage table\nF 2 UW\nG 1 12 6 7 1\nF 65 500 800 500 100 100\nW 1 50 1 11\n"
    "-- notes stand between the data sets\nF 50 1\nQ 1 0 0.5\nN 0 1 1\nK 3 0.8 0.7 0.8 0.3 0.8 0.8\nK 1 300\n",
    [] {},
    [] {
        ResetGlobals();
        kread();
        return ControlSettingsDigest();
    },
    {{"a byte-order mark", "same: an editor's byte-order mark before the first line is no part of the text"},
     {"empty file", "a control without data sets reads as the defaults; the run then ends -4 at its F 2 check "
                    "(\"Error in control: no F 2 data set, so there is no task to run\")"},
     {"only blank lines", "a control without data sets reads as the defaults; the run then ends -4 at its F 2 check"},
     {"a line doubled", "same: a data set given twice keeps its last values"},
     {"a line deleted", "the data set left out keeps its default, as in a control that does not give it"},
     {"a line swapped with the next", "same: the order of the data sets does not matter"},
     {"a value too many", "same: words after the values a data set takes are a note, as control was always read"},
     {"a word", "a capital before a word is text ('F word 2' is a note, as control was always read): the data set "
                "keeps its default, and boogie warns that the line looks like a data set and is ignored"}},
});

TEST(ControlReadBack, LegalControlsGiveTheSettingsTheyGave) {
    std::vector<LegalControl> all = Controls();
    const size_t ours = all.size();
    const std::vector<LegalControl> shared = SharedCases();
    all.insert(all.end(), shared.begin(), shared.end());
    if (std::getenv("RIVAX_WRITE_READ_BACK")) {
        std::ofstream out(Golden(), std::ios::binary);
        for (const LegalControl& c : all) out << c.name << " " << ReadBack(c.text) << "\n";
        return;
    }
    const std::map<std::string, std::string> golden = GoldenRows();
    ASSERT_FALSE(golden.empty()) << Golden();
    for (size_t k = 0; k < all.size(); ++k) {
        const LegalControl& c = all[k];
        const auto want = golden.find(c.name);
        if (k < ours) {
            ASSERT_NE(want, golden.end()) << c.name << " has no row in " << Golden();
        } else if (want == golden.end()) {
            continue;  // a shared case added after the golden was taken
        }
        const std::string got = ReadBack(c.text);
        EXPECT_NE(got.rfind("refused", 0), 0u) << c.name << " is refused";
        EXPECT_EQ(got, want->second) << c.name;
    }
}

}  // namespace

namespace {

// What the scan for data-set letters passed over, or half took, is refused
// naming the line and the value; a typo in a data set's number is named.
TEST(ControlLines, DamageIsRefusedNamingTheLine) {
    struct Row {
        const char* name;
        std::string line;  // line 2, after F 2
        int status;        // 0: read
        const char* log;
    };
    const Row rows[] = {
        {"NulInANote", std::string("-- a\0note", 9), -4,
         "Error reading the 'control' file at line 2: it holds the control byte \\x00"},
        {"LatinOneInANote", "-- Sohle gem\xE4ss Aufnahme", -4, "Error reading the 'control' file at line 2: byte 13"},
        {"DamagedNumberAfterTheValues", "F 24 2 1,5", kControlRefusedStatus,
         "Error reading the 'control' file at line 2: the F data set's value (value 3) must be a number"},
        {"DamagedItem", "F 1e300 2", kControlRefusedStatus,
         "Error reading the 'control' file at line 2: the F data set's number (value 1) must be a whole number"},
        {"ItemBeyond32Bits", "G 2147483648 1", kControlRefusedStatus,
         "Error reading the 'control' file at line 2: the G data set's number (value 1)"},
        {"HugeValue", "F 6 1e300 1 1", kControlRefusedStatus,
         "Error reading the 'control' file at line 2: value 1 of F 6, '1e300', is not wholly a number"},
        {"NotFinite", "K 1 nan", kControlRefusedStatus, "Error reading the 'control' file at line 2: value 1 of K 1, 'nan'"},
        {"WordForTheNumber", "F word 2", 0, "Warning: line 2 of control, 'F word 2', is not a data set: ignored"},
        {"CapitalBeforeAWord", "-- see the F data sets, and the W ones, 2 of them", 0, nullptr},
        // A stray digit against the letter makes a data set without a case:
        // named as the same data set apart from its letter is.
        {"StrayDigitInK3", "K93 0.8", 0, "Warning: line 2 of control, 'K93 0.8', is not a data set: ignored"},
        {"StrayDigitInG1", "G91 12 6 6 1", 0, "Warning: line 2 of control, 'G91 12 6 6 1', is not a data set: ignored"},
        {"StrayDigitInF329", "F9329 1", 0, "Warning: line 2 of control, 'F9329 1', is not a data set: ignored"},
        {"ApartFromItsLetter", "K 93 0.8", 0, "Warning: line 2 of control, 'K 93 0.8', is not a data set: ignored"},
        // A value right against the next data set's letter ends there, as
        // the data sets are read; against a word it is damaged.
        {"ValueAgainstTheNextDataSet", "F 20 4F 24 2", 0, nullptr},
        {"ValueAgainstAWord", "F 20 4Flow", kControlRefusedStatus,
         "Error reading the 'control' file at line 2: the F data set's value (value 2) must be a number"},
        // A space that shows nothing between two digits is a space inside a
        // number or between two values: neither is taken for the other.
        {"NoBreakSpaceBetweenNumberAndValue", "K 1\xC2\xA0" "2", -4,
         "Error reading the 'control' file at line 2: a space or a mark that shows nothing (\\xC2\\xA0) stands "
         "between the digits of 'K 1\\xC2\\xA02...'"},
        {"ThinSpaceInsideAValue", "F 17 10\xE2\x80\x89" "000", -4,
         "Error reading the 'control' file at line 2: a space or a mark that shows nothing (\\xE2\\x80\\x89)"},
        // Beside a blank, or after the last value, such a mark is a blank.
        {"NoBreakSpaceBesideTheBlank", "K 1 \xC2\xA0" "2", 0, nullptr},
        {"DirectionMarkAfterTheValue", "K 1 2\xE2\x80\x8E", 0, nullptr},
        // The record is read before its handler, but where both refuse a
        // data set, the handler's message is the one given.
        {"TheHandlersRefusalComesFirst", "F 24 99 1,5", kControlRefusedStatus, "Error for F 24 in control"},
        {"TheHandlersRefusalOfAWordComesFirst", "F 58 1 1 1 1 1 1 1 1 1 1e300", kControlRefusedStatus,
         "value 10 of F 58, '1e300', is not wholly a number"},
        // The file is read once, in order: the first damage is named.
        {"FirstDamageFirst", "F 24 2 1,5\nF 15 21", kControlRefusedStatus,
         "Error reading the 'control' file at line 2: the F data set's value (value 3) must be a number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InProjectDir here;
        WriteHere("control", "F 2 UW\n" + row.line + "\nG 1 12 6 7 1\n");
        ResetGlobals();
        int status = 0;
        try {
            kread();
        } catch (const RunExit& e) {
            status = e.status;
        }
        const std::string log = ReadHere("boogie");
        EXPECT_EQ(status, row.status) << log;
        if (row.log) {
            EXPECT_NE(log.find(row.log), std::string::npos) << log;
        }
    }
}

}  // namespace

namespace {

// A B range stands where the reading finds a data set: right after the run
// letters, the run options or a short title it is taken; inside the title's
// text it is none.
TEST(ControlLines, BlockRangesStandWhereDataSetsDo) {
    struct Row {
        const char* name;
        std::string control;
        bool read;
    };
    const Row rows[] = {
        {"AfterTheRunLetters", "F 2 UW\nB 1 2 5 2 4\nG 1 12 6 7 1\n", true},
        {"AfterAShortTitle", "F 2 UW\nG 1 12 6 7 1\nT Flume\nB 1 2 5 2 4\n", true},
        {"AfterTheRunOptions", "F 2 UW\nG 1 12 6 7 1\nF 7 E\nB 1 2 5 2 4\n", true},
        {"InsideTheTitle", "F 2 UW\nG 1 12 6 7 1\nT The flume of the laboratory, where B 1 2 5 2 4 was tried\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InProjectDir here;
        WriteHere("control", row.control);
        ResetGlobals();
        ASSERT_NO_THROW(kread()) << ReadHere("boogie");
        if (!row.read) {
            EXPECT_EQ(NoBRecords, -1);
            continue;
        }
        ASSERT_EQ(NoBRecords, 0);
        EXPECT_EQ(BRecords[0].ifirst, 2);
        EXPECT_EQ(BRecords[0].ilast, 5);
        EXPECT_EQ(BRecords[0].jlast, 4);
    }
}

// Every byte is read: a B range after 20 kB of notes is taken, as one
// before them is.
TEST(ControlLines, BlockRangesAfterLongNotesAreRead) {
    for (const bool notesFirst : {false, true}) {
        SCOPED_TRACE(notesFirst);
        InProjectDir here;
        const std::string notes = RepeatLines("-- a note of the reach, in small letters", 500);
        WriteHere("control", std::string("F 2 UW\nG 1 12 6 7 1\n") + (notesFirst ? notes : "") + "B 1 2 5 2 4\n" +
                                 (notesFirst ? "" : notes));
        ResetGlobals();
        ASSERT_NO_THROW(kread()) << ReadHere("boogie");
        ASSERT_EQ(NoBRecords, 0);  // the last record's index: the first is 0
        EXPECT_EQ(BRecords[0].ilast, 5);
        EXPECT_EQ(BRecords[0].jlast, 4);
    }
}

}  // namespace
