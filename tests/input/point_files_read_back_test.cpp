// The point and column files (`geodata`, `bedrough`, `interpol`) that the
// tests, the examples and the engine's own writers hold, read as a run reads
// them: every value stored must be what it was when these files were first
// taken (tests/fixtures/read_back/<file>.txt). RIVAX_WRITE_READ_BACK=1 writes
// the texts anew from the reader as it stands.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "grid/companion_files.h"
#include "grid/geodata.h"
#include "input/kread.h"
#include "output/interpol_points.h"
#include "state/allocation.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "state/output_data.h"
#include "tests/support/channel_input_files.h"
#include "tests/support/control_text.h"
#include "tests/support/grid_engine.h"
#include "tests/support/project_dir.h"

namespace {

// Prints 17 significant digits, enough to tell any two doubles apart, so a change in the last bit
// of a stored value changes the digest text.
std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Starts the engine on `control` as a run does before its first letter.
void Start(const std::string& control) {
    // The control text is written before kread runs, so kread reads this row's control, and the
    // arrays are allocated only once kread has read it.
    WriteHere("control", control);
    ResetGlobals();
    kread();
    AllocateUnstructuredArrays();
}

// Records the reader's return value and the point count as well as each point, so the digest
// changes if a different value is returned or a different number of points is kept, not only if
// the values differ.
std::string GeodataDigest() {
    const double result = ReadGeodataFile();
    std::string text = "result " + Number(result) + " points " + std::to_string(NoGeodataPoints) + "\n";
    for (int k = 0; k < NoGeodataPoints; ++k) {
        text += Number(GeodataX[k]) + " " + Number(GeodataY[k]) + " " + Number(GeodataZ[k]) + "\n";
    }
    return text;
}

std::string BedroughDigest() {
    // Every cell is first set to this value, and only cells that differ from it after the read are
    // listed, so the digest names just the columns the file set, by their (i, j) indices.
    const double unset = -7.25;
    for (size_t i = 0; i < GridBedRough.extent1(); ++i) {
        for (size_t j = 0; j < GridBedRough.extent2(); ++j) GridBedRough[i][j] = unset;
    }
    ReadBedroughFile();
    std::string text;
    for (size_t i = 0; i < GridBedRough.extent1(); ++i) {
        for (size_t j = 0; j < GridBedRough.extent2(); ++j) {
            if (GridBedRough[i][j] != unset) text += std::to_string(i) + " " + std::to_string(j) + " " + Number(GridBedRough[i][j]) + "\n";
        }
    }
    return text;
}

std::string InterpolDigest() {
    // The answer of InterpolPointsKnown picks the heading word; the count and the coordinates
    // follow it either way.
    const bool known = InterpolPointsKnown(true);
    std::string text = std::string(known ? "points " : "none ") + std::to_string(InterpolPointCount()) + "\n";
    for (int p = 0; p < InterpolPointCount(); ++p) text += Number(InterpolX[p]) + " " + Number(InterpolY[p]) + "\n";
    return text;
}

// Every row starts from these two grid lines, with the row's own control lines appended after
// them.
const char* const kGrid = "G 1 6 5 5 1\nF 65 200 400 200 10 10\n";

// One row of the read-back table. `text` is called only when the row is read, so a row whose text
// comes from a stored file reads that file at that time.
struct LegalFile {
    std::string name;     // of the row
    std::string file;     // geodata, bedrough, interpol
    std::string control;  // besides the grid
    std::function<std::string()> text;
};

// `n` lines, each of three values printed as `E %.{digits}f` would.
std::string PointLines(int n, int xyDigits, int zDigits, const std::function<std::vector<double>(int)>& values) {
    std::string text;
    char line[200];
    for (int k = 0; k < n; ++k) {
        const std::vector<double> v = values(k);
        std::snprintf(line, sizeof line, "E %.*f %.*f %.*f\n", xyDigits, v[0], xyDigits, v[1], zDigits, v[2]);
        text += line;
    }
    return text;
}

std::vector<LegalFile> LegalFiles() {
    return {
        {"river_example", "geodata", "", [] { return ReadWholeFile(std::string(RIVAX_EXAMPLES) + "/river/geodata"); }},
        {"channel", "geodata", "", ChannelGeodata},
        {"lattice_of_whole_numbers", "geodata", "",
         [] {
             std::string text;
             // i runs 0 to 40 in fives and j 0 to 8 in twos: 9 times 5 gives 45 points, all at
             // level 10.0.
             for (int i = 0; i <= 40; i += 5) {
                 for (int j = 0; j <= 8; j += 2) text += "E " + std::to_string(i) + " " + std::to_string(j) + " 10.0\n";
             }
             return text;
         }},
        {"two_points", "geodata", "", [] { return std::string("E 0 0 0\nE 8 1.5 0\n"); }},
        {"five_points", "geodata", "", [] { return std::string("E 0 0 10.0\nE 1 0 12.5\nE 0 1 9.0\nE 1 1 20.0\nE 2 2 10.01\n"); }},
        {"scaled_and_shifted", "geodata", "F 225 2 1\n", [] { return std::string("E 1 2 3\nE 0.5 -1 10\n"); }},
        {"s_lines", "geodata", "", [] { return std::string("S 9 9 9 9\nE 0 0 0\nS 1 2 3 4\nE 1 1 1\n"); }},
        {"z_before_more_points", "geodata", "", [] { return std::string("E 0 0 0\nZ\nE 1 1 1\nE 2 2 2\n"); }},
        {"z_at_the_end", "geodata", "", [] { return std::string("S 0 0 0 0\nE -1.5 -0.75 0.25\nE 0.5 2.25 1e-3\nZ\n"); }},
        {"text_before_a_point", "geodata", "", [] { return std::string("survey of 2013: E 4 4 4\n"); }},
        {"line_ends_of_every_kind", "geodata", "", [] { return std::string("E 0 0 0\r\nE 1 1 1\r\n\tE 2 2 2"); }},
        {"long_digits", "geodata", "",
         [] {
             std::string text;
             char line[120];
             for (int k = 0; k < 40; ++k) {
                 // z is 1/(k+3), so starting k at 0 never divides by zero, and %.17g writes every
                 // digit of each value.
                 std::snprintf(line, sizeof line, "E %.17g %.17g %.17g\n", -1.5 + k / 7.0, 0.1 * k, 1.0 / (k + 3));
                 text += line;
             }
             return text;
         }},
        {"as_the_bench_writes", "geodata", "",
         [] {
             // For k = 1 this gives x 5.17, y 0.83 and z 0.01, written with 3 and 4 decimals as "E
             // 5.170 0.830 0.0100".
             return PointLines(300, 3, 4, [](int k) {
                 return std::vector<double>{(k * 37 % 997) * 0.41 - 10, (k * 53 % 991) * 0.11 - 5, 0.01 * (k % 101)};
             });
         }},
        {"channel", "bedrough", "F 90 1\n", ChannelBedrough},
        {"one_column", "bedrough", "F 90 1\n", [] { return std::string("B 3 3 0.25\n"); }},
        {"as_letter_k_writes", "bedrough", "F 90 1\n",
         [] {
             std::string text;
             char line[80];
             for (int i = 2; i <= 5; ++i) {
                 for (int j = 2; j <= 4; ++j) {
                     // %lf prints as %f does, with six decimals: i 2, j 2 gives 0.0493824, written
                     // 0.049382. The loops write 12 lines, i 2 to 5 by j 2 to 4.
                     std::snprintf(line, sizeof line, "B %d %d %lf\n", i, j, 0.0123456 * i * j);
                     text += line;
                 }
             }
             return text;
         }},
        {"without_f90", "bedrough", "", [] { return std::string("B 2 2 0.01\nB 3 2 0.05\n"); }},
        {"three_points", "interpol", "F 48 4\n", [] { return std::string("M 1.0 0.5\nM 2.0 0.75\nM 3.0 1.0\n"); }},
        {"across", "interpol", "F 48 2\n",
         [] {
             std::string text;
             // std::to_string of a double writes six decimals, so the lines read "M 4.100000
             // 0.250000" and so on, with y rising in halves from 0.25 to 2.75.
             for (int p = 0; p < 6; ++p) text += "M " + std::to_string(4.1) + " " + std::to_string(0.25 + p * 0.5) + "\n";
             return text;
         }},
        {"one_point", "interpol", "", [] { return std::string("M 4.1 1.3\n"); }},
        {"two_points", "interpol", "", [] { return std::string("M 0.1 0.1\nM 4.1 1.3\n"); }},
        {"whole_numbers", "interpol", "", [] { return std::string("M 1 2\nM 3 4\n"); }},
        {"with_a_heading", "interpol", "", [] { return std::string("points across the weir\nM 2 0.5\nM 2 1.0\n"); }},
    };
}

std::string ReadBack(const LegalFile& f) {
    InProjectDir here;
    // The engine is started before the point file is written, and the file is then read back in
    // the same directory.
    Start(kGrid + f.control);
    WriteHere(f.file, f.text());
    try {
        if (f.file == "geodata") return GeodataDigest();
        if (f.file == "bedrough") return BedroughDigest();
        return InterpolDigest();
    } catch (const RunExit& e) {
        // A refusal is part of the digest too. The exit status and the `boogie` log go into the
        // golden text, so a row that was refused must be refused again in the same words.
        return "refused " + std::to_string(e.status) + "\n" + ReadHere("boogie");
    }
}

// One golden text per file kind: geodata.txt, bedrough.txt and interpol.txt under read_back.
std::string Golden(const std::string& file) { return std::string(RIVAX_FIXTURES) + "/read_back/" + file + ".txt"; }

TEST(PointFilesReadBack, LegalFilesReadAsTheyDid) {
    std::map<std::string, std::string> texts;
    // Rows are grouped by file kind, in table order, each under an "== name" line. Names used for
    // two kinds, such as "channel" or "two_points", go into two different texts, so each name
    // stays unique within its text.
    for (const LegalFile& f : LegalFiles()) texts[f.file] += "== " + f.name + "\n" + ReadBack(f);
    for (const auto& [file, text] : texts) {
        // getenv returns non-null for any set value, even 0, so setting the variable at all
        // rewrites the texts and skips the comparison.
        if (std::getenv("RIVAX_WRITE_READ_BACK")) {
            // Binary mode writes the "\n" line ends as they are, so the text compares byte for
            // byte on later runs.
            std::ofstream(Golden(file), std::ios::binary) << text;
            continue;
        }
        const std::string want = ReadWholeFile(Golden(file));
        // An empty golden text stops the test here instead of reporting the whole digest as
        // different.
        ASSERT_FALSE(want.empty()) << Golden(file);
        EXPECT_EQ(text, want) << file;
    }
}

}  // namespace
