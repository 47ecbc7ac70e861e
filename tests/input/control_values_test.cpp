// A data set's handler takes the numbers the description read from its
// record, on the pass's stream: a word the description read as a number of
// the kind asked for is not converted again, one it did not read so is
// converted where it stands, and the stream ends where the handler stopped.
// (That the handler's refusal still comes before the record's is held by
// the rows of ControlLines.DamageIsRefusedNamingTheLine.)
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "input/control_reader.h"
#include "state/globals.h"
#include "tests/support/control_text.h"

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

// The handlers of the other letters take the record's numbers too: each row
// gives a record whose numbers differ from the words where they stand, and
// the handler must store the record's.
TEST(ControlValues, LetterHandlersTakeTheNumbersOfTheRecord) {
    struct Row {
        const char* name;
        char letter;
        int number;
        std::function<void(const ControlValues&)> handler;
        const char* text;
        std::vector<ControlValues::Number> numbers;
        std::function<bool()> stored;
    };
    const Row rows[] = {
        {"S", 'S', 1, [](const ControlValues& in) { ReadDataSetS(1, in); }, " 0.002 0.2",
         {{1, 5, false, 0.004}, {7, 3, false, 0.3}}, [] { return Diameter[1] == 0.004 && FallVelocity[1] == 0.3; }},
        {"N", 'N', 0, [](const ControlValues& in) { ReadDataSetN(0, 1, in); }, " 0.6", {{1, 3, false, 0.25}},
         [] { return GrainFractions[0][1] == 0.25; }},
        {"M", 'M', 1, [](const ControlValues& in) { ReadDataSetM(1, in); }, " 3 5.0",
         {{1, 1, true, 2.0}, {3, 3, false, 7.5}},
         [] { return MDataSetValues[1].mvalue[2] == 7.5 && MDataSetValues[1].mvalue[3] == 0.0; }},
        {"I", 'I', 1, [](const ControlValues& in) { ReadDataSetI(1, in); }, " 2.5", {{1, 3, false, 4.5}},
         [] { return IValues[1] == 4.5; }},
        {"L", 'L', 2, [](const ControlValues& in) { ReadDataSetL(2, in); }, " 1 2",
         {{1, 1, false, 8.0}, {3, 1, false, 9.0}}, [] { return LValues[0] == 8.0 && LValues[1] == 9.0; }},
        {"H", 'H', 3, [](const ControlValues& in) { ReadDataSetH(3, in); }, " 1 0.5 1 2",
         {{1, 1, true, 1.0}, {3, 3, false, 0.75}, {7, 1, true, 4.0}, {9, 1, true, 5.0}},
         [] {
             const HRecord& r = HRecords[3];
             return r.hcount == 1 && r.hvalue[0] == 0.75 && r.hint1[0] == 4 && r.hint2[0] == 5;
         }},
        {"P3", 'P', 3, [](const ControlValues& in) { ReadDataSetP(3, in); }, " 1 5 3 0",
         {{3, 1, true, 6.0}, {7, 1, true, 1.0}}, [] { return PlanNumber == 6 && P3Int4 == 1; }},
        {"P15", 'P', 15, [](const ControlValues& in) { ReadDataSetP(15, in); }, " 100", {{1, 3, true, 200.0}},
         [] { return ResultStartIteration == 200; }},
        {"B", 'B', 4, [](const ControlValues& in) { ReadDataSetB(4, in); }, " 3 5 6 8", {{1, 1, true, 4.0}},
         [] { return NoBRecords == 0 && BRecords[0].ifirst == 4 && BRecords[0].ilast == 5; }},
    };
    InProjectDir here;  // the I handler's warning goes to the log
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetGlobals();
        Stream s(row.text);
        CurrentDataSet = DataSetId{row.letter, row.number, 1};
        row.handler(ControlValues(s.get(), row.numbers));
        EXPECT_TRUE(row.stored());
    }
}

// The handlers of G, K, W and Q take the record's numbers too: each row's
// record says other numbers than its text, and the handler must store the
// record's.
TEST(ControlValues, HandlersOfGKWAndQTakeTheNumbersOfTheRecord) {
    struct Row {
        char letter;
        int number;
        int component;  // Q's second number
        const char* text;
        std::vector<ControlValues::Number> numbers;
        std::function<bool()> holds;
    };
    const Row rows[] = {
        {'K', 1, 0, " 100 20", {{1, 3, true, 7.0}, {5, 2, true, 9.0}},
         [] { return iterGlobalMax == 7 && SurfaceUpdateInterval == 9; }},
        {'K', 2, 0, " 0 0", {{3, 1, true, 1.0}}, [] { return K2Int1 == 0 && SurfaceUpdateFlag == 1; }},
        {'K', 3, 0, " 0.5 0.5 0.5 0.5 0.5 0.5", {{1, 3, false, 0.25}, {21, 3, false, 0.75}},
         [] { return RelaxationFactors[1] == 0.25 && RelaxationFactors[2] == 0.5 && RelaxationFactors[6] == 0.75; }},
        {'K', 4, 0, " 3 3", {{3, 1, true, 8.0}}, [] { return SolverSweeps[1] == 3 && SolverSweeps[2] == 8; }},
        {'W', 1, 0, " 30 0.01 5", {{1, 2, false, 40.0}}, [] { return StricklerCoefficient == 40.0; }},
        {'W', 2, 0, " 2 3 5", {{1, 1, true, 1.0}, {3, 1, true, 4.0}},
         [] { return NoW2Values == 1 && W2Values[1] == 4; }},
        {'W', 6, 0, " 3 4", {{3, 1, true, 6.0}}, [] { return FixedPointI[1] == 3 && FixedPointJ[1] == 6; }},
        {'G', 1, 0, " 10 8 6 2", {{1, 2, true, 12.0}, {8, 1, true, 3.0}},
         [] { return NoGridLinesX == 12 && NoGridLinesY == 8 && NoSizes == 3; }},
        {'G', 7, 0, " 1 2 3 4 5 6 7 8 0.5", {{1, 1, true, 9.0}, {17, 3, false, 0.25}},
         [] { return G7Records[1].ivalue[0] == 9 && G7Records[1].ivalue[1] == 2 && G7Records[1].rvalue[0] == 0.25; }},
        {'G', 12, 0, " 3 0.5", {{1, 1, true, 4.0}, {3, 3, false, 0.25}},
         [] { return G12Records[1].group == 4 && G12Records[1].concentration[1] == 0.25; }},
        {'G', 31, 0, " 2 0.5", {{1, 1, true, 3.0}, {3, 3, false, 0.75}}, [] { return InspaceSizeFactor[3] == 0.75; }},
        {'G', 50, 0, " 0 0", {{1, 1, true, 2.0}}, [] { return OpenMPSwitches[0] == 2 && OpenMPSwitches[1] == 0; }},
        {'Q', 2, 0, " 1 0.5", {{1, 1, true, 0.0}, {3, 3, false, 0.25}},
         [] { return NoQDataSets == 1 && QDataSets[0].ivalue[0] == 0 && QDataSets[0].rvalue[0] == 0.25; }},
    };
    InProjectDir here;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(1, row.letter) + " " + std::to_string(row.number));
        StoreDefaultsG();
        StoreDefaultsK();
        StoreDefaultsW();
        StoreDefaultsQ();
        StoreDefaultsF50();
        StoreDefaultsF300();
        Stream s(row.text);
        CurrentDataSet = DataSetId{row.letter, row.number, row.component};
        const ControlValues in(s.get(), row.numbers);
        bool handled = false;
        switch (row.letter) {
            case 'G': handled = ReadDataSetG(row.number, in); break;
            case 'K': handled = ReadDataSetK(row.number, in); break;
            case 'W': handled = ReadDataSetW(row.number, in); break;
            default: handled = ReadDataSetQ(row.number, row.component, in); break;
        }
        EXPECT_TRUE(handled);
        EXPECT_TRUE(row.holds());
    }
}

}  // namespace
