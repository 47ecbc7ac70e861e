// `alpha1` as the case export writes it for the grid-test channel: the bytes
// it always wrote (a golden kept with the tests), read back to the field it
// holds, and damaged by the damage table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/fatal.h"
#include "grid/companion_files.h"
#include "output/output_services.h"
#include "state/globals.h"
#include "state/sediment_data.h"
#include "tests/grid/unstruc_case.h"
#include "tests/support/damage_subjects.h"

namespace {

void ChannelGrid() { ReadChannelGridWith(""); }

// The fraction of every cell as the reader stored it.
std::string Fractions() {
    ReadAlpha1File();
    std::string digest;
    char value[48];
    for (int c = 1; c <= NoCells; ++c) {
        std::snprintf(value, sizeof value, "%d %.17g\n", c, conc[0][c]);
        digest += value;
    }
    return digest;
}

TEST(Alpha1Export, WritesTheBytesItAlwaysWrote) {
    InProjectDir here;
    ChannelGrid();
    ASSERT_EQ(CallEngine([] { return WriteOpenFoamCase(); }).result, 0);
    if (std::getenv("RIVAX_WRITE_GOLDEN") != nullptr) {
        std::ofstream(std::string(RIVAX_FIXTURES) + "/read_back/alpha1.golden") << ReadHere("alpha1");
    }
    EXPECT_EQ(ReadHere("alpha1"), Fixture("read_back", "alpha1.golden"));
}

// The export's field reads back as every cell water, and what is read is
// written again byte for byte.
TEST(Alpha1Export, ReadsBackToWhatItWrote) {
    InProjectDir here;
    ChannelGrid();
    ASSERT_EQ(CallEngine([] { return WriteOpenFoamCase(); }).result, 0);
    const std::string written = ReadHere("alpha1");
    for (int c = 1; c <= NoCells; ++c) conc[0][c] = -7.0;
    const EngineCall read = CallEngine([] {
        ReadAlpha1File();
        return 0;
    });
    ASSERT_FALSE(read.ended) << read.log;
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(conc[0][c], 1.0) << c;
    ASSERT_EQ(CallEngine([] { return WriteOpenFoamCase(); }).result, 0);
    EXPECT_EQ(ReadHere("alpha1"), written);
}

const RegisterDamageSubject kAlpha1(DamageSubject{
    "alpha1", Fixture("read_back", "alpha1.golden"), ChannelGrid, Fractions,
    {{"a byte-order mark", "same: an editor's mark before the first line is passed over"},
     {"cut inside the last line",
      "same: the list is whole up to its ')'; the patches after it are OpenFOAM's, which the engine does not read"}}});

}  // namespace

namespace {

// With a depth-averaged block appended behind the 3D cells (F 68 1), the
// case holds the 3D cells alone, and so does the field OpenFOAM writes for
// it: the run reads it back onto those cells and keeps the block's.
TEST(Alpha1Export, ReadsBackTheCaseOfAGridWithAnAppendedBlock) {
    InProjectDir here;
    ReadChannelGridWith("F 68 1\n");
    ASSERT_EQ(CallEngine([] { return WriteOpenFoamCase(); }).result, 0);
    const int caseCells = OpenFoamCaseCells();
    ASSERT_LT(caseCells, NoCells) << "the grid has no appended block";
    for (int c = 1; c <= NoCells; ++c) conc[0][c] = -7.0;
    const EngineCall read = CallEngine([] {
        ReadAlpha1File();
        return 0;
    });
    ASSERT_FALSE(read.ended) << read.log;
    for (int c = 1; c <= caseCells; ++c) EXPECT_EQ(conc[0][c], 1.0) << c;
    for (int c = caseCells + 1; c <= NoCells; ++c) EXPECT_EQ(conc[0][c], -7.0) << c;
    // A count of neither the case nor the grid is another grid's field.
    const std::string written = ReadHere("alpha1");
    const std::string count = std::to_string(caseCells) + "\n(";
    const size_t at = written.find(count);
    ASSERT_NE(at, std::string::npos);
    WriteHere("alpha1", written.substr(0, at) + std::to_string(caseCells + 1) + written.substr(at + count.size() - 2));
    const EngineCall other = CallEngine([] {
        ReadAlpha1File();
        return 0;
    });
    EXPECT_TRUE(other.ended);
    EXPECT_EQ(other.status, -89) << other.log;
}

}  // namespace
