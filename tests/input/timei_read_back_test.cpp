// Every legal `timei` the project knows (the manual's, the tests', the
// mutation campaign's), each in the run state it is read in, reads to the
// values kept in tests/fixtures/read_back/timei.txt: what the reader stored
// before it read through the file's description. Stored projects rely on it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/log.h"
#include "input/input_services.h"
#include "state/allocation.h"
#include "state/globals.h"
#include "tests/support/control_text.h"
#include "tests/support/timei_digest.h"

namespace {

// One entry of the corpus: its name heads its block in the digest, setup runs after
// PrepareTimeiRun and before the read, and text is the whole `timei` file.
struct LegalTimei {
    const char* name;
    std::function<void()> setup;  // the run state beyond an unsteady run's
    std::string text;
};

// Setup for entries read in the state PrepareTimeiRun alone leaves.
void Nothing() {}

// Makes qtype the only Q data set, so the rows carry the kinetics values that type reads: 1060 for
// the heat entries, 42 for ILight.
void Kinetics(int qtype) {
    QDataSets[0].qtype = qtype;
    NoQDataSets = 1;
}
// One surface in group 1, one size and FlagTSC set, so each row carries one concentration: the
// campaign's trailing 0.001.
void OneGroupOneSize() {
    DischargeGroups[1].noSurfaces = 1;
    NoSizes = 1;
    FlagTSC = 1;
}

std::string CampaignTimei() {
    std::string text = "-- time, discharges, levels, concentration\n";
    char line[128];
    // The bound is inclusive, so t = 1000 is the 21st row.
    for (int t = 0; t <= 1000; t += 50) {
        std::snprintf(line, sizeof line, "I %d %.4f %.4f 10.5 10.5 0.001\n", t, 0.1 + 0.00002 * t,
                      0.1 + 0.00002 * t);
        text += line;
    }
    return text;
}

// Built once, on the first call. The order of the entries is the order of the blocks in the
// digest, so adding, removing or moving an entry changes the golden file, which must then be
// written anew.
const std::vector<LegalTimei>& Corpus() {
    static const std::vector<LegalTimei> corpus = {
        {"ChannelILines", Nothing, "I 0 0.25 0.25 1 1\nI 10 0.25 0.25 1 1\nI 20 0.25 0.25 1 1\n"},
        {"TwoILines", Nothing, "I 0 1 1 1 1\nI 10 2 2 2 2\n"},
        {"HeatRadiation", [] { Kinetics(1060); }, "M 0 60 8.64e6 0\nM 86400 60 8.64e6 0\n"},
        {"EvaporationWithWind",
         [] {
             Kinetics(1060);
             WindSpeed[0] = 2.0;
         },
         "M 0 60 2 0 0 0 0\nM 86400 60 2 0 0 0 0\n"},
        {"MColumnsInOrder", [] { NoMDataSets = 2; }, "M 0 0 1 0\nM 100 0 1 0\n"},
        {"HLevelsRising", Nothing, "H 0 0 1.0\nH 100 0 1.05\n"},
        {"HLevelOnce", Nothing, "H 0 0 1.1\n"},
        {"HLevelsFallAndRise", Nothing, "H 0 0 0.3\nH 20 0 -0.15\nH 40 0 0.3\n"},
        {"DischargesOnly", Nothing,
         "D 0 0.3 0.3 0 0 0 0 0 0 0\nD 10 0.3 0.3 0 0 0 0 0 0 0\nD 1000 0.3 0.3 0 0 0 0 0 0 0\n"},
        {"DischargesWithReference", [] { ReferenceCell = 3; },
         "D 0 1 2 3 4 5 6 7 8 9 100.5\nD 30 9 8 7 6 5 4 3 2 1 101\n"},
        {"MonitorVelocityAndNode", Nothing, "O 5 2 u 5 h 2 2\n"},
        {"MonitorComponent", [] { NoComponents = 1; }, "O 0 3 q 5 0 q 17 0 q 29 0\n"},
        {"MonitorEveryShape",
         [] {
             NoSizes = 2;
             NoComponents = 3;
         },
         "O 5 5 u 10 h 3 7 c 4 2 q 6 1 Q 9\nO 5 0\n"},
        {"TracerStudy",
         [] {
             NoMDataSets = 1;
             NoComponents = 1;
         },
         "M 0 0 1\nM 10 0 1\nM 10.01 0 0\nM 1000 0 0\n"
         "O 0 15 q 201 0 q 202 0 q 203 0 q 204 0 q 205 0 q 401 0 q 402 0 q 403 0 q 404 0 q 405 0 q 596 0 q 597 0 "
         "q 598 0 q 599 0 q 600 0\n"},
        {"FollowATracer", [] { NoMDataSets = 1; }, "M 0 0 1\nM 1000 0 1\n"},
        {"CampaignSediment", OneGroupOneSize, CampaignTimei()},
        {"NotesAndCapitalsThatStartNothing", [] { NoMDataSets = 1; },
         "Tracer study, run 2\nM 0 0 1 let it in\n\tM 10 0 0 and stop\n"},
        {"LetterAgainstItsTime", Nothing, "I0 1 1 1 1\nH5 1 1\n"},
        {"CarriageReturnsAndTabs", Nothing, "I 0\t1 1 1 1\r\nI 10 2 2 2 2\r\n"},
        {"ByteOf255ThenBlanks", Nothing, "I 0 1 1 1 1\nI 10 1 1 1 1\n\xff\n\n"},
        {"JAndM", [] { NoMDataSets = 2; }, "J 0 1 2 3 4 0.5\nM 10 0.7 0.01 0.02\n"},
        {"ILight", [] { Kinetics(42); }, "I 0 1 2 3 4 250\nI 60 5 6 7 8 300\n"},
        {"DAndQRepeatTimes", Nothing,
         "I 0 1 1 1 1\nI 50 1 1 1 1\nD 0.00005 1 2 3 4 5 6 7 8 9\nQ 50 9 8 7 6 5 4 3 2 1\n"},
        {"ConcentrationsAndC",
         [] {
             DischargeGroups[1].noSurfaces = 1;
             DischargeGroups[2].groupType = 2;
             DischargeGroups[2].noSurfaces = 1;
             DischargeGroups[4].noSurfaces = 1;
             NoSizes = 3;
             FlagTSC = 1;
         },
         "I 0 1 1 1 1 0.11 0.12 0.13 0.41 0.42 0.43\nC 0 1 2 3 4 5 6\n"},
        {"ConcentrationsWrapped", OneGroupOneSize,
         "J 0 1 1 1 1 0.5\n  0.01\nI 10 1 1 1 1\n 0.02\nC 0\n0.03\nC 10 0.04\n"},
        {"NLinesWithEverything",
         [] {
             ReferenceCell = 1;
             WindSpeed[0] = 1.0;
             NoMDataSets = 2;
             Kinetics(1060);
         },
         "N 0 0.5 1 2 3 4 5 6 7 8 9 10.5 3 0.6 0.8 0.1 0.2 400 12\n"
         "N 60 0.5\n  9 8 7 6 5 4 3 2 1\n  10.6 4 0.6 0.8 0.3 0.4 500 13\n"},
        {"OnlyMonitors", Nothing, "O 0 1 f 3\nO 10 2 a 4 z 1 2\n"},
    };
    return corpus;
}

// TearDown clears the globals once the single test is done. Each entry's state comes from
// PrepareTimeiRun and its own setup.
class TimeiReadBack : public ::testing::Test {
protected:
    void TearDown() override { ResetGlobals(); }
};

// Setup runs after PrepareTimeiRun, so its values are the ones in force during the read. The log
// is created before the read, so a refusal lands in "boogie". The digest is returned even when the
// code is not 0, so a refused entry also shows in the comparison with the golden file.
std::string DigestOf(const LegalTimei& c) {
    InProjectDir here;
    PrepareTimeiRun();
    c.setup();
    here.dir().write("timei", c.text);
    EXPECT_TRUE(LogCreate());
    const int code = ReadTimeiFile();
    // On a nonzero code, the log is printed under the entry's name, which shows why the read was
    // refused.
    EXPECT_EQ(code, 0) << c.name << ":\n" << here.dir().read("boogie");
    return "== " + std::string(c.name) + "\n" + TimeiDigest();
}

// Returns the whole fixture as one string. A file that cannot be opened yields an empty string.
std::string Golden() {
    std::ifstream in(std::string(RIVAX_FIXTURES) + "/read_back/timei.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// All digests are joined in corpus order and compared as one string, so a single changed value
// fails the test and shows its block.
TEST_F(TimeiReadBack, EveryLegalFileReadsAsBefore) {
    std::string all;
    for (const LegalTimei& c : Corpus()) all += DigestOf(c);
    // RIVAX_WRITE_GOLDEN=1 writes the file anew (only from the reader the
    // golden is meant to keep).
    if (std::getenv("RIVAX_WRITE_GOLDEN") != nullptr) {
        // The file is written before the golden is read, so a run that writes it then compares
        // against what it just wrote.
        std::ofstream(std::string(RIVAX_FIXTURES) + "/read_back/timei.txt") << all;
    }
    const std::string golden = Golden();
    // An empty golden means the fixture is missing or empty, not that the digests differ.
    ASSERT_FALSE(golden.empty()) << "no tests/fixtures/read_back/timei.txt";
    EXPECT_EQ(all, golden);
}

}  // namespace
