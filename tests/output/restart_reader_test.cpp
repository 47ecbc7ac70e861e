// Letter R inside the test process: files written by the result and bed
// state writers read back onto the channel, the bed-column forms, the names,
// and damaged or mismatching files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "app/run_driver.h"
#include "output/restart_files.h"
#include "output/results_writers.h"
#include "surface/surface_services.h"
#include "tests/output/results_case.h"

namespace {

namespace fs = std::filesystem;

// Edits of a written file, line by line (0-based).
void EditLines(const std::string& name, const std::function<void(std::vector<std::string>&)>& edit) {
    // The file is split into lines, handed to `edit` to change in place by 0-based index, and
    // joined again with a newline after every line. Rows can therefore delete, insert or rewrite
    // whole lines, and the rewritten file always ends in a newline.
    std::vector<std::string> lines = SplitLines(ReadHere(name));
    edit(lines);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    WriteHere(name, text);
}

// Every word is followed by one space, so the line keeps a trailing space: {"C", "5", "1"} gives
// "C 5 1 ". An empty list gives an empty line.
std::string Line(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) line += w + " ";
    return line;
}

// `line` with its word `field` (from 0) replaced by `word`.
std::string WithWord(const std::string& line, size_t field, const std::string& word) {
    // `at` throws std::out_of_range when `field` lies past the last word, so a row that names a
    // word the line lacks fails the test instead of writing out of bounds. WithWord("7 5 0 0 1",
    // 4, "-0.5") gives "7 5 0 0 -0.5 ", with the trailing space that Line adds.
    std::vector<std::string> w = Words(line);
    w.at(field) = word;
    return Line(w);
}

// Each test calls Start first, then sets values, writes the restart files, scrambles and calls
// readres. Start must come first because NoCells, NoBedCells, NoBedLayers and the grid-line counts
// that every loop below uses are only known once the engine has read the grid.
class RestartReader : public ResultsCase {
protected:
    // The channel as a grid whose cells the engine builds, so that the grid
    // the restart rebuilds from the bed state is the grid the files came from.
    // Its cell and surface counts are those of the engine's generation.
    void Start(const std::string& extraControl = "") {
        ChannelSpec spec = ResultsChannel(extraControl);
        // Version 4 and five z grid lines give the channel that the damage table counts on: 144
        // cells in 48 water columns.
        spec.version = 4;
        spec.gridLinesZ = 5;
        const ChannelProject p = MakeChannelProject(spec);
        WriteHere("control", p.control);
        WriteHere("unstruc", p.unstruc);
        // The engine must start in the project directory before ReadUnstructure can build cells on
        // the grid; a start that ends the engine stops the test here.
        EngineCall start = StartEngineHere();
        ASSERT_FALSE(start.ended) << start.log;
        // ReadUnstructure reports success with 0, which is what the assertion requires.
        EngineCall read = CallEngine([] { return ReadUnstructure(); });
        ASSERT_EQ(read.result, 0) << read.log;
        // More cells than bed columns means each water column holds more than one cell, so cell
        // and column numbers differ and a value read into the wrong array shows up.
        ASSERT_GT(NoCells, NoBedCells);
        SetKnownFields();
    }

    // Gives every bed value something distinct to carry.
    static void SetKnownBed() {
        // The value 0.1·layer + 0.01·size + 0.0001·column is different for every entry. Layer 1,
        // size 0, column 48 gives 0.1 + 0 + 0.0048 = 0.1048, so a layer read into the wrong place
        // shows up in ExpectLayersReadBack.
        for (int b = 1; b <= NoBedCells; ++b) {
            Broughness[b] = 0.01 * b;
            BbedformHeight[b] = 0.001 * b;
            // The loop runs to NoBedLayers inclusive, so it covers every one of the NoBedLayers +
            // 1 layers.
            for (int layer = 0; layer <= NoBedLayers; ++layer) {
                for (int s = 0; s <= NoSizes; ++s) BSedDistrib[layer][s][b] = 0.1 * layer + 0.01 * s + 0.0001 * b;
            }
        }
        for (int i = 0; i <= NoGridLinesX; ++i) {
            for (int j = 0; j <= NoGridLinesY; ++j) {
                // The level depends on i only and the one below on j only. Node (4, 2) gets −1.04
                // and 0.002, which BedColumnForms checks; node (9, 7) gets −1.09 and 0.007, the
                // last node checked by the depth-averaged test.
                GridLevels[3][i][j] = -1.0 - 0.01 * i;
                GridLevels[1][i][j] = 0.001 * j;
            }
        }
    }

    // Writes the result file and the bed state, and gives the bed state the
    // name the restart reads.
    static void WriteRestartFiles() {
        // An ASSERT inside this helper returns only from the helper, so the calling test goes on
        // and fails later on the files that were never written.
        ASSERT_FALSE(Call([] { WriteResultFile(1); }).ended);
        ASSERT_FALSE(Call(WriteBedStateFile).ended);
        // The writer names the bed state `bedres.t`, while the reader opens `bedres`.
        fs::rename("bedres.t", "bedres");
    }

    // Overwrites what the restart must bring back.
    static void Scramble() {
        // −99 is a value no file in these tests holds. CinvAp, the flags, MaxDepth and the
        // reference levels are left alone, so tests that check them set them themselves after
        // calling Scramble.
        for (int c = 1; c <= NoCells; ++c) Cu[c] = Cv[c] = Cw[c] = Ck[c] = Cepsilon[c] = Pres[c] = -99.0;
        for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = -99.0;
        for (int b = 1; b <= NoBedCells; ++b) Broughness[b] = BbedformHeight[b] = -99.0;
        for (int layer = 0; layer <= NoBedLayers; ++layer) {
            for (int s = 0; s <= NoSizes; ++s) {
                for (int b = 1; b <= NoBedCells; ++b) BSedDistrib[layer][s][b] = -99.0;
            }
        }
        for (int i = 0; i <= NoGridLinesX; ++i) {
            for (int j = 0; j <= NoGridLinesY; ++j) GridLevels[3][i][j] = GridLevels[1][i][j] = -99.0;
        }
    }

    // Drops the first `line` lines so that only what follows them is compared. Capping at
    // lines.size() turns a request past the end into an empty list instead of an out-of-range
    // erase.
    static std::vector<std::string> From(const std::string& text, size_t line) {
        std::vector<std::string> lines = SplitLines(text);
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(line, lines.size())));
        return lines;
    }

    // The layers of the file hold what SetKnownBed gave them (as printed),
    // the others what Scramble left.
    static void ExpectLayersReadBack(const std::vector<int>& layers) {
        // Membership is counted, so the order of `layers` (file order in the tables) plays no part
        // here.
        for (int layer = 0; layer <= NoBedLayers; ++layer) {
            const bool inFile = std::count(layers.begin(), layers.end(), layer) > 0;
            for (int s = 0; s <= NoSizes; ++s) {
                // Only the last water column is checked, which is the one furthest from the start
                // of the file.
                const int b = NoBedCells;
                // std::to_string prints six decimals, which std::stod reads back, so the expected
                // value is the one a six-decimal text file can carry. For example, layer 2, size
                // 1, column 48 gives 0.2148, printed as "0.214800".
                const double v = inFile ? std::stod(std::to_string(0.1 * layer + 0.01 * s + 0.0001 * b)) : -99.0;
                EXPECT_DOUBLE_EQ(BSedDistrib[layer][s][b], v) << "layer " << layer << " size " << s;
            }
        }
    }

    // A plain substring search of everything the engine wrote to its log during the call.
    static bool Has(const EngineCall& call, const std::string& text) {
        return call.log.find(text) != std::string::npos;
    }

    // The log holds each of `texts`, in this order.
    static void ExpectInOrder(const EngineCall& call, const std::vector<std::string>& texts) {
        // Each search starts just after the end of the previous match, so the texts must appear in
        // the given order and may not overlap.
        size_t at = 0;
        for (const std::string& text : texts) {
            const size_t found = call.log.find(text, at);
            EXPECT_NE(found, std::string::npos) << "missing in order: " << text << "\n" << call.log;
            // A text that is missing fails the test but leaves `at` where it was, so the texts
            // after it are still searched from the last match.
            if (found != std::string::npos) at = found + text.size();
        }
    }
};

TEST_F(RestartReader, TextFilesComeBackAsTheyWereWritten) {
    // Under this control the engine must keep the old-value arrays; the next assertion checks that
    // they exist before their copies are compared below.
    Start("F 219 1\n");
    ASSERT_TRUE(Cu_old.exists());
    ASSERT_GT(NoBedCells, 0);
    SetKnownBed();
    MaxDepth = 1.0625;
    WriteRestartFiles();
    // Both files are kept before Scramble so that a second write after the read can be compared
    // against them.
    const std::string result = ReadHere("result"), bedres = ReadHere("bedres");
    Scramble();
    MaxDepth = 0.0;
    MaxEddyViscosity = 5.0;  // caps the cells whose 90 k2/e + F 72 lies above it

    // Call runs readres in the engine and reports through `ended` whether the engine stopped the
    // run.
    const EngineCall call = Call(readres);
    ASSERT_FALSE(call.ended) << call.log;
    EXPECT_TRUE(Has(call, " In readres \n\n")) << call.log;
    EXPECT_TRUE(Has(call, "Have read " + std::to_string(NoCells) + " cell values from result file\n")) << call.log;
    EXPECT_FALSE(Has(call, "Have not used 'bedres' file"));
    EXPECT_EQ(FlowInitialisedFlag, 1);
    EXPECT_EQ(ResultFluxesReadFlag, 1);
    EXPECT_STREQ(StatusText, " Have finished reading 'result'");
    EXPECT_STREQ(ModuleName, " Readres-reading results ");
    // MaxDepth was set to 0 before the read, so 1.0625 can only have come from the files.
    EXPECT_DOUBLE_EQ(MaxDepth, 1.0625);

    // The eddy viscosity is rebuilt as 90·k²/(ε + 1e-20) + 0.001, capped at MaxEddyViscosity. Cell
    // 1: k = 0.0101, ε = 0.003001 gives about 3.06, which is kept. Cell 144: k = 0.0244, ε =
    // 0.003144 gives about 17.0, which is capped to 5.
    int capped = 0;
    for (int c = 1; c <= NoCells; ++c) {
        const double k = 0.01 + 1e-4 * c, e = 0.003 + 1e-6 * c;
        const double expected = std::min(5.0, 90.0 * k * k / (e + 1e-20) + 0.001);
        // The relative tolerance is there because k and ε come back through printed text and not
        // as exact doubles.
        ASSERT_NEAR(Ceddyvisc[c], expected, 1e-7 * expected) << c;
        ASSERT_EQ(Ceddyviscz[c], Ceddyvisc[c]) << c;
        // After the read, the old-value arrays hold the same values as the present fields.
        ASSERT_EQ(Cu_old[c], Cu[c]);
        ASSERT_EQ(Cepsilon_old[c], Cepsilon[c]);
        capped += Ceddyvisc[c] == 5.0;
    }
    // Some cells capped and some not means both sides of the cap were taken.
    EXPECT_GT(capped, 0);
    EXPECT_LT(capped, NoCells);

    // Written again, the files hold what was read, to the last digit.
    ASSERT_FALSE(Call([] { WriteResultFile(1); }).ended);
    ASSERT_FALSE(Call(WriteBedStateFile).ended);
    // The first four lines of `result` and the title of the bed state are left out of the
    // comparison; everything after them must match to the last digit.
    EXPECT_EQ(From(ReadHere("result"), 4), From(result, 4));
    EXPECT_EQ(From(ReadHere("bedres.t"), 1), From(bedres, 1));
}

TEST_F(RestartReader, BinaryFileComesBackBitForBitWithoutTheTextFlags) {
    // This is the control line these tests use whenever they want the binary file `resultb`.
    Start("F 48 15\n");
    Cu[5] = 1.0 / 3.0;  // no decimal form holds it exactly
    WriteRestartFiles();
    const std::string bytes = ReadHere("resultb");
    Scramble();
    // Seven is not a value the derivation would give, so a rebuilt eddy viscosity would be seen.
    for (int c = 1; c <= NoCells; ++c) Ceddyvisc[c] = 7.0;

    const EngineCall call = Call(readres);
    ASSERT_FALSE(call.ended) << call.log;
    EXPECT_TRUE(Has(call, "Have read " + std::to_string(NoCells) + " cell values from resultb file\n")) << call.log;
    EXPECT_EQ(Cu[5], 1.0 / 3.0);
    EXPECT_EQ(Ceddyvisc[5], 7.0);  // not derived from the binary form
    // The binary form leaves the text-fluxes flag unset, while the flow still counts as
    // initialised.
    EXPECT_EQ(ResultFluxesReadFlag, 0);
    EXPECT_EQ(FlowInitialisedFlag, 1);
    // The file is removed so the rewrite cannot leave old bytes in place. Equal bytes then show
    // that every double survived the round trip bit for bit.
    fs::remove("resultb");
    ASSERT_FALSE(Call([] { WriteResultFile(1); }).ended);
    EXPECT_EQ(ReadHere("resultb"), bytes);
}

// The inverse momentum coefficients come back with the fields, and the
// first momentum step then forms its fluxes from them as the interrupted
// run would. Files of the older forms, without them, are still read: the
// fluxes are then taken as stored.
TEST_F(RestartReader, InverseCoefficientsComeBackAndOlderFormsAreStillRead) {
    // The four rows cover both text and binary, each in the form with the inverse coefficients and
    // in the older form without them.
    const struct {
        const char* row;
        bool binary, older;
    } rows[] = {{"text", false, false}, {"binary", true, false}, {"older text", false, true}, {"older binary", true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        Start(row.binary ? "F 48 15\n" : "");
        // Setting 1/(3 + c) gives each cell a nonzero, distinct coefficient. Cell 144 gets 1/147.
        for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 1.0 / (3.0 + c);
        WriteRestartFiles();
        const std::string name = row.binary ? "resultb" : "result";
        if (row.older && row.binary) {
            std::string bytes = ReadHere(name);
            // The binary inverse-coefficient array holds NoCells + 1 doubles, slot 0 and one per
            // cell. For the 144-cell channel, cutting it removes 145·8 = 1160 bytes from the end.
            bytes.resize(bytes.size() - sizeof(double) * (static_cast<size_t>(NoCells) + 1));
            WriteHere(name, bytes);
        } else if (row.older) {
            // The text form is made older by removing every line that begins with "I ".
            EditLines(name, [](std::vector<std::string>& l) {
                l.erase(std::remove_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("I ", 0) == 0; }),
                        l.end());
            });
        }
        Scramble();
        // Scramble does not touch CinvAp or the coefficient flag, so they are reset here. An older
        // file must then leave −99 and 0 in place.
        for (int c = 1; c <= NoCells; ++c) CinvAp[c] = -99.0;
        CoefficientsInitialisedFlag = 0;
        const EngineCall call = Call(readres);
        ASSERT_FALSE(call.ended) << call.log;
        EXPECT_EQ(FlowInitialisedFlag, 1);
        EXPECT_EQ(CoefficientsInitialisedFlag, row.older ? 0 : 1);
        const double expected = row.older ? -99.0 : 1.0 / (3.0 + NoCells);
        // Binary values and the untouched −99 must match exactly. Text values come back from print
        // and are compared to a relative 1e-8.
        if (row.binary || row.older) {
            EXPECT_EQ(CinvAp[NoCells], expected);
        } else {
            EXPECT_NEAR(CinvAp[NoCells], expected, 1e-8 * expected);
        }
        // The pressures are read in every form, whether or not the coefficients are present.
        EXPECT_DOUBLE_EQ(Pres[NoCells], 9810.0 * NoCells);
    }
}

// Coefficients of 0 are those of a file written before any flow was
// computed: the fluxes stay as read, as they did before the coefficients
// were kept.
TEST_F(RestartReader, CoefficientsOfZeroLeaveTheFluxesAsRead) {
    Start();
    // Zero coefficients are written out but must not mark the coefficients as initialised, while
    // the flow itself is.
    for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 0.0;
    WriteRestartFiles();
    CoefficientsInitialisedFlag = 0;
    const EngineCall call = Call(readres);
    ASSERT_FALSE(call.ended) << call.log;
    EXPECT_EQ(FlowInitialisedFlag, 1);
    EXPECT_EQ(CoefficientsInitialisedFlag, 0);
}

TEST_F(RestartReader, WithoutBedresTheFlowIsReadOntoThePresentGrid) {
    Start();
    // Only the result file is written, so there is no `bedres` for the reader to find.
    ASSERT_FALSE(Call([] { WriteResultFile(1); }).ended);
    Scramble();
    const int cells = NoCells;
    const EngineCall call = Call(readres);
    ASSERT_FALSE(call.ended) << call.log;
    EXPECT_TRUE(Has(call, "Have not used 'bedres' file\n"));
    EXPECT_TRUE(Has(call, "Have read " + std::to_string(cells) + " cell values from result file\n"));
    EXPECT_FALSE(Has(call, "End of Unstructure"));  // the grid was not rebuilt
    // The bed values keep what Scramble gave them, because nothing was read into them.
    EXPECT_EQ(Broughness[1], -99.0);
    // The pressures and fluxes are the values the file was written with after Start. Surface 1,
    // for instance, carries 0.5 − 7.25 = −6.75.
    EXPECT_DOUBLE_EQ(Pres[cells], 9810.0 * cells);
    EXPECT_DOUBLE_EQ(Fflux[NoSurfaces], 0.5 * NoSurfaces - 7.25);
}

// The bed state holds a surface that the updates of the run it comes from
// moved; the surface updates of the restart keep the reference level of the
// grid they were given (the level of the reference column's top cell before
// the restart), as that run did, and not the level the moved surface puts
// there. A reference already taken stays, and without a bed state the grid,
// and so the reference to be taken, is the run's own. Letter R keeps it; the
// reader itself only reads.
TEST_F(RestartReader, SurfaceUpdatesKeepTheReferenceLevelOfTheGridGiven) {
    const struct {
        const char* name;
        bool bedres;
        double before;  // the reference levels before the restart
        // −1e20 stands for a reference not yet taken; 0.25 is one already taken, which must
        // survive the restart.
        double kept;    // NaN: the level of the grid given
    } rows[] = {{"moved surface read", true, -1e20, std::nan("")},
                {"reference already taken", true, 0.25, 0.25},
                {"no bed state", false, -1e20, -1e20}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Start();
        // k is the top grid level, the surface that the updates move.
        const int k = NoGridLinesZ;
        iPres = 4;
        jPres = 3;
        // The reference column (iPres, jPres) = (4, 3) has the corner nodes (3..4, 2..3). `given`
        // is the mean of their top levels before the surface moves.
        const double given = 0.25 * (Gridz[3][2][k] + Gridz[4][2][k] + Gridz[3][3][k] + Gridz[4][3][k]);
        // The surface is raised by 0.002·i only while the files are written, and lowered again
        // afterwards. The bed state then holds a moved surface, while the present grid is the one
        // the run was given.
        for (int i = 0; i <= NoGridLinesX; ++i) {
            for (int j = 0; j <= NoGridLinesY; ++j) Gridz[i][j][k] += 0.002 * i;
        }
        WriteRestartFiles();
        for (int i = 0; i <= NoGridLinesX; ++i) {
            for (int j = 0; j <= NoGridLinesY; ++j) Gridz[i][j][k] -= 0.002 * i;
        }
        // Removing the bed state makes the row where the grid, and so the reference, stays the
        // run's own.
        if (!row.bedres) fs::remove("bedres");
        ZRef = SurfaceZRef = row.before;
        // RestartFromFiles is used here and not readres alone, because the reference levels are
        // kept around the reader, as the last part of the test shows.
        const EngineCall call = Call(RestartFromFiles);
        ASSERT_FALSE(call.ended) << call.log;
        // A NaN in the row stands for the level of the grid given, which is only known once the
        // grid is built.
        const double kept = std::isnan(row.kept) ? given : row.kept;
        EXPECT_NEAR(ZRef, kept, 1e-12);
        EXPECT_NEAR(SurfaceZRef, kept, 1e-12);
        if (row.bedres) {
            // The read node (4, 3) lies 0.002·4 = 0.008 above `given`. This holds only because the
            // four corner nodes share one top level in this channel.
            EXPECT_NEAR(Gridz[4][3][k], given + 0.008, 1e-9) << "the moved surface was read";
        }
    }
    // The reader alone reads, and leaves the reference levels as they are.
    Start();
    WriteRestartFiles();
    ZRef = SurfaceZRef = -1e20;
    const EngineCall read = Call(readres);
    ASSERT_FALSE(read.ended) << read.log;
    EXPECT_EQ(ZRef, -1e20);
    EXPECT_EQ(SurfaceZRef, -1e20);
}

// A missing result file is a warning: what the bed state brought stays, and
// the flow is not marked as initialised.
TEST_F(RestartReader, MissingResultFileEndsTheRunUninitialised) {
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        // For each form, nothing is written, so the file that letter R needs is missing.
        Start(binary ? "F 48 15\n" : "");
        const EngineCall call = Call(readres);
        EXPECT_EQ(FlowInitialisedFlag, 0);
        if (binary) {
            EXPECT_TRUE(call.ended);
            EXPECT_EQ(call.status, kRestartRefusedStatus);
            // Both status texts end in a space, and the comparison includes it.
            EXPECT_STREQ(StatusText, "cannot open file 'resultb' ");
            EXPECT_TRUE(Has(call, " cannot open file 'resultb' for reading "));
            EXPECT_TRUE(Has(call, "Error: no restart from 'resultb': it cannot be opened\n"));
        } else {
            // Letter R asked for a restart: without one the run fails.
            EXPECT_TRUE(call.ended);
            EXPECT_EQ(call.status, kRestartRefusedStatus);
            EXPECT_STREQ(StatusText, "cannot open file result ");
            EXPECT_TRUE(Has(call, "Warning: have not been able to open the file 'result' for reading "));
            EXPECT_TRUE(Has(call, "Error: no restart from 'result': it cannot be opened\n"));
        }
    }
}

// Each row gives the layers the file holds, in file order. Every other layer must keep −99.
TEST_F(RestartReader, BedColumnForms) {
    const struct {
        const char* row;
        std::string control;
        int tsc;
        bool letterH;
        std::vector<int> layers;  // in file order
    } rows[] = {
        {"two layers, the top one first", "", 0, false, {1, 0}},
        {"all layers of the multi-layer bed", "F 134 3\n", 3, false, {2, 1, 0}},
        {"three layers without F 37 3 keep the two-layer form", "F 134 3\n", 0, false, {1, 0}},
        {"all layers of a stack on split faces", "F 134 3\nF 137 1\n", 1, false, {2, 1, 0}},
        {"letter H: layer 1 only", "", 0, true, {1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        // The prefix is common to every row, and each row adds its own settings.
        Start("G 1 10 8 5 2\n" + row.control);
        // FlagTSC is set after Start and before the write, so the writer chooses the bed form from
        // it.
        FlagTSC = row.tsc;
        SetKnownBed();
        WriteRestartFiles();
        if (row.letterH) {
            // The written bed state is rewritten into the older one-layer form before it is read.
            BedresOfOneLayer();
        }
        // The file's layers read back into the layers they came from; the
        // others keep what they hold.
        Scramble();
        const EngineCall call = Call(readres);
        ASSERT_FALSE(call.ended) << call.log;
        ExpectLayersReadBack(row.layers);
        // Values from SetKnownBed: column 3 gives 0.03, and node (4, 2) gives −1 − 0.04 and 0.002
        // × 2.
        EXPECT_DOUBLE_EQ(Broughness[3], 0.03);
        EXPECT_DOUBLE_EQ(GridLevels[3][4][2], -1.04);
        EXPECT_DOUBLE_EQ(GridLevels[1][4][2], 0.002);
    }
}

// A bed state is read back whatever F 37 the reading run has: the form of
// the other setting lands on the layers it was written from, the others
// keep what they hold.
TEST_F(RestartReader, BedFormOfTheOtherF37SettingIsReadBack) {
    const struct {
        const char* row;
        int writeTsc, readTsc;
        std::vector<int> layers;
        const char* warning;  // null: none
    } rows[] = {
        {"two layers of a flow run read by F 37 3", 0, 3, {1, 0},
         "Warning: 'bedres' holds the two-layer form of the bed state (layers 1, 0 per water column), and this run "
         "has 4 bed layers (F 37 3, F 134 4): layers 3, 2 keep their start values\n"},
        {"all layers of F 37 3 read by a flow run", 3, 0, {3, 2, 1, 0}, nullptr},
        {"all layers of F 37 3 read by F 37 3", 3, 3, {3, 2, 1, 0}, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        // Four bed layers in the reading run; the warning text ties them to F 37 3 and F 134 4.
        Start("G 1 10 8 5 2\nF 134 4\n");
        // FlagTSC differs between the write and the read, so the file's form and the reader's
        // setting do not match.
        FlagTSC = row.writeTsc;
        SetKnownBed();
        WriteRestartFiles();
        Scramble();
        FlagTSC = row.readTsc;
        const EngineCall call = Call(readres);
        ASSERT_FALSE(call.ended) << call.log;
        ExpectLayersReadBack(row.layers);
        if (row.warning) {
            const size_t at = call.log.find(row.warning);
            EXPECT_NE(at, std::string::npos) << call.log;
            // The search restarts after the first warning, so a second "keep their start values"
            // anywhere later fails as a repeat.
            EXPECT_EQ(call.log.find("keep their start values", at + std::strlen(row.warning)), std::string::npos) << "once per file";
        } else {
            EXPECT_EQ(call.log.find("keep their start values"), std::string::npos) << call.log;
        }
    }
}

// A restart marks the bed layers as read from `bedres` only when a layer it
// read holds sediment: a sediment run then says that it builds them anew. A
// flow run's layers, written without sediment, leave the mark unset, and a
// mark left from an earlier letter R does not outlive a read that found none.
TEST_F(RestartReader, LayersHoldingSedimentMarkTheBedAsReadFromBedres) {
    const struct {
        const char* row;
        std::string control;
        int tsc;
        std::function<void()> thickness;  // applied to the known bed before it is written
        // `before` is the flag as an earlier letter R left it, and `marked` is what this read must
        // leave.
        int before, marked;
    } rows[] = {
        {"layered bed holding sediment", "F 134 4\n", 3, [] {}, 0, 1},
        {"two-layer form holding sediment", "", 0, [] {}, 0, 1},
        {"layered bed of a flow run, without sediment", "F 134 4\n", 3,
         [] {
             // Setting the size-0 entry of every layer to zero, which this test treats as the
             // layer's thickness, writes a bed holding no sediment.
             for (int layer = 0; layer <= NoBedLayers; ++layer) {
                 for (int b = 1; b <= NoBedCells; ++b) BSedDistrib[layer][0][b] = 0.0;
             }
         },
         1, 0},
        {"sediment in the top layer of the last column alone", "F 134 4\n", 3,
         [] {
             for (int layer = 0; layer <= NoBedLayers; ++layer) {
                 for (int b = 1; b <= NoBedCells; ++b) BSedDistrib[layer][0][b] = 0.0;
             }
             // A single nonzero thickness, in one layer of one column, is enough to set the mark.
             BSedDistrib[NoBedLayers - 1][0][NoBedCells] = 0.02;
         },
         0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        Start("G 1 10 8 5 2\n" + row.control);
        FlagTSC = row.tsc;
        SetKnownBed();
        row.thickness();
        WriteRestartFiles();
        Scramble();
        // Setting the flag before the read separates a mark the read sets from one it inherits.
        // The row that starts at 1 must end at 0.
        BedresLayersReadFlag = row.before;
        const EngineCall call = Call(readres);
        ASSERT_FALSE(call.ended) << call.log;
        EXPECT_FALSE(Has(call, "Have not used 'bedres' file")) << call.log;
        EXPECT_EQ(BedresLayersReadFlag, row.marked);
    }
}

TEST_F(RestartReader, PartitionNames) {
    const struct {
        int part;
        const char* bedres;
        const char* result;
    } rows[] = {{0, "bedres", "result"}, {2, "bedres.mpi2", "result.mpi2"}, {-1, "bedres", "result"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.part);
        Start();
        SetKnownBed();
        // The name of a partition gets ".mpi" and its number. Parts 0 and −1 keep the plain name.
        MpiPart = row.part;
        EXPECT_EQ(RestartFileName("bedres"), row.bedres);
        EXPECT_EQ(RestartFileName("result"), row.result);
        // Resetting MpiPart to 0 makes the writers write under the plain names; the files are then
        // renamed to what partition `part` reads.
        MpiPart = 0;
        WriteRestartFiles();
        MpiPart = row.part;
        // The files are renamed only when the partition's names differ from the plain ones.
        if (std::string(row.result) != "result") {
            fs::rename("result", row.result);
            fs::rename("bedres", row.bedres);
        }
        Scramble();
        const EngineCall call = Call(readres);
        ASSERT_FALSE(call.ended) << call.log;
        // The log names the file actually read, which shows that the reader took the partition's
        // name.
        EXPECT_TRUE(Has(call, std::string("cell values from ") + row.result + " file\n")) << call.log;
        EXPECT_FALSE(Has(call, "Have not used 'bedres' file"));
        EXPECT_DOUBLE_EQ(Broughness[2], 0.02);
        // Removing the files keeps a partition-named file from lingering into the next row.
        fs::remove(row.result);
        fs::remove(row.bedres);
    }
}

TEST_F(RestartReader, DamagedOrMismatchingFiles) {
    // The channel: 8 x 6 columns of 3 cells; bedres line 3 holds node (1, 1),
    // line 66 water column 1.
    constexpr int kNodeLines = 9 * 7;
    constexpr int kFirstColumnLine = 2 + kNodeLines;  // 0-based
    const struct {
        const char* row;
        std::function<void()> damage;
        int status;  // 0: the run goes on
        std::vector<std::string> log;
        // Every row sets this to false; the member default covers a row that leaves it out.
        bool initialised = true;
    } rows[] = {
        {"result cut inside cell record 11",
         [] {
             EditLines("result", [](std::vector<std::string>& l) {
                 l.resize(6 + 11);
                 l.back() = l.back().substr(0, 20);
             });
         },
         kRestartRefusedStatus,
         {"Error reading the 'result' file at line 17: the C line holds too few values: its line ends before its v "
          "(value 3), a number (m/s)\n",
          "Error: no restart from 'result': line 17: the C line holds too few values"},
         false},
        {"a record outside the grid is refused at its line",
         [] {
             EditLines("result", [](std::vector<std::string>& l) {
                 l.insert(l.begin() + 7, {"C 999999 1 2 3 4 5 6", "C 0 1 2 3 4 5 6", "C -3 1 2 3 4 5 6",
                                          "F 0 1.5", "F 999999 1.5"});
             });
         },
         kRestartRefusedStatus,
         {"Error reading the 'result' file at line 8: the C line's cell (value 1) is 999999: it lies outside the grid "
          "(the grid has 144 cells)\n",
          "Error: no restart from 'result': line 8: the C line's cell (value 1) is 999999"},
         false},
        {"a value that is not a number",
         [] { EditLines("result", [](std::vector<std::string>& l) { l[6 + 4] = "C 5 1 2 nan 4 5 6"; }); },
         kRestartRefusedStatus,
         {"Error reading the 'result' file at line 11: the C line's w (value 4) must be a number (m/s); it is 'nan'\n",
          "Error: no restart from 'result': line 11: the C line's w (value 4) must be a number"},
         false},
        {"a number cut at its exponent",
         [] { EditLines("result", [](std::vector<std::string>& l) { l[6 + 4] = "C 5 6.35979200e- 2 3 4 5 6"; }); },
         kRestartRefusedStatus,
         {"Error reading the 'result' file at line 11: the C line's u (value 2) must be a number (m/s); it is "
          "'6.35979200e-'\n"},
         false},
        {"a number cut at its exponent, the exponent following",
         [] {
             EditLines("result", [](std::vector<std::string>& l) {
                 // The cut exponent and its digits become two words, "6.35979200e-" and "04". The
                 // first word must be refused on its own, and not joined with the next one into a
                 // number.
                 std::vector<std::string> w = Words(l[6 + 4]);
                 w[2] = "6.35979200e-";
                 w.insert(w.begin() + 3, "04");
                 l[6 + 4] = Line(w);
             });
         },
         kRestartRefusedStatus,
         {"Error reading the 'result' file at line 11: the C line's u (value 2) must be a number (m/s); it is "
          "'6.35979200e-'\n"},
         false},
        {"a line end lost between two records",
         [] {
             EditLines("result", [](std::vector<std::string>& l) {
                 l[6 + 4] += " " + l[6 + 5];
                 l.erase(l.begin() + 6 + 5);
             });
         },
         kRestartRefusedStatus,
         {"Error reading the 'result' file at line 11: 'C' follows the values of the C line, which end there\n"},
         false},
        {"a NUL inside a number",
         [] { EditLines("result", [](std::vector<std::string>& l) { l[6 + 4] = std::string("C 5 1\0.5 2 3 4 5 6", 18); }); },
         kRestartRefusedStatus,
         {"Error: no restart from 'result': line 11: it holds the control byte \\x00, byte 6 of the line\n"},
         false},
        {"a record given twice in place of another",
         [] { EditLines("result", [](std::vector<std::string>& l) { l[6 + 5] = l[6 + 4]; }); },
         kRestartRefusedStatus,
         {"Warning: 'result' gave 143 of the 144 cell values",
          "Error: no restart from 'result': it does not hold every cell and surface of the grid as numbers\n"},
         false},
        {"the inverse coefficients cut short",
         [] { EditLines("result", [](std::vector<std::string>& l) { l.resize(l.size() - 3); }); },
         kRestartRefusedStatus,
         {"Warning: 'result' gave 141 of the 144 inverse coefficients of the grid\n",
          "Error: no restart from 'result': it does not hold the inverse coefficient of every cell\n"},
         false},
        {"result of another grid",
         [] { EditLines("result", [](std::vector<std::string>& l) { l[4] = "U 1 145 5 1 0 0"; }); },
         kRestartRefusedStatus,
         {"Error reading result file, array size is not correct\n",
          "Number of cells in grid is 144, and number of cells in result file is 145\n",
          "read if the F 37 data set is larger than zero\n", "No. points in grid: ",
          "No. cells in grid: 144, no. cells in result file: 145\n", "No. surfaces in grid: ", "MaxDepth = ",
          "an H at the end of the F 2 data set. Then read this file before reading the result file\n", "Error: no restart from 'result': its counts (the U line) do not fit the grid\n"},
         false},
        {"U line cut short",
         [] { EditLines("result", [](std::vector<std::string>& l) { l[4] = "U 1 144"; }); },
         kRestartRefusedStatus,
         {"Error reading the 'result' file at line 5: the U line holds too few values: its line ends before its faces "
          "(value 3)"},
         false},
        {"bedres of another G 1",
         [] {
             EditLines("bedres", [](std::vector<std::string>& l) {
                 // The second bedres line's words 3 and 4 are the z grid-line count and the
                 // sediment-size count, as the two messages show: 6 against 5, and 3 against 1.
                 std::vector<std::string> w = Words(l[1]);
                 w[3] = "6";
                 w[4] = "3";
                 l[1] = Line(w);
             });
         },
         -3,
         {"Error in reading bedres file: array size is not correct\n",
          "Number of bedres grid lines in k direction is 6, and in control file 5.\n",
          "Number of bedres sediment sizes is 3, and in control file 1.\n"},
         false},
        {"damaged title",
         [] { EditLines("bedres", [](std::vector<std::string>& l) { l[0] = "Results from somewhere"; }); },
         -3,
         {"Error in reading bedres file 'bedres' at line 1: expected the title line"},
         false},
        {"size line without the cell count",
         [] { EditLines("bedres", [](std::vector<std::string>& l) { l[1] = l[1].substr(0, l[1].rfind(' ')); }); },
         -3,
         {"at line 2: the K line holds too few values: its line ends before its cells (value 7)"},
         false},
        {"node line deleted",
         [] { EditLines("bedres", [](std::vector<std::string>& l) { l.erase(l.begin() + 2 + 8); }); },
         -3,
         {"at line 11: expected the node line of i = 2, j = 2, followed by five numbers\n",
          "The line reads: '2 3 "},
         false},
        {"a NUL inside a bedres level",
         [] {
             EditLines("bedres", [](std::vector<std::string>& l) {
                 std::vector<std::string> w = Words(l[2]);
                 // The length 10 keeps the NUL inside the replaced level.
                 w[3] = std::string("-1\0.000000", 10);
                 l[2] = Line(w);
             });
         },
         -3,
         {"at line 3: it holds the control byte \\x00, byte "},
         false},
        {"a NUL inside a bedres column value",
         [] {
             EditLines("bedres", [](std::vector<std::string>& l) {
                 std::vector<std::string> w = Words(l[kFirstColumnLine]);
                 w[2] = std::string("1\0.5", 4);
                 l[kFirstColumnLine] = Line(w);
             });
         },
         -3,
         {"at line 66: it holds the control byte \\x00, byte "},
         false},
        {"node line with a value missing",
         [] {
             EditLines("bedres", [](std::vector<std::string>& l) { l[2] = l[2].substr(0, l[2].rfind(' ')); });
         },
         -3,
         {"at line 3: the node line holds too few values: its line ends before its bed change (value 7)"},
         false},
        {"column line with a value missing",
         [] {
             EditLines("bedres", [](std::vector<std::string>& l) {
                 std::vector<std::string> w = Words(l[kFirstColumnLine + 4]);
                 w.pop_back();
                 l[kFirstColumnLine + 4] = Line(w);
             });
         },
         -3,
         {"at line 70: expected the line of water column 5 with 9 numbers, found 8 words\n"},
         false},
        {"column lines out of step",
         [] { EditLines("bedres", [](std::vector<std::string>& l) { l.erase(l.begin() + kFirstColumnLine); }); },
         -3,
         {"at line 66: expected the line of water column 1, found the number 2\n"},
         false},
        {"bottom cell outside the grid",
         [] {
             EditLines("bedres", [](std::vector<std::string>& l) {
                 std::vector<std::string> w = Words(l[kFirstColumnLine + 1]);
                 // Word 1 of a column line is its bottom cell; 145 lies one past the grid's 144.
                 w[1] = "145";
                 l[kFirstColumnLine + 1] = Line(w);
             });
         },
         -3,
         {"at line 67: the bottom cell 145 of water column 2 lies outside 0 to 144\n"},
         false},
        // Node levels that contradict the rest of the file: the damaged line
        // is named, before any grid is built on them.
        {"water below the bed of a node under water",
         [] { EditLines("bedres", [](std::vector<std::string>& l) { l[48] = WithWord(l[48], 4, "-0.5"); }); },
         -3,
         {"Error in reading bedres file 'bedres' at line 49: the water of node (7,5) lies at -0.5 m, below its bed "
          "(0 m), where the water of the nodes beside it stands above that bed (1 m at node (6,5), line 42): a node "
          "under water holds water\n"},
         false},
        {"water at the bed of a node under water",
         [] { EditLines("bedres", [](std::vector<std::string>& l) { l[48] = WithWord(l[48], 4, "0"); }); },
         -3,
         {"Error in reading bedres file 'bedres' at line 49: the water of node (7,5) lies at 0 m, at its bed (0 m)"},
         false},
        {"bed 900 m above its water",
         [] { EditLines("bedres", [](std::vector<std::string>& l) { l[48] = WithWord(l[48], 3, "900"); }); },
         -3,
         {"Error in reading bedres file 'bedres' at line 49: the bed of node (7,5) lies at 900 m, higher than the "
          "grid's levels (up to 1 m) by more than 100 times its depth (1 m): no bed change raises a bed so far\n"},
         false},
        {"water 2 m above the largest depth",
         [] { EditLines("bedres", [](std::vector<std::string>& l) { l[48] = WithWord(l[48], 4, "3.0"); }); },
         -3,
         {"Error in reading bedres file 'bedres' at line 49: the water of node (7,5) stands 3 m above its bed, deeper "
          "than the largest depth of the size line (line 2), 1 m, which the grid of the file was built with: the grid "
          "built anew on its levels gives the column of node "},
         false},
        {"bedres ends early",
         [] { EditLines("bedres", [](std::vector<std::string>& l) { l.resize(l.size() - 1); }); },
         -3,
         {"Error in reading bedres file 'bedres': it ends after line 112, before the line of water column 48\n"},
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        Start();
        // The line numbers and counts in the expected messages hold only for 144 cells in 48
        // columns.
        ASSERT_EQ(NoCells, 144);
        ASSERT_EQ(NoBedCells, 48);
        WriteRestartFiles();
        row.damage();
        const EngineCall call = Call(readres);
        // The run is expected to end exactly when the row gives a nonzero status.
        EXPECT_EQ(call.ended, row.status != 0) << call.log;
        if (row.status != 0) {
            EXPECT_EQ(call.status, row.status);
        }
        ExpectInOrder(call, row.log);
        EXPECT_EQ(FlowInitialisedFlag, row.initialised ? 1 : 0);
        if (row.status == 0 && !row.initialised) {
            EXPECT_STREQ(StatusText, " Error reading result file        ");
            EXPECT_EQ(ResultFluxesReadFlag, 0);
        }
    }
}

// The eight bytes of the double at `index` of a written resultb replaced.
void PutBinaryValue(size_t index, const std::string& bytes) {
    std::string file = ReadHere("resultb");
    // The replacement must lie wholly inside the written file; a value past its end fails here.
    ASSERT_LE((index + 1) * sizeof(double), file.size());
    file.replace(index * sizeof(double), sizeof(double), bytes);
    WriteHere("resultb", file);
}

// The eight bytes of `v` as it is stored in memory.
std::string DoubleBytes(double v) {
    std::string bytes(sizeof v, '\0');
    std::memcpy(bytes.data(), &v, sizeof v);
    return bytes;
}

// Index of a value in the resultb of the channel's 144 cells: array `a` of
// the cell arrays (u v w k e p) or, after them, the fluxes (a = 6) and the
// inverse coefficients (a = 7).
size_t BinaryIndex(int a, int n) {
    // Each cell array takes 145 doubles, slot 0 and 144 cells. With a = 6, the same formula gives
    // the flux of surface n at 870 + n. The inverse coefficients start after the fluxes'
    // NoSurfaces + 1 doubles. For example, u of cell 1 is index 1, or byte 8, and k of cell 17 is
    // index 3·145 + 17 = 452.
    const size_t cells = 145;
    if (a < 7) return static_cast<size_t>(a) * cells + static_cast<size_t>(n);
    return 6 * cells + static_cast<size_t>(NoSurfaces) + 1 + static_cast<size_t>(n);
}

// A damaged value or a record where none belongs, in either form of the
// result, refuses the restart and says which record it is; the same files
// undamaged restart.
TEST_F(RestartReader, DamagedValuesAndMisplacedRecordsAreRefusedNamingTheRecord) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    // Eight 0xFF bytes make an IEEE-754 double with every exponent bit set and a nonzero fraction,
    // which is a NaN.
    const std::string ff(8, '\xff');
    // Lines of the text result (1-based): 6 header lines, the cells from line
    // 7, then the surfaces, then the inverse coefficients.
    const auto lastLine = [] { return 6 + 144 + NoSurfaces + 144; };
    const struct {
        const char* row;
        bool binary;
        std::function<void()> damage;
        std::function<std::vector<std::string>()> log;  // in order; empty: the restart goes on
    } rows[] = {
        {"resultb as written", true, [] {}, [] { return std::vector<std::string>{}; }},
        {"result as written", false, [] {}, [] { return std::vector<std::string>{}; }},
        {"resultb: NaN in k of cell 17", true, [&] { PutBinaryValue(BinaryIndex(3, 17), DoubleBytes(nan)); },
         [] {
             return std::vector<std::string>{"Error reading 'resultb' file\n",
                                             "'resultb' holds 1 values that are not finite numbers\n",
                                             "Error: no restart from 'resultb': the k of cell 17 is not a finite "
                                             "number (NaN, at byte " + std::to_string(8 * (3 * 145 + 17)) + ")\n"};
         }},
        {"resultb: eight bytes 0xFF in the flux of surface 5, and in epsilon of cell 144", true,
         [&] {
             // The epsilon of cell 144 (index 4·145 + 144 = 724) lies before the flux of surface 5
             // (index 870 + 5 = 875), so the epsilon is the one named.
             PutBinaryValue(BinaryIndex(6, 5), ff);
             PutBinaryValue(BinaryIndex(4, 144), ff);
         },
         [] {
             // The first in the file is named.
             return std::vector<std::string>{"'resultb' holds 2 values that are not finite numbers\n",
                                             "Error: no restart from 'resultb': the epsilon of cell 144 is not a "
                                             "finite number (NaN, at byte " + std::to_string(8 * (4 * 145 + 144)) +
                                                 ")\n"};
         }},
        {"resultb: +inf in the inverse coefficient of cell 144", true,
         [&] { PutBinaryValue(BinaryIndex(7, 144), DoubleBytes(inf)); },
         [] {
             return std::vector<std::string>{"Error: no restart from 'resultb': the inverse coefficient of cell 144 "
                                             "is not a finite number (+inf, at byte " +
                                             std::to_string(8 * BinaryIndex(7, 144)) + ")\n"};
         }},
        {"resultb: -inf in u of cell 1", true, [&] { PutBinaryValue(BinaryIndex(0, 1), DoubleBytes(-inf)); },
         [] {
             return std::vector<std::string>{
                 "Error: no restart from 'resultb': the u of cell 1 is not a finite number (-inf, at byte 8)\n"};
         }},
        {"resultb: NaN in the slot of no cell", true, [&] { PutBinaryValue(BinaryIndex(5, 0), ff); },
         [] {
             // Slot 0 of the pressures, index 5·145 = 725 or byte 5800, is checked like the slots
             // of real cells.
             return std::vector<std::string>{"Error: no restart from 'resultb': the p of cell 0 is not a finite "
                                             "number (NaN, at byte " + std::to_string(8 * 5 * 145) + ")\n"};
         }},
        {"result: inf in the flux of surface 3", false,
         [] { EditLines("result", [](std::vector<std::string>& l) { l[6 + 144 + 2] = "F 3 inf"; }); },
         [] {
             return std::vector<std::string>{"Error reading the 'result' file at line 153: the F line's flux (value 2) "
                                             "must be a number (kg/s); it is 'inf'\n",
                                             "Error: no restart from 'result': line 153: the F line's flux"};
         }},
        {"result: an inverse coefficient beyond the range of a double", false,
         [] { EditLines("result", [](std::vector<std::string>& l) { l[6 + 144 + NoSurfaces] = "I 1 1e999"; }); },
         [] {
             return std::vector<std::string>{"Error reading the 'result' file at line " +
                                                 std::to_string(6 + 144 + NoSurfaces + 1) +
                                                 ": the I line's value (value 2) must be a number; it is '1e999'\n"};
         }},
        {"result: a stray cell record after the inverse coefficients", false,
         [] { EditLines("result", [](std::vector<std::string>& l) { l.push_back("C 1 0 0 0 0 0 0"); }); },
         [&] {
             // The record is appended after the last line.
             const std::string line = std::to_string(lastLine() + 1);
             return std::vector<std::string>{
                 "Skipped 1 records of 'result' where none belongs (out of the order cells, surfaces, inverse "
                 "coefficients, or given before)\n",
                 "The first is line " + line + ": 'C 1 0 0 0 0 0 0'\n",
                 "Error: no restart from 'result': line " + line + ", 'C 1 0 0 0 0 0 0', is a record where none "
                 "belongs\n"};
         }},
        {"result: a surface given again among the inverse coefficients", false,
         [] { EditLines("result", [](std::vector<std::string>& l) { l.insert(l.end() - 3, "F 7 0.5"); }); },
         [&] {
             const std::string line = std::to_string(lastLine() - 2);
             return std::vector<std::string>{"Error: no restart from 'result': line " + line +
                                             ", 'F 7 0.5', is a record where none belongs\n"};
         }},
        {"result: a cell given twice", false,
         [] { EditLines("result", [](std::vector<std::string>& l) { l.insert(l.begin() + 6 + 144, "C 9 0 0 0 0 0 0"); }); },
         [] {
             return std::vector<std::string>{"Error: no restart from 'result': line 151, 'C 9 0 0 0 0 0 0', is a record "
                                             "where none belongs\n"};
         }},
        {"result: a D line of a block the grid does not hold, without its records", false,
         [] { EditLines("result", [](std::vector<std::string>& l) { l.insert(l.begin() + 5, "D 321 1328"); }); },
         [] {
             return std::vector<std::string>{
                 "Error reading result file: line 6, 'D 321 1328', gives a depth-averaged block of 321 cells and "
                 "1328 surfaces, and the records after it give 0 cells, 0 surfaces and 0 inverse coefficients of it\n",
                 "Error: no restart from 'result': its depth-averaged block (the D line, line 6) does not fit the "
                 "records after it\n"};
         }},
        {"result: a second D line", false,
         [] { EditLines("result", [](std::vector<std::string>& l) { l.insert(l.begin() + 5, {"D 2 2", "D 2 2"}); }); },
         [] {
             return std::vector<std::string>{"Error reading the 'result' file at line 7: a second D line\n",
                                             "Error reading result file: line 7 gives the D line again; the file "
                                             "holds one depth-averaged block, given on line 6\n",
                                             "Error: no restart from 'result': its depth-averaged block (the D line, "
                                             "line 6) is given again on line 7\n"};
         }},
        {"result: a D line after the records", false,
         [] { EditLines("result", [](std::vector<std::string>& l) { l.insert(l.begin() + 8, "D 2 2"); }); },
         [] {
             return std::vector<std::string>{"Error reading result file: line 9, 'D 2 2', gives a depth-averaged block "
                                             "after the records it numbers\n",
                                             "Error: no restart from 'result': its depth-averaged block (the D line, "
                                             "line 9) stands after records\n"};
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        Start(row.binary ? "F 48 15\n" : "");
        ASSERT_EQ(NoCells, 144);
        // Finite, distinct coefficients are written, so only the damage can refuse the file.
        for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 1.0 / (3.0 + c);
        WriteRestartFiles();
        row.damage();
        Scramble();
        const EngineCall call = Call(readres);
        const std::vector<std::string> log = row.log();
        // An empty list marks an undamaged file, which must restart.
        if (log.empty()) {
            ASSERT_FALSE(call.ended) << call.log;
            EXPECT_EQ(FlowInitialisedFlag, 1);
            EXPECT_DOUBLE_EQ(Pres[NoCells], 9810.0 * NoCells);
            continue;
        }
        EXPECT_TRUE(call.ended);
        EXPECT_EQ(call.status, kRestartRefusedStatus);
        EXPECT_EQ(FlowInitialisedFlag, 0);
        ExpectInOrder(call, log);
    }
}

// A resultb of another size is refused before any value is read.
TEST_F(RestartReader, ResultbOfAnotherSizeEndsTheRunBeforeAnyValueIsRead) {
    const struct {
        const char* row;
        long delta;  // bytes added to the file
    } rows[] = {{"one double short", -8}, {"one double too many", 8}, {"empty", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        Start("F 48 15\n");
        // Only the result file is written; the size check does not need a bed state.
        ASSERT_FALSE(Call([] { WriteResultFile(1); }).ended);
        std::string bytes = ReadHere("resultb");
        const size_t size = bytes.size();
        if (row.delta == 0) {
            bytes.clear();
        } else if (row.delta < 0) {
            bytes.resize(size - 8);
        } else {
            bytes += std::string(8, '\0');
        }
        WriteHere("resultb", bytes);
        Scramble();
        const EngineCall call = Call(readres);
        EXPECT_TRUE(call.ended);
        EXPECT_EQ(call.status, kRestartRefusedStatus);
        EXPECT_TRUE(Has(call, "Error reading 'resultb' file\n"));
        EXPECT_TRUE(Has(call, "Error: no restart from 'resultb': its size does not fit the grid\n"));
        // The message gives the size of both forms: the full one and the one 145·8 bytes shorter
        // without the inverse coefficients.
        EXPECT_TRUE(Has(call, "The grid needs " + std::to_string(size) + " bytes (144 cells, " +
                                  std::to_string(NoSurfaces) + " surfaces; " + std::to_string(size - 145 * 8) +
                                  " in the form without the inverse coefficients), and the file holds " +
                                  std::to_string(bytes.size()) + "\n"))
            << call.log;
        // Cell 1 still holds −99, so no value was read before the size was refused.
        EXPECT_EQ(Cu[1], -99.0);
        EXPECT_EQ(FlowInitialisedFlag, 0);
    }
}

// A depth-averaged block behind the channel has no node lines: the reader
// passes it over as the writer does and stays on the right nodes.
TEST_F(RestartReader, DepthAveragedBlockHasNoNodeLines) {
    Start();
    SetKnownBed();
    // A second block, a copy of the first marked as depth-averaged, stands behind the channel.
    NoBlocks = 2;
    BlockTable[2] = BlockTable[1];
    BlockTable[2].depthAveraged = 1;
    WriteRestartFiles();
    // 2 header lines, 63 node lines and 48 column lines: the depth-averaged block adds no node
    // line.
    ASSERT_EQ(SplitLines(ReadHere("bedres")).size(), 2u + 63u + 48u);
    Scramble();
    const EngineCall call = Call(readres);
    ASSERT_FALSE(call.ended) << call.log;
    EXPECT_TRUE(Has(call, "Have read 144 cell values from result file\n")) << call.log;
    // The last node (9, 7) and the last column get their own values, −1.09, 0.007 and 0.48. This
    // shows the reader did not shift onto a line that belongs to the block.
    EXPECT_DOUBLE_EQ(GridLevels[3][9][7], -1.09);
    EXPECT_DOUBLE_EQ(GridLevels[1][9][7], 0.007);
    EXPECT_DOUBLE_EQ(Broughness[48], 0.48);
}

}  // namespace
