// The node files of one record a line (`koomin`, `koomink`) as the damage
// table takes them: read on the grid-test channel after its grid.
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include "base/fatal.h"
#include "grid/companion_files.h"
#include "grid/grid_services.h"
#include "state/globals.h"
#include "state/sediment_data.h"
#include "tests/grid/unstruc_case.h"
#include "tests/support/damage_subjects.h"

namespace {

void ChannelGridWith(const std::string& control) { ReadChannelGridWith(control); }

void ChannelGrid() { ChannelGridWith(""); }

// The bed angles of the channel's columns (i = 2..5, j = 2..4) from
// `bedangle`, with F 274.
std::string BedangleLines() {
    std::string text;
    char line[120];
    for (int i = 2; i <= 5; ++i) {
        for (int j = 2; j <= 4; ++j) {
            std::snprintf(line, sizeof line, "%d %d %d 35 1.5 %d\n", i, j, 20 + i, 25 + j);
            text += line;
        }
    }
    return text;
}

std::string Angles() {
    ReadBedangleFile();
    std::string digest;
    char value[160];
    for (int b = 1; b <= NoBedCells; ++b) {
        std::snprintf(value, sizeof value, "%d %.17g %.17g %.17g %.17g\n", b, BcotAngle1[b], BcotAngle2[b],
                      BangleFactor[b], BslopeLimit[b]);
        digest += value;
    }
    return digest;
}

// Nodes (1,1) to (3,2) of the channel (1 m along, 0.5 m across), with
// levels below its bed; `extra` ends each line.
std::string NodeLines(const char* extra) {
    std::string text;
    char line[120];
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 2; ++j) {
            std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.3f%s\n", i, j, i - 1.0, 0.5 * (j - 1), 8.5 + 0.1 * i,
                          extra);
            text += line;
        }
    }
    return text;
}

// The levels read, node by node.
std::string Levels(int (*read)()) {
    const int result = read();
    if (result != 0) throw RunExit{result};
    std::string digest;
    char value[80];
    for (int i = 0; i <= NoGridLinesX + 1; ++i) {
        for (int j = 0; j <= NoGridLinesY + 1; ++j) {
            if (FixedBedFileLevel[i][j] == FixedBedFileLevel[i][j]) {
                std::snprintf(value, sizeof value, "%d %d %.17g\n", i, j, FixedBedFileLevel[i][j]);
                digest += value;
            }
        }
    }
    return digest;
}

int ReadKoomink() { return ReadKoominFile(); }

// Damage that leaves a file of nodes legal: the nodes it gives are still
// nodes of the grid, each at its place.
const std::map<std::string, std::string> kNodeFileHarmless = {
    {"a byte-order mark", "same: an editor's mark before the first line is passed over"},
    {"a line doubled", "same: a node given twice takes the same level twice"},
    {"a line deleted", "a node left out keeps the fixed bed of the run, as nodes a file does not list always did"},
    {"a line swapped with the next", "same: each line names its node"},
};

const RegisterDamageSubject kKoomin(DamageSubject{
    "koomin", NodeLines(""), ChannelGrid, [] { return Levels(ReadKoominFile); }, kNodeFileHarmless});
const RegisterDamageSubject kKoomink(DamageSubject{
    "koomink", NodeLines(" 1.0"), ChannelGrid, [] { return Levels(ReadKoomink); }, kNodeFileHarmless});

// Every node of the channel's block (i = 1..5, j = 1..4), its bed 0.5 m
// lower and its water 0.25 m higher than the grid's.
std::string KoordinaLines() {
    std::string text;
    char line[160];
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 4; ++j) {
            std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.3f %.3f\n", i, j, i - 1.0, 0.5 * (j - 1), 9.0 + 0.01 * i,
                          10.75 + 0.01 * j);
            text += line;
        }
    }
    return text;
}

std::string Nodes() {
    ReadKoordinaFile();
    std::string digest;
    char value[160];
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 4; ++j) {
            std::snprintf(value, sizeof value, "%d %d %.17g %.17g %.17g %.17g\n", i, j, Gridx[i][j], Gridy[i][j],
                          Gridz[i][j][1], Gridz[i][j][NoGridLinesZ]);
            digest += value;
        }
    }
    return digest;
}

const RegisterDamageSubject kKoordina(DamageSubject{
    "koordina", KoordinaLines(), ChannelGrid, Nodes,
    {{"a byte-order mark", "same: an editor's mark before the first line is passed over"},
     {"a line doubled", "same: a node given twice takes the same place twice"},
     {"a line swapped with the next", "same: each line names its node"}}});

const RegisterDamageSubject kBedangle(DamageSubject{
    "bedangle", BedangleLines(), [] { ChannelGridWith("F 274 1\n"); }, Angles,
    {{"a byte-order mark", "same: an editor's mark before the first line is passed over"},
     {"a line doubled", "same: a column given twice takes the same angles twice"},
     {"a line deleted", "a column left out keeps the angles of F 274, as columns a file does not list always did"},
     {"a line swapped with the next", "same: each line names its column"}}});

}  // namespace
