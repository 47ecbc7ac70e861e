// The restart files as letter R reads them: what the writers of `result` and
// `bedres.t` write on the channel in each form (a flow run's two layers, a
// sediment run's layered bed, the older forms without the inverse
// coefficients or with one layer), kept byte for byte with the tests, and
// every value letter R stores from them, kept as a digest. A reader or a
// writer that changes either for a legal file fails here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "output/restart_files.h"
#include "output/results_writers.h"
#include "state/run_state_extra.h"
#include "tests/grid/unstruc_case.h"
#include "tests/output/results_case.h"
#include "tests/support/damage_subjects.h"

namespace {

namespace fs = std::filesystem;

std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, " %.17g", v);
    return text;
}

// Every value letter R sets from the two files.
std::string StoredValues() {
    std::string d = "cells " + std::to_string(NoCells) + " surfaces " + std::to_string(NoSurfaces) + " columns " +
                    std::to_string(NoBedCells) + "\n";
    d += "time" + Number(stime) + Number(RestartTime) + " iter " + std::to_string(Iter) + " flags " +
         std::to_string(FlowInitialisedFlag) + std::to_string(ResultFluxesReadFlag) +
         std::to_string(CoefficientsInitialisedFlag) + std::to_string(BedresLayersReadFlag) + " depth" +
         Number(MaxDepth) + "\n";
    for (int c = 1; c <= NoCells; ++c) {
        d += "C" + std::to_string(c) + Number(Cu[c]) + Number(Cv[c]) + Number(Cw[c]) + Number(Ck[c]) +
             Number(Cepsilon[c]) + Number(Pres[c]) + Number(CinvAp[c]) + Number(Ceddyvisc[c]) + Number(Croughness[c]) +
             "\n";
    }
    for (int s = 1; s <= NoSurfaces; ++s) d += "F" + std::to_string(s) + Number(Fflux[s]) + "\n";
    for (int i = 0; i <= NoGridLinesX; ++i) {
        for (int j = 0; j <= NoGridLinesY; ++j) {
            ((((d += 'N') += std::to_string(i)) += ',') += std::to_string(j));
            d += Number(Gridz[i][j][0]) + Number(Gridz[i][j][1]) + Number(Gridz[i][j][NoGridLinesZ]) +
                 Number(GridLevels[3][i][j]) + Number(GridLevels[1][i][j]) + "\n";
        }
    }
    for (int b = 1; b <= NoBedCells; ++b) {
        d += "B" + std::to_string(b) + " " + std::to_string(Bcellt[b]) + Number(Broughness[b]) +
             Number(BbedformHeight[b]);
        for (size_t layer = 0; layer < BSedDistrib.extent1(); ++layer) {
            for (int s = 0; s <= NoSizes; ++s) d += Number(BSedDistrib[layer][s][b]);
        }
        d += "\n";
    }
    return d;
}

class RestartReadBack : public ResultsCase {
protected:
    // The channel as a grid the engine builds its cells on, as the restart
    // rebuilds it from the bed state.
    void StartChannel(const std::string& extraControl) {
        ChannelSpec spec = ResultsChannel(extraControl);
        spec.version = 4;
        spec.gridLinesZ = 5;
        StartOn(spec);
    }

    static void SetKnownState() {
        for (int c = 1; c <= NoCells; ++c) {
            CinvAp[c] = 1.0 / (3.0 + c);
            Croughness[c] = 0.0;
        }
        for (int b = 1; b <= NoBedCells; ++b) {
            Broughness[b] = 0.01 * b;
            BbedformHeight[b] = 0.001 * b;
            for (size_t layer = 0; layer < BSedDistrib.extent1(); ++layer) {
                BSedDistrib[layer][0][b] = 0.1 * static_cast<double>(layer) + 0.0001 * b;
                for (int s = 1; s <= NoSizes; ++s) {
                    BSedDistrib[layer][s][b] = NoSizes == 1 ? 1.0 : s == 1 ? 0.25 : 0.75 / (NoSizes - 1);
                }
            }
        }
        for (int i = 0; i <= NoGridLinesX; ++i) {
            for (int j = 0; j <= NoGridLinesY; ++j) {
                GridLevels[3][i][j] = -1.0 - 0.01 * i;
                GridLevels[1][i][j] = 0.001 * j - 0.0005 * i;
            }
        }
        MaxDepth = 1.0625;
    }

    // Overwrites all that the restart must bring back.
    static void Scramble() {
        for (int c = 1; c <= NoCells; ++c) Cu[c] = Cv[c] = Cw[c] = Ck[c] = Cepsilon[c] = Pres[c] = CinvAp[c] = -99.0;
        for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = -99.0;
        for (int b = 1; b <= NoBedCells; ++b) Broughness[b] = BbedformHeight[b] = -99.0;
        for (size_t layer = 0; layer < BSedDistrib.extent1(); ++layer) {
            for (int s = 0; s <= NoSizes; ++s) {
                for (int b = 1; b <= NoBedCells; ++b) BSedDistrib[layer][s][b] = -99.0;
            }
        }
        for (int i = 0; i <= NoGridLinesX; ++i) {
            for (int j = 0; j <= NoGridLinesY; ++j) GridLevels[3][i][j] = GridLevels[1][i][j] = -99.0;
        }
        MaxDepth = 0.0;
        stime = 0.0;
        Iter = 0;
        CoefficientsInitialisedFlag = FlowInitialisedFlag = ResultFluxesReadFlag = 0;
    }
};

struct Form {
    const char* name;
    std::string control;
    int tsc;
    // Turns what the writers wrote into the form (null: as written).
    std::function<void()> older;
};

// The older forms as earlier versions wrote them.
void WithoutInverseLines() {
    std::string text;
    for (const std::string& line : SplitLines(ReadHere("result"))) {
        if (line.rfind("I ", 0) != 0) text += line + "\n";
    }
    WriteHere("result", text);
}

const Form kForms[] = {
    {"flow", "", 0, nullptr},
    {"sediment", "G 1 10 8 5 2\nF 134 3\n", 3, nullptr},
    {"older", "G 1 10 8 5 2\n", 0,
     [] {
         WithoutInverseLines();
         BedresOfOneLayer();
     }},
};

std::string GoldenPath(const std::string& name) { return std::string(RIVAX_FIXTURES) + "/read_back/" + name; }

void ExpectGolden(const std::string& name, const std::string& text) {
    if (std::getenv("RIVAX_WRITE_GOLDEN") != nullptr) std::ofstream(GoldenPath(name)) << text;
    EXPECT_EQ(text, Fixture("read_back", name)) << name;
}

TEST_F(RestartReadBack, WritersKeepTheirBytesAndLetterRKeepsItsValues) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        StartChannel(form.control);
        FlagTSC = form.tsc;
        SetKnownState();
        ASSERT_FALSE(Call([] { WriteResultFile(1); }).ended);
        ASSERT_FALSE(Call(WriteBedStateFile).ended);
        const std::string name = form.name;
        // The result file is the same in every form of the bed.
        if (name == "flow") ExpectGolden("result.golden", ReadHere("result"));
        if (!form.older) {
            ExpectGolden("bedres-" + name + ".golden", ReadHere("bedres.t"));
        }
        fs::rename("bedres.t", "bedres");
        if (form.older) form.older();
        Scramble();
        const EngineCall call = Call(readres);
        ASSERT_FALSE(call.ended) << call.log;
        ExpectGolden("restart-" + name + ".digest", StoredValues());
    }
}

// The channel of the grid tests, read as letter U leaves it: the state the
// damage table reads the restart files in. Its cells are read from its grid
// file, so the bed state keeps them.
void ChannelForRestart() { ReadChannelGridWith(""); }

void SetChannelState() {
    for (int c = 1; c <= NoCells; ++c) {
        Cu[c] = 0.001 * c;
        Cv[c] = -0.002 * c;
        Cw[c] = 1e-5 * c;
        Ck[c] = 0.01 + 1e-4 * c;
        Cepsilon[c] = 0.003 + 1e-6 * c;
        Pres[c] = 9810.0 * c;
        CinvAp[c] = 1.0 / (3.0 + c);
    }
    for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.5 * s - 7.25;
    for (int b = 1; b <= NoBedCells; ++b) {
        Broughness[b] = 0.01 * b;
        BbedformHeight[b] = 0.001 * b;
        BSedDistrib[1][0][b] = 0.3 + 0.0001 * b;
        BSedDistrib[0][0][b] = 0.0001 * b;
        BSedDistrib[1][1][b] = BSedDistrib[0][1][b] = 1.0;
    }
    stime = 120.0;
    Iter = 200;
}

TEST(RestartDamageFiles, ChannelFilesAreWhatTheWritersWrite) {
    InProjectDir here;
    ChannelForRestart();
    ASSERT_GT(NoBedCells, 0);
    SetChannelState();
    const EngineCall result = CallEngine([] {
        WriteResultFile(1);
        WriteBedStateFile();
        return 0;
    });
    ASSERT_FALSE(result.ended) << result.log;
    ExpectGolden("result-channel.golden", ReadHere("result"));
    ExpectGolden("bedres-channel.golden", ReadHere("bedres.t"));
}

// The binary form holds raw doubles, no lines to describe: its damage is
// refused by its size, its kind of file and its values. These are the
// damages a disk or a copy does that the other tests of letter R leave out.
TEST(RestartBinaryDamage, RefusedNamingTheFile) {
    const struct {
        const char* name;
        std::function<void()> damage;
        const char* message;  // in `boogie`
    } rows[] = {
        {"a directory",
         [] {
             fs::remove("resultb");
             fs::create_directory("resultb");
         },
         "'resultb'"},
        {"a FIFO",
         [] {
             fs::remove("resultb");
             ASSERT_EQ(::mkfifo("resultb", 0644), 0);
         },
         "'resultb'"},
        {"a dangling link",
         [] {
             fs::remove("resultb");
             fs::create_symlink("no-such-file", "resultb");
         },
         "'resultb'"},
        {"cut inside a double",
         [] {
             std::string bytes = ReadHere("resultb");
             bytes.resize(bytes.size() - 3);
             WriteHere("resultb", bytes);
         },
         "Error: no restart from 'resultb': its size does not fit the grid\n"},
        {"a grid of one cell more",
         [] { WriteHere("resultb", ReadHere("resultb") + std::string(7 * sizeof(double), '\0')); },
         "Error: no restart from 'resultb': its size does not fit the grid\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InProjectDir here;
        ReadChannelGridWith("F 48 15\n");
        SetChannelState();
        ASSERT_FALSE(CallEngine([] {
                         WriteResultFile(1);
                         return 0;
                     }).ended);
        row.damage();
        const EngineCall call = CallEngine([] {
            readres();
            return 0;
        });
        EXPECT_TRUE(call.ended) << call.log;
        EXPECT_NE(call.status, 0);
        EXPECT_NE(call.status, 1);
        EXPECT_NE(call.log.find(row.message), std::string::npos) << call.log;
        EXPECT_EQ(FlowInitialisedFlag, 0);
    }
}

std::string ReadRestart() {
    readres();
    return StoredValues();
}

const RegisterDamageSubject kResult(DamageSubject{
    "result", Fixture("read_back", "result-channel.golden"), ChannelForRestart, ReadRestart,
    {{"a byte-order mark", "same: an editor's mark before the first line is passed over"},
     {"a line swapped with the next", "same: the column header after the U line is read by no one, before it either"}}});

const RegisterDamageSubject kBedres(DamageSubject{
    "bedres", Fixture("read_back", "bedres-channel.golden"),
    [] {
        ChannelForRestart();
        WriteHere("result", Fixture("read_back", "result-channel.golden"));
    },
    ReadRestart,
    {{"a byte-order mark", "same: an editor's mark before the first line is passed over"}}});

}  // namespace
