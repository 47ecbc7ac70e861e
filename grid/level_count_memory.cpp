#include "grid/level_count_memory.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/log.h"
#include "state/globals.h"

namespace {

// Two turns are three changes: a node that moves once and back while the
// flow is still finding its surface keeps the counts its depths give.
constexpr int kTurnsBeforeHeld = 2;

struct NodeLevels {
    int count = 0;      // the count its depth gave at the last generation
    int direction = 0;  // +1 or -1: the way that count last changed
    int turns = 0;      // changes against the one before
    int held = 0;       // the count it keeps, 0 while it follows its depth
};

bool g_on = false;
int g_rows = 0;
std::vector<NodeLevels> g_nodes;

NodeLevels* NodeAt(int i, int j) {
    const int rows = NoGridLinesY + 2;
    const size_t size = static_cast<size_t>(NoGridLinesX + 2) * rows;
    if (g_nodes.size() != size || g_rows != rows) {
        g_nodes.assign(size, NodeLevels{});
        g_rows = rows;
    }
    if (i < 0 || j < 0 || i > NoGridLinesX + 1 || j > NoGridLinesY + 1) return nullptr;
    return &g_nodes[static_cast<size_t>(i) * rows + j];
}

const char* LevelWords(int count, char* buffer, size_t size) {
    if (count <= 1) return "dry";
    if (count == 2) return "one cell layer";
    std::snprintf(buffer, size, "%d cell layers", count - 1);
    return buffer;
}

}  // namespace

void RememberLevelCountChanges(bool on) { g_on = on; }

int SettledLevelCount(int i, int j, int count, double depth) {
    NodeLevels* node = NodeAt(i, j);
    if (!node) return count;
    if (!g_on || node->count == 0) {
        *node = NodeLevels{count, 0, 0, 0};
        return count;
    }
    if (count != node->count) {
        const int direction = count > node->count ? 1 : -1;
        if (node->direction != 0 && direction != node->direction) ++node->turns;
        node->direction = direction;
        if (node->held == 0 && node->turns >= kTurnsBeforeHeld) {
            node->held = std::min(count, node->count);
            char a[32], b[32];
            const char* held = LevelWords(node->held, a, sizeof a);
            const char* upper = LevelWords(std::max(count, node->count), b, sizeof b);
            LogAppend("The surface updates move node i=%d j=%d (%.4f m deep) back and forth between %s and %s "
                      "(F 94 depths %g and %g m): it stays %s until its depth gives two levels more\n",
                      i, j, depth, held, upper, DryDepth, SingleCellDepth, held);
        }
        node->count = count;
    }
    if (node->held > 0) {
        if (count >= node->held + 2) {
            *node = NodeLevels{count, 0, 0, 0};
            return count;
        }
        return std::min(count, node->held);
    }
    return count;
}
