// End-to-end rows for the letter and Q data sets, and the check that the
// grain fractions sum to 1.
#include <string>

#include <gtest/gtest.h>

#include "input/kread.h"
#include "state/globals.h"
#include "tests/support/control_text.h"
#include "tests/support/project_dir.h"

namespace {

// Each row is one EngineCase: a name, the control text, the status the run must end with, the
// lines its log must hold and, in some rows, text the log must not hold. CheckEngineCase checks
// every row the same way.
class LettersEngineTable : public ::testing::TestWithParam<EngineCase> {};

TEST_P(LettersEngineTable, LogAndStatus) { CheckEngineCase(GetParam()); }

// The two fraction rows set the tolerance. 0.5 + 0.4998 = 0.9998 is refused with status -4, while
// 0.5 + 0.49995 = 0.99995 passes without the sum being reported. With 0 sizes the sum is never
// checked, so "Sum of fractions" must not appear.
const EngineCase kLettersEngineCases[] = {
    {"FractionsShortOfOne", "G 1 300 300 11 2\nN 0 1 0.5\nN 0 2 0.4998\nF 2 X\n", -4,
     {"Error, N - data sets : Sum of fractions = 9.998000e-01\n", "Number of N data sets read: 2\n\n"}},
    {"FractionsWithinTolerance", "G 1 300 300 11 2\nN 0 1 0.5\nN 0 2 0.49995\nF 2 X\n", 0,
     {"Number of threads: 1 (F 206)\n"}, {"Sum of fractions"}},
    {"NoSizesSkipsFractionSum", "G 1 300 300 11 0\nF 2 X\n", 0, {"Number of threads: 1 (F 206)\n"},
     {"Sum of fractions"}},
    {"SizesCoarsestFirst", "S 1 0.0005 0.05\nS 2 0.001 0.1\n", kRefused,
     {"Input error for S 2 in control file: The coarsest sediment sizes have to be given first\n"}},
    {"PZero", "P 0\n", -1, {"Error in boogie file: data set P 0 does not exist\n\n"}},
    {"BInvertedRange", "B 1 5 3 2 8\n", kRefused, {"Input error for B in control"}},
    // The B ranges are taken against the grid size of a G 1 that stands after them.
    {"BBeyondFinalGrid", "B 1 25 30 2 5\nG 1 20 20 11 1\n", kRefused, {"Input error for B in control"}},
    {"QComponentNotBelowF50", "F 50 2\nQ 3 0 2 1 0.5\n", kRefused, {"Input error for Q 3 0 in control\n"}},
    {"Q201stRecord", "F 50 1\n" + RepeatLines("Q 1 0 0.5", 201), kRefused, {"Input error for Q 1 0 in control\n"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, LettersEngineTable, ::testing::ValuesIn(kLettersEngineCases), EngineCaseName());

// Drives CheckGrainFractionSum directly. `sizes` goes into NoSizes, `first` and `second` into
// GrainFractions[0][1] and [0][2], and `refused` says whether the check must end the run.
struct SumCase {
    int sizes;
    double first, second;
    bool refused;
};

// The rows show that only indices 1 to NoSizes are summed. With 1 size, 1.0 + 0.0 passes but 0.5 +
// 0.5 is refused, because only the 0.5 counts. With 3 sizes, 0.5 + 0.5 passes with the third
// fraction left as ResetGlobals sets it.
TEST(GrainFractionSum, ToleranceEdges) {
    InProjectDir here;
    const SumCase cases[] = {
        {2, 0.5, 0.49995, false}, {2, 0.5, 0.50005, false}, {2, 0.5, 0.4998, true},
        {2, 0.5, 0.5002, true},   {1, 1.0, 0.0, false},     {1, 0.5, 0.5, true},
        {0, 0.5, 0.2, false},     {3, 0.5, 0.5, false},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sizes << " sizes: " << c.first << " + " << c.second);
        // Reset before every case so that NoSizes and the fractions of the previous case do not
        // carry over.
        ResetGlobals();
        NoSizes = c.sizes;
        GrainFractions[0][1] = c.first;
        GrainFractions[0][2] = c.second;
        ReadOutcome out = CaptureRunEnd(CheckGrainFractionSum);
        EXPECT_EQ(out.ended, c.refused);
        if (c.refused) {
            // A refused sum ends with -4, the same status the engine row FractionsShortOfOne
            // expects.
            EXPECT_EQ(out.status, -4);
        }
    }
}

}  // namespace
