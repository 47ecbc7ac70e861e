// Files of one record a line: every line is its record, or the file is
// refused with the line; a stop is a stop only at the file's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/record_line.h"
#include "tests/support/control_text.h"
#include "tests/support/grid_engine.h"

namespace {

struct RecordCase {
    const char* name;
    std::string text;
    int records;          // read before the end or the refusal
    const char* refusal;  // in `boogie`; null when the file is read to its end
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RecordLines : public ::testing::TestWithParam<RecordCase> {};

// Records of `i j level`; the sum of the levels tells that every value
// landed in its place.
TEST_P(RecordLines, EachLineIsItsRecord) {
    const RecordCase& c = GetParam();
    InProjectDir here;
    WriteHere("points", c.text);
    InputFile in("points");
    int records = 0;
    double sum = 0.0;
    bool ended = false;
    try {
        for (;;) {
            int i = 0, j = 0;
            double z = 0.0;
            const RecordLine got = ReadRecordLine(in.get(), "points", -6, "i j level", {&i, &j, &z});
            if (got == RecordLine::End) break;
            if (got == RecordLine::NotARecord) {
                ReportStopBeforeRecords(in.get(), "points", -6, 3);
                break;
            }
            ++records;
            sum += i + j + z;
        }
    } catch (const RunExit& e) {
        ended = true;
        EXPECT_EQ(e.status, -6);
    }
    const std::string log = ReadHere("boogie");
    EXPECT_EQ(records, c.records) << log;
    EXPECT_EQ(ended, c.refusal != nullptr) << log;
    if (c.refusal) {
        EXPECT_NE(log.find(c.refusal), std::string::npos) << log;
    } else {
        // Whole records are 1 2 0.5 each.
        EXPECT_DOUBLE_EQ(sum, 3.5 * records);
    }
}

const RecordCase kRecordCases[] = {
    {"PlainLines", "1 2 0.5\n1 2 0.5\n", 2, nullptr},
    {"CrLfTabsAndBlankLinesAtTheEnd", "1\t2 0.5\r\n1 2  0.5 \r\n\r\n\n  \n", 2, nullptr},
    {"LastLineWithoutItsEnd", "1 2 0.5\n1 2 0.5", 2, nullptr},
    {"EmptyFile", "", 0, nullptr},
    {"CommaInADecimal", "1 2 0.5\n1 2 0,5\n1 2 0.5\n", 1,
     "Error reading the 'points' file at line 2: '0,5' is not wholly a number of its kind\n"},
    {"NanInTheIColumn", "1 2 0.5\nnan 2 0.5\n", 1,
     "Error reading the 'points' file at line 2: a value is not a finite number\n"},
    {"LettersAfterANumber", "1 2 9.4x\n", 0,
     "Error reading the 'points' file at line 1: '9.4x' is not wholly a number of its kind\n"},
    {"NulInsideANumber", std::string("1 2 10.2\0" "5\n", 11), 0,
     "Error reading the 'points' file at line 1: '10.2\\x005' is not wholly a number of its kind\n"},
    {"WordThatIsNoNumberAfterTheFirst", "1 2 0.5\n1 abc 0.5\n", 1,
     "Error reading the 'points' file at line 2: 'abc' is not a number\n"},
    // Read as a stream of numbers, the cut line would take 1 2 of the next
    // line for its own.
    {"LineCutShortBeforeMoreLines", "1 2 0.5\n1 2\n1 2 0.5\n", 1,
     "Error reading the 'points' file at line 2: the line holds 2 values, and each line gives 3 (i j level)\n"},
    {"FileCutInsideItsLastLine", "1 2 0.5\n1 2", 1,
     "Error reading the 'points' file at line 2: the line holds 2 values, and each line gives 3 (i j level)\n"},
    {"ValueTooMany", "1 2 0.5 7\n", 0,
     "Error reading the 'points' file at line 1: the line holds 4 values, and each line gives 3 (i j level)\n"},
    // A line of text: named, and refused when records follow it.
    {"TextAtTheEnd", "1 2 0.5\nend of points\n", 1, nullptr},
    {"TextBeforeMoreRecords", "1 2 0.5\n\xEF\xBB\xBFnotes\n1 2 0.5\n", 1,
     "Error reading the 'points' file at line 2: it cannot be read there, and the lines after it hold more "
     "points, which would be left out\n"},
};

INSTANTIATE_TEST_SUITE_P(Rows, RecordLines, ::testing::ValuesIn(kRecordCases),
                         [](const ::testing::TestParamInfo<RecordCase>& i) { return i.param.name; });

}  // namespace
