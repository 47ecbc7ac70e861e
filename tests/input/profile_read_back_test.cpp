// What the readers of `cyclic`, `inflow`, `inspace` and `vegdata` store from
// every legal file of theirs the project knows, against the values the
// earlier reader stored from the same files (tests/fixtures/read_back/
// profiles.txt): stored projects must read exactly as before. The same
// set-ups and readings give the damage table its rows for these files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/log.h"
#include "input/input_services.h"
#include "state/globals.h"
#include "tests/support/channel_input_files.h"
#include "tests/support/control_text.h"
#include "tests/support/damage_subjects.h"
#include "tests/support/grid_engine.h"

namespace {

// Seventeen significant digits print each double so it reads back to the same value, e.g. 0.1 as
// 0.10000000000000001, so the digest tells apart stored values that differ in the last bit.
std::string Num(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// ---- the run states the files are read in

// The readers use the profile tables and, for a series in time, the arrays
// F 294 sizes, which the structured allocation makes; the grid's own arrays
// they do not touch, and the table reads each file a few hundred times.
void ProfileRun(const std::function<void()>& sizes) {
    // The reset comes before the sizes are set, and the sizes come before the allocation, so the
    // series arrays match the count the setup gives.
    ResetGlobals();
    if (sizes) sizes();
    // Series arrays are made only for a nonzero count, with two slots beyond it (3 gives 5). A
    // failed allocation or log throws RunExit, and ReadAll records it as "refused".
    if (InspaceTimeCount > 0 && !(InspaceConcSeries.allocate(InspaceTimeCount + 2, kInspaceSizes, kInspaceValues) &&
                                  InspaceTimes.allocate(InspaceTimeCount + 2))) {
        throw RunExit{-100};
    }
    if (!LogCreate()) throw RunExit{-101};
}

// Interval 5 switches the cyclic read on, and 11 grid levels bound how many lines are taken.
void CyclicRun() {
    ProfileRun([] {
        CyclicInterval = 5;
        NoGridLinesZ = 11;
    });
}

// No sizes: the inflow reader needs only the reset and the log.
void InflowRun() { ProfileRun(nullptr); }

// Without a series count the series arrays stay unmade, so InspaceDigest skips the C block.
void InspaceRun() { ProfileRun(nullptr); }
// A count of 3 leaves room for the five T lines of "inspace five times".
void InspaceSeriesRun() { ProfileRun([] { InspaceTimeCount = 3; }); }

// The vegetation grid: 2 x 2 columns, of which column (2, 2) holds four
// cells (column number 1) and (3, 3) none; the F 201 sizes given.
constexpr int kVegCells = 4;

// The counts set here decide the size of Bveg and VegTimes, which ReadVegdataFile fills; the
// allocation comes after they are set.
void VegetationRun(int variables, int levels, int times) {
    ResetGlobals();
    NoGridLinesX = NoGridLinesY = 2;
    VegetationOption = 1;
    VegVariableCount = variables;
    VegLevelCount = levels;
    VegTimeCount = times;
    // Cell arrays are indexed from 1, so four cells need five slots.
    const int n = kVegCells + 1;
    bool made = Gridz.allocate(NoGridLinesX + 2, NoGridLinesY + 2, NoGridLinesZ + 2);
    for (Array1<int>* a : {&Cbedcell, &Ccellt, &Csurfb}) made = made && a->allocate(n);
    for (Array1<double>* a : {&Czcenter, &Ckdist, &Cu, &Cv, &Cw, &Farea, &Cap, &Csource, &Cporosity}) {
        made = made && a->allocate(n);
    }
    // For the 2 x 2 grid this gives 5 x 5 = 25 column slots in Bveg.
    const size_t columns = static_cast<size_t>(NoGridLinesX + 3) * static_cast<size_t>(NoGridLinesY + 3);
    made = made && Bveg.allocate(columns, VegTimeCount, VegVariableCount + 1, VegLevelCount);
    made = made && VegTimes.allocate(VegTimeCount + 1);
    if (!made) throw RunExit{-100};
    // Column (2, 2) starts at cell 1; every other column keeps 0, which is how (3, 3) ends up with
    // no cells.
    Gridz[2][2][0] = 1;
    // Index 0 is unused; cells 1 to 4 have centres at 0.125 up to 1.8.
    const double z[kVegCells + 1] = {0, 0.125, 0.625, 1.5, 1.8};
    for (int c = 1; c <= kVegCells; ++c) {
        Cbedcell[c] = 1;
        // Links cell c to c + 1, with 0 after the last: 1→2→3→4→0.
        Ccellt[c] = c < kVegCells ? c + 1 : 0;
        Czcenter[c] = z[c];
        Ckdist[c] = 0.1;
        Csurfb[c] = c;
        Farea[c] = 2.0;
    }
    NoCells = kVegCells;
    if (!LogCreate()) throw RunExit{-101};
}

// ---- what each reading stored

std::string CyclicDigest() {
    // Reads the file, then lists only levels with a nonzero value, so a level stored as all zeros
    // looks the same as one not read.
    ReadCyclicFile();
    std::string d = "flag " + std::to_string(CyclicFileFlag) + "\n";
    for (int k = 0; k < kCyclicLevels; ++k) {
        if (CyclicU[k] == 0.0 && CyclicK[k] == 0.0 && CyclicE[k] == 0.0) continue;
        d += std::to_string(k) + " " + Num(CyclicU[k]) + " " + Num(CyclicK[k]) + " " + Num(CyclicE[k]) + "\n";
    }
    return d;
}

// Every cell of the 500 x 50 table is scanned, but only points with a nonzero value are listed,
// each as i, j and its five values.
std::string InflowDigest() {
    ReadInflowFile();
    std::string d = "points " + std::to_string(NoInflowPoints) + " levels " + std::to_string(NoInflowLevels) + "\n";
    for (int i = 0; i < kInflowPoints; ++i) {
        for (int j = 0; j < kInflowLevels; ++j) {
            const double v[] = {InflowFileU[i][j], InflowFileV[i][j], InflowFileW[i][j], InflowFileK[i][j],
                                InflowFileE[i][j]};
            bool any = false;
            for (double x : v) any = any || x != 0.0;
            if (!any) continue;
            d += std::to_string(i) + " " + std::to_string(j);
            for (double x : v) (d += ' ') += Num(x);
            d += "\n";
        }
    }
    return d;
}

// Lists the flat profiles, the nonzero times and, when the series arrays were made, every nonzero
// series value by time, size and index.
std::string InspaceDigest() {
    ReadInspaceFile();
    std::string d = "mode " + std::to_string(InspaceMode) + " times " + std::to_string(NoInspaceTimes) + "\n";
    for (int s = 0; s < kInspaceSizes; ++s) {
        for (int k = 0; k < kInspaceValues; ++k) {
            if (InspaceProfile[s][k] == 0.0) continue;
            d += "B " + std::to_string(s) + " " + std::to_string(k) + " " + Num(InspaceProfile[s][k]) + "\n";
        }
    }
    for (size_t t = 0; t < InspaceTimes.size(); ++t) {
        if (InspaceTimes[t] != 0.0) d += "T " + std::to_string(t) + " " + Num(InspaceTimes[t]) + "\n";
    }
    if (InspaceConcSeries.exists()) {
        for (size_t t = 0; t < InspaceConcSeries.extent1(); ++t) {
            for (size_t s = 0; s < InspaceConcSeries.extent2(); ++s) {
                for (size_t k = 0; k < InspaceConcSeries.extent3(); ++k) {
                    const double v = InspaceConcSeries[t][s][k];
                    if (v == 0.0) continue;
                    d += "C " + std::to_string(t) + " " + std::to_string(s) + " " + std::to_string(k) + " " + Num(v) +
                         "\n";
                }
            }
        }
    }
    return d;
}

// Porosity is listed for all four cells, zero or not, so any change the reader makes to a cell
// shows up, even one back to 0.
std::string VegdataDigest() {
    ReadVegdataFile();
    std::string d = "format " + std::to_string(VegFileFormat) + " read " + std::to_string(VegdataReadFlag) + "\n";
    for (size_t t = 0; t < VegTimes.size(); ++t) {
        if (VegTimes[t] != 0.0) d += "T " + std::to_string(t) + " " + Num(VegTimes[t]) + "\n";
    }
    for (size_t b = 0; b < Bveg.extent1(); ++b) {
        for (size_t t = 0; t < Bveg.extent2(); ++t) {
            for (size_t v = 0; v < Bveg.extent3(); ++v) {
                for (size_t l = 0; l < Bveg.extent4(); ++l) {
                    const double x = Bveg[static_cast<std::ptrdiff_t>(b)][t][v][l];
                    if (x != 0.0) {
                        d += "B " + std::to_string(b) + " " + std::to_string(t) + " " + std::to_string(v) + " " +
                             std::to_string(l) + " " + Num(x) + "\n";
                    }
                }
            }
        }
    }
    for (int c = 1; c <= kVegCells; ++c) d += "P " + std::to_string(c) + " " + Num(Cporosity[c]) + "\n";
    return d;
}

// ---- the legal files

struct LegalFile {
    std::string name;  // of the case
    std::string file;  // of the input
    std::function<void()> setUp;
    std::string text;
    std::function<std::string()> digest;
};

std::string CyclicLines(int count) {
    std::string s;
    for (int k = 1; k <= count; ++k) s += std::to_string(k) + " 1.5 0.01 0.001\n";
    return s;
}

const std::string kTen = " 0.5 0 0 0 0 0 0 0 0 0.25\n";

// Built once on first use. The order of the rows fixes the order of the fixture text, so any row
// added or moved means writing the fixture again.
const std::vector<LegalFile>& LegalFiles() {
    static const std::vector<LegalFile> files = {
        {"cyclic three levels", "cyclic", CyclicRun, "1 0.5 0.01 0.001\n2 0.7 0.02 0.002\n3 0.9 0.03 0.003\n",
         CyclicDigest},
        {"cyclic of the input table", "cyclic", CyclicRun,
         "1 0.5 0.001 0.0001\n2 0.5 0.001 0.0001\n3 0.5 0.001 0.0001\n4 0.5 0.001 0.0001\n5 0.5 0.001 0.0001\n",
         CyclicDigest},
        {"cyclic with CR LF and blank lines", "cyclic", CyclicRun, "1 0.5 0.01 0.001\r\n\r\n2 0.7 0.02 2e-3\r\n",
         CyclicDigest},
        {"cyclic of one level", "cyclic", CyclicRun, "1 0.5 0.01 0.001\n", CyclicDigest},
        {"cyclic empty", "cyclic", CyclicRun, "", CyclicDigest},
        {"cyclic longer than the grid", "cyclic",
         [] {
             // CyclicRun resets globals, so the two-level grid must be set after it.
             CyclicRun();
             NoGridLinesZ = 2;
         },
         CyclicLines(4), CyclicDigest},
        {"cyclic longer than its table", "cyclic",
         [] {
             // The grid allows 600 levels, so the table's bound caps the read.
             CyclicRun();
             NoGridLinesZ = 600;
         },
         CyclicLines(600), CyclicDigest},
        {"inflow two lines", "inflow", InflowRun, "D 1 1 0.5 0.1 0.2 0.01 0.001\nD 1 2 0.6 0.0 0.0 0.02 0.002\n",
         InflowDigest},
        {"inflow largest indexes", "inflow", InflowRun, "D 499 49 1 2 3 4 5\n", InflowDigest},
        {"inflow of the channel", "inflow", InflowRun, ChannelInflow(), InflowDigest},
        {"inflow with blank lines and CR LF", "inflow", InflowRun,
         "D 2 2 0.5 -0.1 0 1e-3 1e-4\r\n\r\nD 2 3 0.6 0 0 0.001 0.0001\r\n", InflowDigest},
        {"inspace fixed profile", "inspace", InspaceRun, "A 1\nB 1" + kTen, InspaceDigest},
        {"inspace of the input table", "inspace", InspaceRun, "A 1\nB 1 1 0 0 0 0 0 0 0 0 0\n", InspaceDigest},
        {"inspace coefficients over lines", "inspace", InspaceRun, "A 1\nB 1 0.5 0 0\n0 0 0 0\n0 0 0.25\n",
         InspaceDigest},
        {"inspace with notes", "inspace", InspaceRun,
         "A 1 the polynomial of the inflow\nsize one, in kg per kg\nB 1" + kTen + "end of the profiles\n",
         InspaceDigest},
        {"inspace largest size", "inspace", [] { ProfileRun([] { NoSizes = 25; }); }, "A 1\nB 19" + kTen,
         InspaceDigest},
        {"inspace five times", "inspace", InspaceSeriesRun, "A 1\nT 0\nT 10\nT 20\nT 30\nT 40\n", InspaceDigest},
        {"inspace profiles per time", "inspace", InspaceSeriesRun,
         "A 1\nT 0\nC 1" + kTen + "T 100\nC 1 0.1 0 0 0 0 0 0 0 0 0\n", InspaceDigest},
        {"vegdata V", "vegdata", [] { VegetationRun(1, 4, 1); }, "V 2 2 0.0 0.5 1.0 1.5 2 2 1 0\n", VegdataDigest},
        {"vegdata A at a level", "vegdata", [] { VegetationRun(1, 4, 1); }, "A 2 2 0.625 0.7 1.0 1.5 3 2 1 0\n",
         VegdataDigest},
        {"vegdata over lines with notes", "vegdata", [] { VegetationRun(1, 4, 1); },
         "vegetation of the test grid\nU 1 4 1\nA 2 2\n0.0 0.5 1.0 1.5\n2 2 1 0\nthat was all\n", VegdataDigest},
        {"vegdata C", "vegdata", [] { VegetationRun(2, 4, 1); }, "U 2 4 1\nC 2 2 0.0 0.5 1.0 1.5 4 4 2 0 0.1 0.2 0.3 0.4\n",
         VegdataDigest},
        {"vegdata time steps", "vegdata", [] { VegetationRun(1, 4, 2); },
         "U 1 4 2\nT 100\nV 2 2 0.0 0.5 1.0 1.5 2 2 1 0\nT 200\nV 2 2 0.0 0.5 1.0 1.5 4 4 2 0\n", VegdataDigest},
    };
    return files;
}

// ---- the damage table's subjects

const char* const kBom = "same: an editor's byte-order mark is skipped";

// The subject's base text, set-up and digest feed the damage table. Each pair names a damage and
// the outcome text recorded for it, with kBom shared by every subject.
const RegisterDamageSubject kCyclicSubject({
    "cyclic",
    "1 0.5 0.001 0.0001\n2 0.5 0.001 0.0001\n3 0.6 0.002 0.0002\n4 0.7 0.003 0.0003\n5 0.7 0.003 0.0003\n",
    CyclicRun,
    CyclicDigest,
    {{"a byte-order mark", kBom},
     {"empty file", "a cyclic file without levels gives no start profile, as a missing one, and boogie says "
                    "'Have read 0 points'"},
     {"only blank lines", "a cyclic file without levels gives no start profile, as a missing one, and boogie says "
                          "'Have read 0 points'"}},
});

// D lines name their own point, so a doubled or swapped line is recorded as giving the same table.
const RegisterDamageSubject kInflowSubject({
    "inflow",
    ChannelInflow(),
    InflowRun,
    InflowDigest,
    {{"a byte-order mark", kBom},
     {"a line doubled", "same: a D line names its point: given twice, it sets the point twice alike"},
     {"a line swapped with the next", "same: each D line names its point, in any order"}},
});

// A fixed profile (B) and one in time (T, C with F 294) exclude each other.
const RegisterDamageSubject kInspaceFixedSubject({
    "inspace",
    "A 1\nB 1" + kTen,
    InspaceRun,
    InspaceDigest,
    {{"a byte-order mark", kBom}},
});

// The series form of inspace needs InspaceSeriesRun for its arrays, which is why it is a subject
// of its own.
const RegisterDamageSubject kInspaceSeriesSubject({
    "inspace",
    "A 1\nT 100\nC 1 0.5 0 0 0 0 0 0 0 0 0.25\n",
    InspaceSeriesRun,
    InspaceDigest,
    {{"a byte-order mark", kBom}},
});

// Two variables, four levels and two times match the U line "U 2 4 2" at the head of the base
// text.
const RegisterDamageSubject kVegdataSubject({
    "vegdata",
    "U 2 4 2\nT 100\nA 2 2 0.0 0.5 1.0 1.5 2 2 1 0\nT 200\nV 2 2 0.0 0.5 1.0 1.5 4 4 2 0\n"
    "C 2 2 0.0 0.5 1.0 1.5 4 4 2 0 0.1 0.2 0.3 0.4\n",
    [] { VegetationRun(2, 4, 2); },
    VegdataDigest,
    {{"a byte-order mark", kBom},
     {"a line doubled", "same: the U line repeats the sizes of F 201: given twice, it says the same twice"},
     {"a line swapped with the next", "same: the U line may stand anywhere, and the T after it starts the first "
                                      "time set as before"}},
});

// Each file is read in its own project directory. A RunExit becomes "refused", its status and the
// boogie log, and the reset after each file keeps one reading from reaching the next.
std::string ReadAll() {
    std::string all;
    for (const LegalFile& f : LegalFiles()) {
        InProjectDir here;
        std::string digest;
        try {
            f.setUp();
            WriteHere(f.file, f.text);
            digest = f.digest();
        } catch (const RunExit& e) {
            digest = "refused " + std::to_string(e.status) + "\n" + ReadHere("boogie");
        }
        all += "== " + f.name + "\n" + digest;
        ResetGlobals();
    }
    return all;
}

TEST(ProfileReadBack, LegalFilesReadAsBefore) {
    const std::string got = ReadAll();
    const std::string path = std::string(RIVAX_FIXTURES) + "/read_back/profiles.txt";
    // With RIVAX_WRITE_READ_BACK set, the current readings replace the fixture (binary, so line
    // ends stay as built) and the comparison is skipped; otherwise they must match it byte for
    // byte.
    if (std::getenv("RIVAX_WRITE_READ_BACK") != nullptr) {
        std::ofstream(path, std::ios::binary) << got;
        GTEST_SKIP() << "wrote " << path;
    }
    EXPECT_EQ(got, Fixture("read_back", "profiles.txt"));
}

}  // namespace
