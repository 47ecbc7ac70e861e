// The reader of described files: a record is read whole or the file is
// refused naming the line and the field; notes stand only where the
// description lets them; the end is the described one.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/described_file.h"
#include "base/fatal.h"
#include "tests/support/control_text.h"
#include "tests/support/grid_engine.h"

namespace {

// A small file of P points (`P i x y`, i from 1 to 5, x and y in m) with
// notes, ended by Z; and one of lines of values known by their place.
FileDescription Points(bool notes) {
    FileDescription d = Description(
        "points", -6,
        {Record('P', "P line", {IntField("i", 1, 5), RealField("x", "m", -1e9, 1e9), RealField("y", "m", -1e9, 1e9)})});
    d.notes = notes;
    d.endLetter = 'Z';
    return d;
}

FileDescription Profile() {
    FileDescription d = Description("points", -6,
                                    {Record(0, "level line",
                                            {IntField("k", 1, 50), RealField("U", "m/s", -100, 100),
                                             RealField("eps", "m2/s3", 0, 1e10, true)})});
    d.mostRecords = 3;
    return d;
}

struct Case {
    const char* name;
    bool profile;
    std::string text;
    int records;          // read before the end or the refusal
    double sum;           // of every value read, when the file is read to its end
    const char* refusal;  // in `boogie`; null when the file reads to its end
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DescribedFiles : public ::testing::TestWithParam<Case> {};

TEST_P(DescribedFiles, ReadWholeOrRefusedWithTheLine) {
    const Case& c = GetParam();
    InProjectDir here;
    WriteHere("points", c.text);
    const FileDescription d = c.profile ? Profile() : Points(true);
    InputFile in("points");
    std::vector<FileRecord> got;
    bool refused = false;
    try {
        DescribedReader reader(d, in.get());
        FileRecord r;
        while (reader.next(r)) got.push_back(r);
    } catch (const RunExit& e) {
        refused = true;
        EXPECT_EQ(e.status, -6);
    }
    const std::string log = ReadHere("boogie");
    EXPECT_EQ(refused, c.refusal != nullptr) << log;
    if (c.refusal) {
        EXPECT_NE(log.find(c.refusal), std::string::npos) << log;
        return;
    }
    EXPECT_EQ(static_cast<int>(got.size()), c.records) << log;
    double sum = 0.0;
    for (const FileRecord& r : got) {
        for (double v : r.values) sum += v;
    }
    EXPECT_DOUBLE_EQ(sum, c.sum) << log;
}

const Case kCases[] = {
    {"Plain", false, "P 1 2 3\nP 2 1 1\nZ\n", 2, 10, nullptr},
    {"NotesBetweenAndAfter", false, "points of the survey\nP 1 2 3 left bank\n\nP 2 1 1\nZ\nanything\n", 2, 10, nullptr},
    {"ByteOrderMarkAndCrLf", false, "\xEF\xBB\xBFP 1 2 3\r\nP 2 1 1\r\n", 2, 10, nullptr},
    {"LetterAgainstItsValue", false, "P1 2 3 P2 1 1\n", 2, 10, nullptr},
    {"UmlautInANote", false, "Sohle gem\xC3\xA4ss Aufnahme\nP 1 2 3\n", 1, 6, nullptr},
    {"LetterThenAWord", false, "P 1 2 3\nP x 1.1 2\n", 0, 0, "at line 2: the P line's i (value 1) must be a whole number"},
    {"LetterAlone", false, "P 1 2 3\nP\n", 0, 0, "at line 2: the P line holds too few values: its line ends before its i"},
    {"CutInsideTheLastLine", false, "P 1 2 3\nP 2 1.", 0, 0, "at line 2: the P line holds too few values"},
    {"ValueTooMany", false, "P 1 2 3 4\n", 0, 0, "at line 1: the P line holds a value too many: '4'"},
    {"DecimalComma", false, "P 1 2,5 3\n", 0, 0, "at line 1: the P line's x (value 2) must be a number"},
    {"IndexOutOfRange", false, "P 6 2 3\n", 0, 0, "at line 1: the P line's i (value 1) must be a whole number from 1 to 5; it is 6"},
    {"HugeValue", false, "P 1 1e300 3\n", 0, 0, "the P line's x (value 2) must be a number from -1000000000 to 1000000000 (m); it is 1e300"},
    {"NotFinite", false, "P 1 nan 3\n", 0, 0, "at line 1: the P line's x (value 2) must be a number"},
    {"ByteFF", false, "P 1 2 3\n\xFFP 2 1 1\n", 0, 0, "at line 2: byte 1 of the line (\\xFF) is not text"},
    {"Nul", false, std::string("P 1 2 3\nP 2 1\0 1\n", 17), 0, 0, "at line 2: it holds the control byte \\x00"},
    {"NumberOutsideARecord", false, "P 1 2 3\n7 1 1\n", 0, 0, "at line 2: '7' stands where no record does"},
    {"Empty", false, "", 0, 0, "it holds no record (P line)"},
    {"OnlyNotes", false, "no points here\n", 0, 0, "it holds no record (P line)"},
    {"Profile", true, "1 0.5 0.01\n2 0.6 0.02\n", 2, 4.13, nullptr},
    {"ProfileCutLine", true, "1 0.5 0.01\n2 0.6\n3 0.7 0.1\n", 0, 0, "at line 2: the level line holds too few values"},
    {"ProfileWord", true, "1 0.5 0.01\nend\n", 0, 0, "at line 2: 'end' is no record of this file"},
    {"ProfileZero", true, "1 0.5 0\n", 0, 0, "the level line's eps (value 3) must be a number above 0 and up to 1e+10 (m2/s3); it is 0"},
    {"ProfilePastItsCount", true, "1 0 1\n2 0 1\n3 0 1\n4 0 1\n", 3, 9, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, DescribedFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(DescribedFilesEnd, LinesPastTheCountAreNamed) {
    InProjectDir here;
    WriteHere("points", "1 0 1\n2 0 1\n3 0 1\n\n4 0 1\n");
    InputFile in("points");
    const std::vector<FileRecord> got = ReadDescribedFile(Profile(), in.get());
    EXPECT_EQ(got.size(), 3u);
    EXPECT_NE(ReadHere("boogie").find("Warning: 'points' has more than the 3 lines that are read; line 5 and those after it are not read\n"), std::string::npos);
}

TEST(DescribedFilesEnd, TextAfterTheEndLetterIsNamed) {
    InProjectDir here;
    WriteHere("points", "P 1 2 3\nZ\nP 2 1 1\n");
    InputFile in("points");
    EXPECT_EQ(ReadDescribedFile(Points(true), in.get()).size(), 1u);
    EXPECT_NE(ReadHere("boogie").find("ends at its Z on line 2: what follows it is not read"), std::string::npos);
}

// A head line of counts is read once, by its place as the first line; the
// lines after it are the records by place, and a head record is written
// and read in the same fields.
TEST(DescribedFilesHead, TheFirstLineIsTheHeadTheOthersTheRecords) {
    RecordSpec head = Record(0, "head line", {IntField("count", 2, 2)});
    head.head = true;
    FileDescription d =
        Description("points", -6, {head, Record(0, "value line", {RealField("x", "m", 0, 1), RealField("y", "m", 0, 1)})});
    InProjectDir here;
    WriteHere("points", "2\n0.5 0.25\n1 0\n");
    InputFile in("points");
    const std::vector<FileRecord> got = ReadDescribedFile(d, in.get());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].spec->name, "head line");
    EXPECT_EQ(got[0].integer(0), 2);
    EXPECT_EQ(got[2].spec->name, "value line");
    EXPECT_DOUBLE_EQ(got[2].values[0], 1.0);
    WriteHere("points", "2\n3\n");
    InputFile again("points");
    DescribedReader reader(d, again.get());
    FileRecord r;
    ASSERT_TRUE(reader.next(r));
    const EngineCall call = CallEngine([&] {
        reader.next(r);
        return 0;
    });
    EXPECT_TRUE(call.ended);
    EXPECT_NE(call.log.find("Error reading the 'points' file at line 2"), std::string::npos) << call.log;
}

// Records by place in an order the file's own counts give: a head line of
// two counts, then so many A lines (one value) and so many B lines (two).
// The records come in that order, a line past them is refused, a file
// that ends before them is cut, and one of a kind that may be cut is not.
TEST(DescribedFilesOrder, TheCountsOfTheHeadGiveTheRecords) {
    RecordSpec head = Record(0, "head line", {IntField("a", 0, 9), IntField("b", 0, 9)});
    RecordSpec b = Record(0, "B line", {RealField("x", "m", 0, 1), RealField("y", "m", 0, 1)});
    FileDescription d = Description("points", -6, {head, Record(0, "A line", {IntField("k", 0, 9)}), b});
    // Read 0 gives the head; then as many A lines as the head's first
    // count, then as many B lines as its second.
    struct Counts {
        long a = 0, b = 0;
    };
    auto counts = std::make_shared<Counts>();
    d.order = [counts](const FileDescription& f, long read, const FileRecord& last) -> const RecordSpec* {
        if (read == 0) return &f.records[0];
        if (last.spec == &f.records[0]) *counts = {last.integer(0), last.integer(1)};
        if (counts->a > 0) return --counts->a, &f.records[1];
        if (counts->b > 0) return --counts->b, &f.records[2];
        return nullptr;
    };
    InProjectDir here;
    const struct {
        const char* text;
        const char* refusal;  // null: read to its end
        size_t records;
    } cases[] = {
        {"2 1\n7\n8\n0.5 0.25\n", nullptr, 4},
        {"0 0\n", nullptr, 1},
        {"1 1\n7\n0.5 0.25\n0.5 0.25\n", "at line 4: '0.5' follows the file's last record", 3},
        {"1 1\n7 8\n0.5 0.25\n", "at line 2: the A line holds a value too many", 1},
        {"2 1\n7\n0.5 0.25\n", "at line 3: the A line's k (value 1) must be a whole number", 2},
        {"1 2\n7\n0.5 0.25\n", "at line 3: the file ends where its B line is due: it is cut short", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteHere("points", c.text);
        InputFile in("points");
        std::vector<FileRecord> got;
        const EngineCall call = CallEngine([&] {
            got = ReadDescribedFile(d, in.get());
            return 0;
        });
        if (c.refusal == nullptr) {
            ASSERT_FALSE(call.ended) << call.log;
            ASSERT_EQ(got.size(), c.records);
            if (c.records == 4) {
                EXPECT_EQ(got[1].spec->name, "A line");
                EXPECT_EQ(got[2].integer(0), 8);
                EXPECT_EQ(got[3].spec->name, "B line");
            }
        } else {
            EXPECT_TRUE(call.ended);
            EXPECT_NE(call.log.find(c.refusal), std::string::npos) << call.log;
        }
    }
    // A kind that may be cut: the file may end where it is due.
    d.records[2].mayBeCut = true;
    WriteHere("points", "1 2\n7\n0.5 0.25\n");
    InputFile in("points");
    const std::vector<FileRecord> got = ReadDescribedFile(d, in.get());
    EXPECT_EQ(got.size(), 3u);
}

// A field of its own status ends the run with it, whether missing, damaged
// or out of range; a rule of the file's reader names the value's own line,
// with the status it gives.
TEST(DescribedFilesStatus, AFieldAndARuleEndWithTheirOwn) {
    FileDescription d = Description("points", -6,
                                    {Record('P', "P line",
                                            {IntField("i", 1, 5), RealField("x", "m", 0, 1), RealField("y", "m", 0, 1)},
                                            true)});
    d.records[0].fields[1].status = -3;
    const struct {
        const char* text;
        int status;
        const char* line;
    } rows[] = {
        {"P 1 0.5x 0.5\n", -3, "at line 1: the P line's x (value 2)"},
        {"P 1 2 0.5\n", -3, "at line 1: the P line's x (value 2)"},
        {"P 1", -3, "at line 1: the P line holds too few values"},
        {"P 1 0.5 2\n", -6, "at line 1: the P line's y (value 3)"},
        {"P 9 0.5 0.5\n", -6, "at line 1: the P line's i (value 1)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        InProjectDir here;
        WriteHere("points", row.text);
        InputFile in("points");
        int status = 0;
        try {
            ReadDescribedFile(d, in.get());
        } catch (const RunExit& e) {
            status = e.status;
        }
        EXPECT_EQ(status, row.status);
        EXPECT_NE(ReadHere("boogie").find(row.line), std::string::npos) << ReadHere("boogie");
    }
    InProjectDir here;
    WriteHere("points", "P 1\n0.5\n0.75\n");
    InputFile in("points");
    DescribedReader reader(d, in.get());
    FileRecord r;
    ASSERT_TRUE(reader.next(r));
    int status = 0;
    try {
        reader.refuseValue(r, 2, "above x", -11);
    } catch (const RunExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, -11);
    EXPECT_NE(ReadHere("boogie").find("at line 3: the P line's y (value 3) is 0.75: above x"), std::string::npos)
        << ReadHere("boogie");
}

// A file whose refusals are its own: the hook hears of each with the record
// and the field being read, control bytes and endless lines included.
struct Heard {
    char key;
    std::string field;
    long line;
};

Heard Refusal(const std::string& text) {
    InProjectDir here;
    WriteHere("points", text);
    FileDescription d = Points(true);
    d.refuse = [](const RecordSpec* r, const FieldSpec* f, long line, const std::string&) {
        throw Heard{r ? r->key : '-', f ? f->name : "-", line};
    };
    InputFile in("points");
    try {
        ReadDescribedFile(d, in.get());
    } catch (const Heard& h) {
        return h;
    }
    return Heard{'0', "", 0};
}

TEST(DescribedFilesOwnRefusal, HearsTheRecordFieldAndLine) {
    const Heard value = Refusal("P 1 2 3\nP 2 x 1\n");
    EXPECT_EQ(value.key, 'P');
    EXPECT_EQ(value.field, "x");
    EXPECT_EQ(value.line, 2);
    const Heard tooMany = Refusal("P 1 2 3 4\n");
    EXPECT_EQ(tooMany.key, 'P');
    EXPECT_EQ(tooMany.field, "-");
    const Heard control = Refusal(std::string("P 1 2 3\n\x01\n"));
    EXPECT_EQ(control.key, '-');
    EXPECT_EQ(control.line, 2);
}

// Where a byte 0xFF ends the data (as writers of C's end-of-file value left
// it), only blanks may follow it.
TEST(DescribedFilesEnd, ByteFFEndsTheDataBeforeBlanksOnly) {
    InProjectDir here;
    FileDescription d = Points(true);
    d.byteFFEnds = true;
    WriteHere("points", "P 1 2 3\nP 2 1 1\xFF\n \n\n");
    {
        InputFile in("points");
        EXPECT_EQ(ReadDescribedFile(d, in.get()).size(), 2u);
    }
    WriteHere("points", "P 1 2 3\n\xFF\nP 2 1 1\n");
    InputFile in("points");
    EXPECT_THROW(ReadDescribedFile(d, in.get()), RunExit);
    EXPECT_NE(ReadHere("boogie").find("at line 2: byte 1 of the line (\\xFF) ends the data, and more than blanks "
                                      "follow it"),
              std::string::npos);
}

// An item named by a record's letter: inside a line a word field holds it,
// at a line's start the letter opens the next record.
TEST(DescribedFilesWords, WordFieldHoldsARecordLetterInsideALine) {
    InProjectDir here;
    const FileDescription d =
        Description("items", -6, {Record('P', "P line", {IntField("i", 1, 5), WordField("item")}, true)});
    WriteHere("items", "P 1 P\nP 2 P\n");
    InputFile in("items");
    const std::vector<FileRecord> got = ReadDescribedFile(d, in.get());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].words[1], "P");
    EXPECT_EQ(got[1].words[1], "P");
    WriteHere("items", "P 1\nP 2 x\n");
    InputFile cut("items");
    EXPECT_THROW(ReadDescribedFile(d, cut.get()), RunExit);
    EXPECT_NE(ReadHere("boogie").find("at line 1: the P line holds too few values: the next record, on line 2"),
              std::string::npos);
}

TEST(DescribedFilesText, InvalidSequencesAreNoText) {
    size_t bad = 0;
    EXPECT_TRUE(IsText("gem\xC3\xA4ss \xE2\x82\xAC", &bad));
    EXPECT_FALSE(IsText("a\xC3", &bad));
    EXPECT_EQ(bad, 1u);
    EXPECT_FALSE(IsText("\xC0\x80", &bad));      // an overlong NUL
    EXPECT_FALSE(IsText("\xED\xA0\x80", &bad));  // a surrogate
}

// A field in a dictionary of its own form: a head of any text up to the
// line that says where the values start, a count, then a bracketed list
// (brackets against their values or not) or one value after a word; the
// list's ')' or the end of the file ends the values, and what follows is
// read as text only. The writer writes a list's word and closing bracket.
FileDescription BracketedField() {
    RecordSpec head = Record(0, "list head", {IntField("count", 3, 3)});
    head.head = true;
    FieldSpec value = RealField("v", "", 0, 1);
    value.format = " %g";
    FieldSpec each = value;
    each.repeat = [](const FileRecord&) { return 3; };
    RecordSpec list = Record(0, "value list", {each}, true);
    list.keyWord = "(";
    list.closes = ')';
    RecordSpec one = Record(0, "uniform value", {value}, true);
    one.keyWord = "uniform";
    one.closes = ';';
    FileDescription d = Description("field", -6, {head, list, one});
    d.ownWords = "();";
    d.dataStart = [](std::string_view line) {
        const size_t at = line.find("values:");
        return at == std::string_view::npos ? at : at + 7;
    };
    d.needsRecord = false;
    return d;
}

TEST(DescribedFilesLists, ABracketedListAfterAHeadOfItsOwnForm) {
    const struct {
        const char* name;
        std::string text;
        const char* values;   // the values read, or null when refused
        const char* refusal;
    } rows[] = {
        {"list on lines", "{ head 1 2 3 }\nvalues:\n3\n(\n0.5\n1\n0\n)\n;\n{ 7 x ( }\n", "3 0.5 1 0", nullptr},
        {"list on its line", "values: 3(0.5 1 0);\n", "3 0.5 1 0", nullptr},
        {"bracket on the last value's line", "values:\n3\n(\n0.5\n1\n0)\n", "3 0.5 1 0", nullptr},
        {"no closing bracket", "values: 3(0.5 1 0\n", "3 0.5 1 0", nullptr},
        {"uniform", "head\nvalues: uniform 0.25;\nrest (1 2\n", "0.25", nullptr},
        {"only a head", "head 1 2\n", "", nullptr},
        {"head of another count", "values: 4(0.5 1 0 0);\n", nullptr,
         "at line 1: the list head's count (value 1) must be a whole number from 3 to 3; it is 4"},
        {"a word for the head", "values: x(0.5 1 0);\n", nullptr,
         "at line 1: the list head's count (value 1) must be a whole number from 3 to 3; it is 'x'"},
        {"list closed early", "values: 3(0.5 1);\n", nullptr,
         "at line 1: the value list closes after 2 values, where its v (value 3) is due"},
        {"value too many", "values:\n3 (0.5 1 0\n1)\n", nullptr,
         "at line 3: the value list ends after its 3 values, where ')' is due, not '1'"},
        {"uniform of two values", "values: uniform 0.5 1;\n", nullptr,
         "at line 1: the uniform value ends after its value, where ';' is due, not '1'"},
        {"no bracket", "values: 3\n0.5 1 0\n", nullptr, "at line 2: '0.5' stands where no record does (a record starts with (, uniform)"},
        {"byte of no text after the list", "values: 3(0.5 1 0);\n\xFF\n", nullptr, "at line 2: byte 1 of the line (\\xFF) is not text"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InProjectDir here;
        WriteHere("field", row.text);
        const FileDescription d = BracketedField();
        InputFile in("field");
        std::string values;
        const EngineCall call = CallEngine([&] {
            for (const FileRecord& r : ReadDescribedFile(d, in.get())) {
                for (double v : r.values) {
                    char text[32];
                    std::snprintf(text, sizeof text, "%g", v);
                    if (!values.empty()) values += ' ';
                    values += text;
                }
            }
            return 0;
        });
        if (row.refusal == nullptr) {
            ASSERT_FALSE(call.ended) << call.log;
            EXPECT_EQ(values, row.values);
        } else {
            ASSERT_TRUE(call.ended) << values;
            EXPECT_EQ(call.status, -6);
            EXPECT_NE(call.log.find(row.refusal), std::string::npos) << call.log;
        }
    }
    // Written through the description, read back to the same values.
    InProjectDir here;
    const FileDescription d = BracketedField();
    FILE* fp = std::fopen("field", "w");
    ASSERT_NE(fp, nullptr);
    std::fputs("values:\n", fp);
    EXPECT_TRUE(WriteDescribedRecord(fp, d.records[0], {3}));
    EXPECT_TRUE(WriteDescribedRecord(fp, d.records[1], {0.5, 1, 0}));
    std::fclose(fp);
    EXPECT_EQ(ReadHere("field"), "values:\n3\n( 0.5 1 0)\n");
    InputFile in("field");
    const std::vector<FileRecord> got = ReadDescribedFile(d, in.get());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].values, (std::vector<double>{0.5, 1, 0}));
}

// Free text between records that may take fewer values than they list (a
// data set's values left off keep their defaults): a letter is a record
// only before a number, numbers in notes are text, and a record's values end
// at its line, at a word, or where numbers no longer follow on the next line.
TEST(DescribedFilesFreeText, OptionalValuesAndNotesWithNumbers) {
    RecordSpec s = Record('S', "S set", {IntField("item", -100, 100), RealField("v", "", -10, 10), RealField("v", "", -10, 10),
                                         RealField("v", "", -10, 10)},
                          true);
    s.leastValues = 1;
    s.numberFollows = true;
    FileDescription d = Description("sets", -4, {s});
    d.notes = true;
    d.numbersInNotes = true;
    d.needsRecord = false;
    struct Row {
        const char* name;
        std::string text;
        std::vector<size_t> counts;  // values per record read
        const char* refusal;         // in `boogie`, or null
    };
    const Row rows[] = {
        {"LeftOff", "S 1 2\nS 2\n", {2, 1}, nullptr},
        {"EndsAtAWord", "S 1 2 the slope 3\n", {2}, nullptr},
        {"GoesOnOverTheNextLine", "S 1 2\n3 4\nnote 5\n", {4}, nullptr},
        {"LetterBeforeAWordIsText", "see the S sets\nS 3 1\n", {2}, nullptr},
        {"LetterAtItsLineEndIsText", "about S\n", {}, nullptr},
        {"NumbersInANote", "1. the sets\n2 of them\nS 1 1\n", {2}, nullptr},
        {"DamagedValue", "S 1 2 1,5\n", {}, "at line 1: the S set's v (value 3) must be a number"},
        {"DamagedItem", "S 1e300 2\n", {}, "at line 1: the S set's item (value 1) must be a whole number"},
        {"OutOfRange", "S 1 2\n 3 99\n", {}, "at line 2: the S set's v (value 4) must be a number from -10 to 10"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InProjectDir here;
        WriteHere("sets", row.text);
        InputFile in("sets");
        std::vector<size_t> counts;
        bool refused = false;
        try {
            for (const FileRecord& r : ReadDescribedFile(d, in.get())) counts.push_back(r.values.size());
        } catch (const RunExit& e) {
            refused = true;
            EXPECT_EQ(e.status, -4);
        }
        const std::string log = ReadHere("boogie");
        EXPECT_EQ(refused, row.refusal != nullptr) << log;
        if (row.refusal) {
            EXPECT_NE(log.find(row.refusal), std::string::npos) << log;
        } else {
            EXPECT_EQ(counts, row.counts) << log;
        }
    }
}

// A file of free head lines its own reader reads, a keyed count line, then
// records by place in turn (two node lines, then the column lines, whose
// values run to their line's end), with notes on lines of their own.
FileDescription InTurn() {
    RecordSpec node = Record(0, "node line", {IntField("i", 0, 9), RealField("z", "m", -10, 10)});
    node.inTurn = [] { return 2L; };
    FieldSpec value = RealField("value", "", 0, 1);
    value.toLineEnd = true;
    RecordSpec column = Record(0, "column line", {IntField("b", 1, 9), value});
    FileDescription d = Description("points", -6, {Record('K', "K line", {IntField("n", 0, 9)}), node, column});
    d.headLines = 1;
    d.notes = true;
    d.ownLines = true;
    return d;
}

TEST(DescribedFilesInTurn, HeadLinesKindsInTurnAndValuesToTheLineEnd) {
    const struct {
        const char* name;
        std::string text;
        const char* kinds;    // the records read, by their first letters
        size_t lastValues;    // values of the last record
        const char* refusal;  // null: read to the end
    } rows[] = {
        {"whole", "Title \xE9t\xE9 1 2\nK 3\nheader words\n1 0.5\n2 -1\n1 0.25 0.5\n2\n", "Knncc", 1, nullptr},
        {"a column of three values", "t\nK 3\n1 0\n2 0\n1 0.25 0.5 1\n", "Knnc", 4, nullptr},
        {"a node line too few", "t\nK 3\n1 0\n2\n", "", 0, "at line 4: the node line holds too few values"},
        {"a value past its range to the line's end", "t\nK 3\n1 0\n2 0\n1 0.5 2\n", "", 0,
         "at line 5: the column line's value (value 3) must be a number from 0 to 1; it is 2"},
        {"a note after the values", "t\nK 3 three\n1 0\n", "", 0,
         "at line 2: 'three' follows the values of the K line, which end there"},
        {"a record after another on its line", "t\nK 3 K 4\n", "", 0, "at line 2: 'K' follows the values of the K line"},
        {"no head line read as a record", "K 3\nK 4\n", "K", 1, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InProjectDir here;
        WriteHere("points", row.text);
        const FileDescription d = InTurn();
        InputFile in("points");
        std::string kinds;
        size_t last = 0;
        const EngineCall call = CallEngine([&] {
            DescribedReader reader(d, in.get());
            FileRecord r;
            while (reader.next(r)) {
                kinds += r.spec->name[0];
                last = r.values.size();
            }
            return 0;
        });
        EXPECT_EQ(call.ended, row.refusal != nullptr) << call.log;
        if (row.refusal) {
            EXPECT_NE(call.log.find(row.refusal), std::string::npos) << call.log;
            continue;
        }
        EXPECT_EQ(kinds, row.kinds);
        EXPECT_EQ(last, row.lastValues);
    }
    // The writer writes a field to the line's end as many times as values are given.
    InProjectDir here;
    FILE* fp = std::fopen("points", "w");
    ASSERT_NE(fp, nullptr);
    const FileDescription d = InTurn();
    EXPECT_TRUE(WriteDescribedRecord(fp, d.records[2], {3, 0.25, 0.5, 1}));
    std::fclose(fp);
    EXPECT_EQ(ReadHere("points"), "3 0.25 0.5 1\n");
}
}  // namespace
