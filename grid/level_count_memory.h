// What the grid generator remembers of a node's level count from one
// surface update of a steady run to the next.
#pragma once

// While on, each generation compares a node's level count with the count of
// the generation before; while off (every generation that does not follow a
// steady surface update), the counts are only noted, and all that was
// remembered of the nodes' changes is forgotten.
void RememberLevelCountChanges(bool on);

// The level count node (i, j) gets, from the count `count` its depth `depth`
// gives. A node whose count has turned back twice (up, down, up: its depth
// settles on a dry or layer threshold, and every surface update moves it
// across again) keeps the lower of the two counts until its depth gives at
// least two levels more; the first time, a line in `boogie` says so.
int SettledLevelCount(int i, int j, int count, double depth);
