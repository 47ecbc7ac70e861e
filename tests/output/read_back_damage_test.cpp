// The files a run writes for letter O to read back (`compres`, `con2res`,
// `fracres`) on the grid-test channel: their writers keep the bytes they
// always wrote (a golden kept with the tests), and the damage table damages
// what they write.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "base/fatal.h"
#include "grid/grid_services.h"
#include "output/output_services.h"
#include "quality/quality_services.h"
#include "sediment/sediment_services.h"
#include "state/globals.h"
#include "state/quality_data.h"
#include "state/sediment_data.h"
#include "tests/grid/unstruc_case.h"
#include "tests/support/damage_subjects.h"

namespace {

const char* const kReadBackControl = "S 1 0.0002 0.01\nN 0 1 1\nF 37 2\nF 50 2\n";

// The channel's grid read, as letter U leaves it before letter O, with two
// components and one sediment size.
void ChannelReadBack() {
    const ChannelProject p = Channel(3);
    WriteHere("control", p.control + kReadBackControl);
    WriteHere("unstruc", p.unstruc);
    const EngineCall start = StartEngineHere();
    if (start.ended || start.result != 0) throw std::runtime_error("the engine did not start:\n" + start.log);
    if (ReadUnstructure() != 0) throw std::runtime_error("the channel's grid was not read:\n" + ReadHere("boogie"));
    UpdateWaterColumnsAfterRegrid();
}

// Values of every sign and size the writers meet, cell by cell.
void FillReadBackValues() {
    for (int c = 1; c <= NoCells; ++c) {
        for (int k = 0; k < NoComponents; ++k) Components[k][c] = (c - 18) * 1.2345678e-3 * (k + 1) - 1.5e-7 * k;
        for (int s = 1; s <= NoSizes; ++s) conc[s][c] = c * 1.25e-5 + s * 3.3e-7;
    }
    for (int b = 1; b <= NoBedCells; ++b) {
        for (int layer = 0; layer <= 1; ++layer) {
            BSedDistrib[layer][0][b] = 0.01 * b + 0.3 * (1 - layer);
            for (int s = 1; s <= NoSizes; ++s) BSedDistrib[layer][s][b] = 1.0 / NoSizes;
        }
    }
    stime = 12.5;
}

TEST(ReadBackWriters, WriteTheBytesTheyAlwaysWrote) {
    InProjectDir here;
    ChannelReadBack();
    FillReadBackValues();
    ASSERT_EQ(WriteCompresFile(), 0);
    ASSERT_EQ(WriteCon2resFile(), 0);
    WriteFracresFile(1);
    for (const auto& [written, golden] : std::map<std::string, std::string>{
             {"compres", "compres.golden"}, {"con2res.new", "con2res.golden"}, {"fracres.new", "fracres.golden"}}) {
        if (std::getenv("RIVAX_WRITE_GOLDEN") != nullptr) {
            std::ofstream(std::string(RIVAX_FIXTURES) + "/read_back/" + golden) << ReadHere(written);
        }
        EXPECT_EQ(ReadHere(written), Fixture("read_back", golden)) << written;
    }
}

// What the writers wrote, letter O reads back to the values written: cleared
// arrays filled from the files are written again byte for byte.
TEST(ReadBackWriters, LetterOReadsBackWhatTheyWrote) {
    InProjectDir here;
    ChannelReadBack();
    FillReadBackValues();
    ASSERT_EQ(WriteCompresFile(), 0);
    ASSERT_EQ(WriteCon2resFile(), 0);
    WriteFracresFile(1);
    const std::string compres = ReadHere("compres");
    const std::string con2res = ReadHere("con2res.new");
    const std::string fracres = ReadHere("fracres.new");
    WriteHere("con2res", con2res);
    WriteHere("fracres", fracres);
    for (int c = 1; c <= NoCells; ++c) {
        for (int k = 0; k < NoComponents; ++k) Components[k][c] = 0.0;
        for (int s = 0; s <= NoSizes; ++s) conc[s][c] = 0.0;
    }
    for (int b = 1; b <= NoBedCells; ++b) {
        for (int layer = 0; layer <= 1; ++layer) {
            for (int s = 0; s <= NoSizes; ++s) BSedDistrib[layer][s][b] = 0.0;
        }
    }
    ASSERT_EQ(ReadCon2resFiles(), 0) << ReadHere("boogie");
    EXPECT_EQ(FracresReadFlag, 1);
    ASSERT_EQ(WriteCompresFile(), 0);
    ASSERT_EQ(WriteCon2resFile(), 0);
    WriteFracresFile(1);
    EXPECT_EQ(ReadHere("compres"), compres);
    EXPECT_EQ(ReadHere("con2res.new"), con2res);
    EXPECT_EQ(ReadHere("fracres.new"), fracres);
}

void ChannelWith(const std::string& control) { ReadChannelGridWith(control); }

const char* const kSediment = "S 1 0.0002 0.01\nN 0 1 1\nF 37 2\n";
constexpr int kChannelCells = 36;

// Letter O as the run does it, and what it stored.
std::string ReadBackDigest(const std::function<std::string()>& stored) {
    const int result = ReadCon2resFiles();
    return "result " + std::to_string(result) + "\n" + stored();
}

std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, " %.17g", v);
    return text;
}

// Two components, every cell's values its own, then the time line.
std::string CompresLines() {
    std::string text;
    char line[80];
    for (int c = 1; c <= kChannelCells; ++c) {
        std::snprintf(line, sizeof line, "%e %e \n", c * 0.25, -c * 1.5e-3);
        text += line;
    }
    return text + "12.500000 seconds\n";
}

std::string Components2() {
    std::string digest;
    for (int c = 1; c <= NoCells; ++c) digest += Number(Components[0][c]) + Number(Components[1][c]) + "\n";
    return digest;
}

// The head line, then the total and one size per cell.
std::string Con2resLines() {
    std::string text = std::to_string(kChannelCells) + " 1\n";
    char line[80];
    for (int c = 1; c <= kChannelCells; ++c) {
        std::snprintf(line, sizeof line, "%e %e \n", c * 2e-5, c * 2e-5);
        text += line;
    }
    return text;
}

std::string Concentrations() {
    std::string digest;
    for (int c = 1; c <= NoCells; ++c) digest += Number(conc[0][c]) + Number(conc[1][c]) + "\n";
    return digest;
}

// Every water column of the channel (i 2 to 5, j 2 to 4), two layers of one
// size, each column's thickness its own.
std::string FracresLines() {
    std::string text;
    char line[120];
    for (int i = 2; i <= 5; ++i) {
        for (int j = 2; j <= 4; ++j) {
            std::snprintf(line, sizeof line, "%d %d %lf %lf %lf %lf\n", i, j, 0.01 * i + 0.001 * j, 1.0, 0.3, 1.0);
            text += line;
        }
    }
    return text;
}

std::string BedLayers() {
    std::string digest = "read " + std::to_string(FracresReadFlag) + "\n";
    for (int b = 1; b <= NoBedCells; ++b) {
        for (int layer = 0; layer <= 1; ++layer) {
            for (int s = 0; s <= NoSizes; ++s) digest += Number(BSedDistrib[layer][s][b]);
        }
        digest += "\n";
    }
    return digest;
}

const RegisterDamageSubject kCompres(DamageSubject{
    "compres", CompresLines(), [] { ChannelWith("F 50 2\n"); }, [] { return ReadBackDigest(Components2); },
    {{"a byte-order mark", "same: an editor's mark before the first line is passed over"},
     {"a line swapped with the next",
      "two cells' lines swapped give each cell the other's values, which any finite values may be"}}});

const RegisterDamageSubject kCon2res(DamageSubject{
    "con2res", Con2resLines(), [] { ChannelWith(kSediment); }, [] { return ReadBackDigest(Concentrations); },
    {{"a byte-order mark", "same: an editor's mark before the first line is passed over"}}});

const RegisterDamageSubject kFracres(DamageSubject{
    "fracres", FracresLines(), [] { ChannelWith(kSediment); }, [] { return ReadBackDigest(BedLayers); },
    {{"a byte-order mark", "same: an editor's mark before the first line is passed over"},
     {"a line doubled", "same: a column given twice takes the same layers twice"},
     {"a line deleted", "a column left out keeps the bed the run set up, as columns the file does not list always did"},
     {"a line swapped with the next", "same: each line names its column"}}});

}  // namespace
