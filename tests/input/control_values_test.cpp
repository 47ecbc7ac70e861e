// A data set's handler takes the numbers the description read from its
// record, on the pass's stream: a word the description read as a number of
// the kind asked for is not converted again, one it did not read so is
// converted where it stands, and the stream ends where the handler stopped.
// (That the handler's refusal still comes before the record's is held by
// the rows of ControlLines.DamageIsRefusedNamingTheLine.)
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "input/control_reader.h"

namespace {

class Stream {
public:
    explicit Stream(std::string text) : text_(std::move(text)), fp_(fmemopen(text_.data(), text_.size(), "r")) {}
    ~Stream() { std::fclose(fp_); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    FILE* get() const { return fp_; }

private:
    std::string text_;
    FILE* fp_;
};

// The description's number stands for its word: the record says 7 where the
// text says 12, and the handler gets 7. Where the record holds another kind
// or another extent, the word is converted as it stands.
TEST(ControlValues, HandlersTakeTheNumbersOfTheRecord) {
    struct Row {
        const char* name;
        std::vector<ControlValues::Number> numbers;
        int wantInt;
        double wantReal;
    };
    // " 12 3.5 K": the int word at 1 (2 bytes), the real at 4 (3 bytes).
    const Row rows[] = {
        {"BothFromTheRecord", {{1, 2, true, 7.0}, {4, 3, false, 0.25}}, 7, 0.25},
        {"OtherKindIsConvertedHere", {{1, 2, false, 7.0}, {4, 3, true, 3.0}}, 12, 3.5},
        {"OtherExtentIsConvertedHere", {{1, 1, true, 7.0}, {4, 2, false, 0.25}}, 12, 3.5},
        {"NoRecord", {}, 12, 3.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Stream s(" 12 3.5 K 1 5");
        CurrentDataSet = DataSetId{'F', 24, 0};
        const ControlValues in(s.get(), row.numbers);
        int i = 0;
        double r = 0.0;
        ASSERT_EQ(ScanValues(in, {&i, &r}), 2);
        EXPECT_EQ(i, row.wantInt);
        EXPECT_EQ(r, row.wantReal);
        // The pass goes on where the handler stopped, before the next data set.
        EXPECT_EQ(std::ftell(s.get()), 7);
    }
}

}  // namespace
