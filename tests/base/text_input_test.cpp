// Inputs are read only from regular files: a pipe, a device or a directory
// of an input's name is named, never opened so that it could block or
// stream.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "base/text_input.h"
#include "tests/support/control_text.h"
#include "tests/support/grid_engine.h"

namespace {

namespace fs = std::filesystem;

struct InputCase {
    std::string name;
    std::function<void()> make;  // puts something named "input" here
    const char* kind;            // what OpenRegularInput says it is; null for a file or nothing
    bool opened;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class RegularInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(RegularInput, OpensOnlyARegularFileAndNamesAnythingElse) {
    const InputCase& c = GetParam();
    InProjectDir here;
    c.make();
    const char* kind = "unset";
    FILE* fp = OpenRegularInput("input", "r", &kind);
    EXPECT_EQ(fp != nullptr, c.opened);
    if (c.kind) {
        ASSERT_NE(kind, nullptr);
        EXPECT_STREQ(kind, c.kind);
    } else {
        EXPECT_EQ(kind, nullptr);
    }
    if (fp) {
        char text[8] = {};
        EXPECT_NE(std::fgets(text, sizeof text, fp), nullptr);
        EXPECT_STREQ(text, "E 1 2 3");
        std::fclose(fp);
    }
}

const InputCase kInputCases[] = {
    {"RegularFile", [] { WriteHere("input", "E 1 2 3\n"); }, nullptr, true},
    {"LinkToARegularFile", [] { WriteHere("data", "E 1 2 3\n"); fs::create_symlink("data", "input"); }, nullptr, true},
    {"Missing", [] {}, nullptr, false},
    {"Directory", [] { fs::create_directory("input"); }, "a directory", false},
    {"NamedPipeNobodyWrites", [] { ASSERT_EQ(mkfifo("input", 0644), 0); }, "a named pipe", false},
    {"EndlessDevice", [] { fs::create_symlink("/dev/zero", "input"); }, "a device", false},
    // There, but not to be read: no missing file either.
    {"LinkInALoop", [] { fs::create_symlink("input", "input"); }, "a symbolic link in a loop", false},
    {"LinksInALoop", [] { fs::create_symlink("other", "input"); fs::create_symlink("input", "other"); },
     "a symbolic link in a loop", false},
};

INSTANTIATE_TEST_SUITE_P(Rows, RegularInput, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<InputCase>& i) { return i.param.name; });

// Every other reader refuses such an input, naming it, with the status of
// an input that is not a file; a missing one is left to the reader.
TEST(RegularInput, InputFileRefusesAPipeWithItsStatusAndLine) {
    InProjectDir here;
    ASSERT_EQ(mkfifo("timei", 0644), 0);
    try {
        InputFile in("timei");
        ADD_FAILURE() << "a named pipe was opened";
    } catch (const RunExit& e) {
        EXPECT_EQ(e.status, kInputNotAFileStatus);
    }
    EXPECT_EQ(ReadHere("boogie"), "Error: 'timei' is a named pipe, not a file\n");
    const InputFile missing("koomin");
    EXPECT_FALSE(missing);
}

// A file there that the run cannot read is refused with the reason, not
// taken for a missing one (as root every file may be read: that row needs
// another user).
TEST(RegularInput, InputFileRefusesAFileItCannotReadWithTheReason) {
    const struct {
        const char* reason;
        std::function<void()> make;
        bool asRoot;
    } rows[] = {
        {"a file this run may not read (permission denied)",
         [] {
             WriteHere("timei", "I 0 1 1 1 1\n");
             ASSERT_EQ(::chmod("timei", 0), 0);
         },
         false},
        {"a symbolic link in a loop", [] { fs::create_symlink("timei", "timei"); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reason);
        if (!row.asRoot && ::geteuid() == 0) continue;
        InProjectDir here;
        row.make();
        try {
            InputFile in("timei");
            ADD_FAILURE() << "taken for a missing file";
        } catch (const RunExit& e) {
            EXPECT_EQ(e.status, kInputNotAFileStatus);
        }
        EXPECT_EQ(ReadHere("boogie"), std::string("Error: 'timei' cannot be read: it is ") + row.reason + "\n");
    }
}

// Words that are wholly one number, as the control, result and bed-state
// readers take them; everything a formatted read would take a start of is
// no number.
TEST(WholeNumbers, TakeTheWholeWordOrNothing) {
    using namespace std::string_literals;
    const struct {
        std::string word;
        bool isInt, isReal;
        double value;
    } rows[] = {
        {"42", true, true, 42},        {"-7", true, true, -7},         {"+3", true, true, 3},
        {"2.5", false, true, 2.5},     {".5", false, true, 0.5},       {"5.", false, true, 5},
        {"-1.5e-3", false, true, -1.5e-3}, {"6.35979200e-04", false, true, 6.359792e-4},
        {"5e2", false, true, 500},     {"6.3e-", false, false, 0},     {"1,5", false, false, 0},
        {"0x10", false, false, 0},     {"nan", false, false, 0},       {"inf", false, false, 0},
        {"1e999", false, false, 0},    {"2147483648", false, true, 2147483648.0},
        {"-1\0.000000"s, false, false, 0}, {"", false, false, 0},      {"-", false, false, 0},
        {"e5", false, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        int i = -99;
        double r = -99.0;
        EXPECT_EQ(WholeInt(row.word, &i), row.isInt);
        EXPECT_EQ(WholeReal(row.word, &r), row.isReal);
        EXPECT_EQ(i, row.isInt ? static_cast<int>(row.value) : -99) << "a refused word leaves the value alone";
        EXPECT_DOUBLE_EQ(r, row.isReal ? row.value : -99.0);
    }
}

// The readers of data files take a number where one is due only when the
// word is wholly one; a word that only starts like one is damage, and the
// stream stays before it so that its line can be named.
TEST(WholeNumbers, ReadNumberWordTellsANumberFromNoneAndFromDamage) {
    const struct {
        const char* text;
        NumberWord real, integer;
        double value;
        long start, end;  // of the word: the stream stands at its end after a number, else at its start
    } rows[] = {
        {"  9.59 E", NumberWord::Number, NumberWord::NotWhole, 9.59, 2, 6},
        {"9,590 1", NumberWord::NotWhole, NumberWord::NotWhole, 0, 0, 5},
        {"\n 0x10\n", NumberWord::NotWhole, NumberWord::NotWhole, 0, 2, 6},
        {"5e2", NumberWord::Number, NumberWord::NotWhole, 500, 0, 3},
        {"NaN", NumberWord::NotWhole, NumberWord::NotWhole, 0, 0, 3},
        {"-inf", NumberWord::NotWhole, NumberWord::NotWhole, 0, 0, 4},
        {"E 1 2", NumberWord::None, NumberWord::None, 0, 0, 1},
        {"   ", NumberWord::None, NumberWord::None, 0, 3, 3},
        {"12\xff", NumberWord::Number, NumberWord::Number, 12, 0, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        for (const bool isInt : {false, true}) {
            const std::string text = row.text;
            FILE* fp = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
            ASSERT_NE(fp, nullptr);
            int i = -99;
            double r = -99.0;
            const NumberWord got = isInt ? ReadNumberWord(fp, &i) : ReadNumberWord(fp, &r);
            EXPECT_EQ(got, isInt ? row.integer : row.real) << (isInt ? "int" : "real");
            if (got == NumberWord::Number) {
                EXPECT_DOUBLE_EQ(isInt ? i : r, row.value);
                EXPECT_EQ(std::ftell(fp), row.end);
            } else {
                EXPECT_EQ(std::ftell(fp), row.start);
                EXPECT_EQ(isInt ? i : r, -99) << "a refused word leaves the value alone";
            }
            std::fclose(fp);
        }
    }
}

// A record with a damaged value refuses its file, naming the line and the
// word; a record cut short is left to its reader.
TEST(WholeNumbers, ReadRecordRefusesADamagedValueWithItsLine) {
    InProjectDir here;
    WriteHere("nodes", "1 2 3.5\n4 5 9,590\n");
    InputFile in("nodes");
    int i = 0, j = 0;
    double x = 0.0;
    EXPECT_EQ(ReadRecord(in.get(), "nodes", -6, {&i, &j, &x}), 3);
    EXPECT_DOUBLE_EQ(x, 3.5);
    try {
        ReadRecord(in.get(), "nodes", -6, {&i, &j, &x});
        ADD_FAILURE() << "9,590 was taken";
    } catch (const RunExit& e) {
        EXPECT_EQ(e.status, -6);
    }
    EXPECT_NE(ReadHere("boogie").find("Error reading the 'nodes' file at line 2: '9,590' is not wholly a number of "
                                      "its kind\n"),
              std::string::npos)
        << ReadHere("boogie");
    WriteHere("short", "1 2\n");
    InputFile cut("short");
    EXPECT_EQ(ReadRecord(cut.get(), "short", -6, {&i, &j, &x}), 2);
    EXPECT_EQ(ReadRecord(cut.get(), "short", -6, {&i, &j, &x}), EOF);
}

TEST(WholeNumbers, SplitWordsStopsAtItsLimit) {
    std::vector<std::string_view> words;
    EXPECT_TRUE(SplitWords(" C 1\t2.5 \r\n", words));
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0], "C");
    EXPECT_EQ(words[2], "2.5");
    EXPECT_FALSE(SplitWords("a b c d", words, 3));
    EXPECT_EQ(words.size(), 3u);
    EXPECT_TRUE(SplitWords("", words));
    EXPECT_TRUE(words.empty());
}

}  // namespace

// The lines of a text input: line ends of either kind, a last line without
// its end, and what no text line holds, each for a table of files.
struct LinesCase {
    std::string name;
    std::string text;
    std::vector<std::string> lines;  // taken before the reading stopped
    std::string fault;               // why it stopped, "" at the end of the file
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

const LinesCase kLinesCases[] = {
    {"LfLines", "1 2\n3 4\n", {"1 2", "3 4"}, ""},
    {"CrLfLines", "1 2\r\n3 4\r\n", {"1 2", "3 4"}, ""},
    {"LastLineWithoutItsEnd", "1 2\n3 4", {"1 2", "3 4"}, ""},
    {"LastLineEndingInCr", "1 2\n3 4\r", {"1 2", "3 4"}, ""},
    {"BlankLinesKept", "\n\n5\n", {"", "", "5"}, ""},
    {"TabsAreText", "1\t2\n", {"1\t2"}, ""},
    {"NulInsideANumber", std::string("1 2\n10.2\0" "50000\n", 15), {"1 2"},
     "it holds the control byte \\x00, byte 5 of the line"},
    {"LoneCrInsideALine", "1 2\n3\r4\n", {"1 2"}, "it holds the control byte \\x0D, byte 2 of the line"},
    {"EscapeByte", "\x1b[0m\n", {}, "it holds the control byte \\x1B, byte 1 of the line"},
    {"DeleteByte", "1\x7f\n", {}, "it holds the control byte \\x7F, byte 2 of the line"},
    {"LineBeyondTheCap", "12\n" + std::string(40, '7') + "\n", {"12"}, "the line is longer than 32 bytes"},
};

class LinesTable : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LinesTable, TakesTextLinesAndStopsAtWhatNoneHolds) {
    const LinesCase& c = GetParam();
    FILE* fp = fmemopen(const_cast<char*>(c.text.data()), c.text.size(), "r");
    ASSERT_NE(fp, nullptr);
    TextLines in(fp, "nodes", 0, 32);
    std::vector<std::string> got;
    std::string line;
    while (in.next(line)) got.push_back(line);
    std::fclose(fp);
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(in.fault(), c.fault);
    if (!c.fault.empty()) {
        EXPECT_EQ(in.line(), static_cast<long>(c.lines.size()) + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LinesTable, ::testing::ValuesIn(kLinesCases),
                         [](const auto& i) { return i.param.name; });

// With a status of its own the reader refuses the file itself, naming the
// line and the byte, and ends the run with that status.
TEST(LinesTable, ARefusingReaderEndsTheRunNamingFileLineAndByte) {
    InProjectDir here;
    WriteHere("wlinit", std::string("2 3 1.5\n2 4 1\0.5\n", 17));
    InputFile file("wlinit");
    TextLines in(file.get(), "wlinit", -6);
    std::string line;
    ASSERT_TRUE(in.next(line));
    try {
        in.next(line);
        ADD_FAILURE() << "a NUL was taken";
    } catch (const RunExit& e) {
        EXPECT_EQ(e.status, -6);
    }
    EXPECT_NE(ReadHere("boogie").find("Error reading the 'wlinit' file at line 2: it holds the control byte \\x00, "
                                      "byte 6 of the line\n"),
              std::string::npos)
        << ReadHere("boogie");
}
