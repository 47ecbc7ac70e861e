// Every stored `unstruc` of the fixtures and the examples reads to the grid
// it always read to: a digest of every array the reader fills (and of the
// cells a version-4 file is built into) is kept with the tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/described_file.h"
#include "base/text_input.h"
#include "grid/grid_services.h"
#include "input/file_descriptions.h"
#include "state/globals.h"
#include "tests/support/control_text.h"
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

}  // namespace
