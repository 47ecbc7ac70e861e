// Numbered and partition names of the result files.
#include <gtest/gtest.h>

#include "output/output_names.h"
#include "state/globals.h"
#include "tests/support/control_text.h"
#include "tests/support/grid_engine.h"

namespace {

TEST(OutputNames, EveryNumberTakenWritesOverTheLast) {
    InProjectDir here;
    WriteHere("boogie", "");
    for (const char* name : {"bedres.0000", "bedres.0001", "bedres.0002"}) WriteHere(name, "");
    // Numbers 0000 to 0002 are taken, so the next name is 0003, padded to four digits.
    EXPECT_EQ(NextNumberedName("bedres.", 4, "", 3), "bedres.0003");
    WriteHere("bedres.0003", "");
    // With 0000 to 0003 all present and 3 the highest number allowed, the last name is reused and
    // a warning is written to boogie.
    EXPECT_EQ(NextNumberedName("bedres.", 4, "", 3), "bedres.0003");
    EXPECT_EQ(ReadHere("boogie"), "Warning: every number up to 3 is taken; writing over 'bedres.0003'\n");
}

TEST(OutputNames, PartitionAndNumberingSwitches) {
    ResetGlobals();
    EXPECT_FALSE(NumberedOutputOn());
    EXPECT_EQ(PartitionName("result"), "result");
    ResultStartIteration = 10;
    MpiPart = 4;
    // With ResultStartIteration and MpiPart set, numbered output is on and names gain the
    // partition suffix, here ".mpi4".
    EXPECT_TRUE(NumberedOutputOn());
    EXPECT_EQ(PartitionName("bedres"), "bedres.mpi4");
    // Reset again so the changed globals do not carry into later tests.
    ResetGlobals();
}

}  // namespace
