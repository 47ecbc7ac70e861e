// Every stored `unstruc` of the fixtures and the examples reads to the grid
// it always read to: a digest of every array the reader fills (and of the
// cells a version-4 file is built into) is kept with the tests. The same
// digest is what the damage table compares of `unstruc` in its versions 2,
// 3 and 4.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <map>
#include <string>
#include <vector>

#include "base/described_file.h"
#include "base/text_input.h"
#include "grid/grid_services.h"
#include "input/file_descriptions.h"
#include "state/globals.h"
#include "tests/grid/unstruc_case.h"
#include "tests/support/control_text.h"
#include "tests/support/damage_subjects.h"
#include "tests/support/grid_engine.h"

namespace {

// FNV-1a over the bytes of the values, in the order they are fed.
class Digest {
public:
    void add(const void* data, size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t k = 0; k < size; ++k) hash_ = (hash_ ^ b[k]) * 1099511628211ULL;
        count_ += size;
    }
    void add(int v) { add(&v, sizeof v); }
    void add(double v) { add(&v, sizeof v); }
    std::string text() const {
        char t[64];
        std::snprintf(t, sizeof t, "%zu bytes %016llx", count_, static_cast<unsigned long long>(hash_));
        return t;
    }

private:
    uint64_t hash_ = 14695981039346656037ULL;
    size_t count_ = 0;
};

// Everything a read of `unstruc` leaves: points, cells, faces, blocks,
// edges, groups, nodes and block-boundary records.
std::string GridDigest() {
    Digest d;
    for (int v : {NoPoints, NoCells, NoSurfaces, NoBlocks, NoEdges, NoEdgePairs, NoBoundaryCells, FileNoCells,
                  FileNoSurfaces, ReadUnstrucVersion}) {
        d.add(v);
    }
    for (int p = 1; p <= NoPoints; ++p) {
        d.add(Px1[p]);
        d.add(Py1[p]);
        d.add(Pz1[p]);
    }
    Array1<int>* const cell[] = {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7,
                                 &Cpoint8, &Csurfs,  &Csurfe,  &Csurfn,  &Csurfw,  &Csurfb,  &Csurft,
                                 &Ccells,  &Ccelle,  &Ccelln,  &Ccellw,  &Ccellb,  &Ccellt};
    for (int c = 1; c <= NoCells; ++c) {
        for (Array1<int>* a : cell) d.add((*a)[c]);
    }
    Array1<int>* const face[] = {&Fpoint1, &Fpoint2, &Fpoint3, &Fpoint4, &Fcell1, &Fcell2};
    for (int s = 1; s <= NoSurfaces; ++s) {
        for (Array1<int>* a : face) d.add((*a)[s]);
    }
    for (int b = 1; b <= NoBlocks; ++b) {
        for (int f = 0; f < BlockRecord::kInts; ++f) d.add(BlockTable[b].intField(f));
        d.add(BlockTable[b].real1);
        d.add(BlockTable[b].real2);
    }
    for (int e = 0; e < NoEdges; ++e) {
        d.add(EdgeList[e].iA);
        d.add(EdgeList[e].iB);
        d.add(EdgeList[e].jA);
        d.add(EdgeList[e].jB);
    }
    for (int p = 1; p <= NoEdgePairs; ++p) {
        d.add(EdgePairs[p][0]);
        d.add(EdgePairs[p][1]);
    }
    for (int g = 1; g < kDischargeGroups; ++g) {
        const DischargeGroupRecord& r = DischargeGroups[g];
        for (int v : {r.groupType, r.groupMode, r.inflowComponent, r.fromLevel, r.toLevel, r.noSurfaces, r.noPoints}) {
            d.add(v);
        }
        d.add(r.discharge);
        d.add(r.inflowConc);
        for (int k = 0; k < r.noSurfaces; ++k) d.add(r.surfaceList[k]);
        for (int k = 0; k < r.noPoints; ++k) {
            d.add(r.pointX[k]);
            d.add(r.pointY[k]);
        }
    }
    for (const SourceCellGroup& r : SourceCellGroups) {
        d.add(r.equation);
        d.add(r.noCells);
        d.add(r.amount);
        for (int k = 0; k < r.noCells; ++k) d.add(r.cells[k]);
    }
    for (int i = 0; i <= NoGridLinesX + 1; ++i) {
        for (int j = 0; j <= NoGridLinesY + 1; ++j) {
            d.add(Gridx[i][j]);
            d.add(Gridy[i][j]);
            for (int k : {0, 1, NoGridLinesZ, NoGridLinesZ + 1}) d.add(Gridz[i][j][k]);
        }
    }
    for (int r = 1; r <= NoBoundaryCells; ++r) {
        for (int v : {BoundaryCellCode[r], BoundaryCellSurface[r], BoundaryCellNo[r], BoundaryCellBlock[r]}) d.add(v);
        d.add(BoundaryCellValue[r]);
        for (int k = 0; k < 4; ++k) {
            d.add(BoundaryCellPartner[r][k]);
            d.add(BoundaryCellWeight[r][k]);
            for (int x = 0; x < 3; ++x) d.add(BoundaryCellPartnerXyz[r][k][x]);
        }
    }
    return d.text();
}

std::string WholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stored grids, each in its project with its `control`.
const std::vector<std::string>& StoredGrids() {
    static const std::vector<std::string> dirs = {
        "tests/fixtures/unit_cube",
        "tests/fixtures/two_blocks_v4",
        "tests/fixtures/multiblock/conn-rows",
        "tests/fixtures/multiblock/conn-rows-4-6",
        "tests/fixtures/multiblock/conn-rows-4-8",
        "tests/fixtures/multiblock/conn-rows-4-12",
        "tests/fixtures/multiblock/conn-rows-8-4",
        "tests/fixtures/multiblock/conn-rows-12-4",
        "tests/fixtures/multiblock/conn-rows-equal",
        "tests/fixtures/multiblock/conn-rows-turned",
        "tests/fixtures/multiblock/edges-bed-step",
        "tests/fixtures/multiblock/edges-matching",
        "tests/fixtures/multiblock/f130-flow",
        "tests/fixtures/multiblock/outflow-across-join",
        "tests/fixtures/multiblock/split-readback",
        "tests/fixtures/multiblock/split-rising-bed",
        "examples/channel",
        "examples/river",
    };
    return dirs;
}

// Sets up the project of `dir` in the current directory, as the run reads
// its grid.
void StartOn(const std::string& dir) {
    const std::string root = std::string(RIVAX_TESTS_DIR) + "/../" + dir;
    for (const char* name : {"control", "unstruc", "koordina"}) {
        const std::string text = WholeFile(root + "/" + name);
        if (!text.empty()) WriteHere(name, text);
    }
    const EngineCall start = StartEngineHere();
    ASSERT_FALSE(start.ended) << dir << "\n" << start.log;
}

TEST(UnstrucStoredFiles, EachReadsToTheGridItAlwaysReadTo) {
    std::string got;
    for (const std::string& dir : StoredGrids()) {
        InProjectDir here;
        StartOn(dir);
        const EngineCall read = CallEngine([] { return ReadUnstructure(); });
        ASSERT_FALSE(read.ended) << dir << "\n" << read.log;
        ASSERT_EQ(read.result, 0) << dir << "\n" << read.log;
        got += dir + ": " + GridDigest() + "\n";
    }
    const std::string golden = std::string(RIVAX_FIXTURES) + "/read_back/unstruc_grids.txt";
    if (std::getenv("RIVAX_WRITE_GOLDEN") != nullptr) std::ofstream(golden) << got;
    EXPECT_EQ(got, Fixture("read_back", "unstruc_grids.txt"));
}

// The description the writer writes by reads every stored grid: its records
// follow the counts of the head line, the blocks and the groups to the end.
TEST(UnstrucStoredFiles, EachReadsThroughItsDescription) {
    for (const std::string& dir : StoredGrids()) {
        InProjectDir here;
        StartOn(dir);
        const FileDescription d = DescribeUnstruc();
        InputFile in("unstruc");
        std::vector<FileRecord> records;
        const EngineCall read = CallEngine([&] {
            records = ReadDescribedFile(d, in.get());
            return 0;
        });
        ASSERT_FALSE(read.ended) << dir << "\n" << read.log;
        // Every line is a record but the blank surface lines of the groups
        // without surfaces.
        int lines = 0;
        for (const std::string& l : SplitLines(WholeFile(std::string(RIVAX_TESTS_DIR) + "/../" + dir + "/unstruc"))) {
            lines += l.find_first_not_of(" \t\r") == std::string::npos ? 0 : 1;
        }
        EXPECT_EQ(static_cast<int>(records.size()), lines) << dir;
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.front().spec->name, "head line");
    }
}

// ---- the damage table's subjects ----

// The unit cube with a discharge group of two faces and a point, a
// source-cell group of its cell, a side edge, an edge pair and a
// block-boundary record: every line of version 3. `columns` gives the
// version-2 form, with rows of bottom cells in place of the node lines.
std::string CubeWithEveryLine(bool rows) {
    std::vector<std::string> lines = SplitLines(CubeText());
    lines.at(0) = rows ? "2 1 6 1 1 1 1 8 4 4" : "3 1 6 1 1 1 1 8";
    lines.at(17) = "1 0 0 1 151 2 1 0.000000 0.000000";
    lines.at(18) = "2 3 ";
    lines.insert(lines.begin() + 19, "1.000000 0.500000");
    // The first source-cell group, after the nine groups.
    lines.at(36) = "3 1 1.000000 1 ";
    if (rows) {
        lines.resize(lines.size() - 4);
        // The cube's block is column (2,2) of the 4 by 4 grid lines.
        for (int i = 1; i <= 5; ++i) lines.push_back(i == 2 ? " 0 1 0 0 0" : " 0 0 0 0 0");
    }
    lines.insert(lines.begin() + 17, {"1 2 1 1", "2 5"});
    lines.insert(lines.end(), {"1 3 1 1 0.500000", "1 0.250000 0.000000 0.000000 1.000000",
                               "0 0.000000 0.000000 0.000000 0.000000", "0 0.000000 0.000000 0.000000 0.000000",
                               "0 0.000000 0.000000 0.000000 0.000000"});
    return JoinText(lines);
}

// Starts the engine on `control`, as letter U finds the run.
void StartWith(const std::string& control) {
    WriteHere("control", control);
    const EngineCall start = StartEngineHere();
    if (start.ended || start.result != 0) throw std::runtime_error("the engine did not start:\n" + start.log);
}

std::string ReadGrid() {
    const int result = ReadUnstructure();
    if (result != 0) throw RunExit{result};
    return GridDigest();
}

const std::map<std::string, std::string> kUnstrucHarmless = {
    {"a byte-order mark", "same: an editor's mark before the first line is passed over"},
};

const RegisterDamageSubject kUnstrucV2(DamageSubject{
    "unstruc", CubeWithEveryLine(true), [] { StartWith(kCubeControl); }, ReadGrid, kUnstrucHarmless});
const RegisterDamageSubject kUnstrucV3(DamageSubject{
    "unstruc", CubeWithEveryLine(false), [] { StartWith(kCubeControl); }, ReadGrid, kUnstrucHarmless});
const RegisterDamageSubject kUnstrucV4(DamageSubject{"unstruc", Fixture("two_blocks_v4", "unstruc"),
                                                     [] { StartWith(Fixture("two_blocks_v4", "control") + "F 65 100 200 100 10 10\n"); }, ReadGrid,
                                                     kUnstrucHarmless});

// The subjects themselves: each is a legal file of its version.
TEST(UnstrucStoredFiles, TheDamageTablesFilesAreLegal) {
    int version = 2;
    for (const DamageSubject& s : DamageSubjects()) {
        if (s.file != "unstruc") continue;
        SCOPED_TRACE(version);
        InProjectDir here;
        s.setUp();
        WriteHere("unstruc", s.legal);
        const EngineCall read = CallEngine([&] { return ReadUnstructure(); });
        ASSERT_FALSE(read.ended) << read.log;
        ASSERT_EQ(read.result, 0) << read.log;
        EXPECT_EQ(ReadUnstrucVersion, version);
        if (version < 4) {
            EXPECT_EQ(NoEdges, 1);
            EXPECT_EQ(NoBoundaryCells, 1);
            EXPECT_EQ(DischargeGroups[1].noSurfaces, 2);
            EXPECT_EQ(SourceCellGroups[0].noCells, 1);
        }
        ++version;
    }
    EXPECT_EQ(version, 5);
}

}  // namespace
