// The data sets of `control` whose values have ranges of their own, place by
// place, as the handlers check them and the manual's table shows them. A
// data set or a place not listed takes any finite number (its handler may
// still check it against other data sets, or by a rule no range says).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "input/control_description.h"
#include "input/control_reader.h"
#include "state/globals.h"

namespace {

std::string Words(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

ControlItemPlace Place(FieldSpec field, int count) { return {std::move(field), count}; }

// Integers within lo..hi.
ControlItemPlace Int(double lo, double hi, int count = 1) { return Place(IntField("", lo, hi), count); }
// Integers of lo and more.
ControlItemPlace IntFrom(double lo, int count = 1) {
    FieldSpec f = IntField("", lo, INT_MAX);
    f.rangeWords = "of at least " + Words(lo);
    return Place(std::move(f), count);
}
// Integers of lo and more whose whole range another data set or value
// gives too: `words` says it for the manual, and the handler checks the rest
// of it (the grid's lines once the whole file is read).
ControlItemPlace IntFrom(double lo, std::string words, int count = 1) {
    ControlItemPlace p = IntFrom(lo, count);
    p.field->manualRange = std::move(words);
    return p;
}
// Integers within 32 bits, whose range (if any) another data set or value
// gives, in `words`.
ControlItemPlace AnyInt(int count = 1, std::string words = "within 32 bits") {
    FieldSpec f = IntField("", INT_MIN, INT_MAX);
    f.rangeWords = "within 32 bits";
    f.manualRange = std::move(words);
    return Place(std::move(f), count);
}
// Integers of hi and less.
ControlItemPlace IntTo(double hi) {
    FieldSpec f = IntField("", INT_MIN, hi);
    f.rangeWords = "of at most " + Words(hi);
    return Place(std::move(f), 1);
}
// Numbers within lo..hi.
ControlItemPlace Real(double lo, double hi, int count = 1) { return Place(RealField("", "", lo, hi), count); }
// Numbers above lo, up to hi.
ControlItemPlace RealAbove(double lo, double hi) { return Place(RealField("", "", lo, hi, true), 1); }
// Numbers of lo and more (up to the greatest of any value).
ControlItemPlace RealFrom(double lo, int count = 1) {
    FieldSpec f = RealField("", "", lo, kControlValueLimit);
    f.rangeWords = "of at least " + Words(lo);
    return Place(std::move(f), count);
}
// Numbers of lo and more, below hi (the handler refuses hi itself).
ControlItemPlace RealBelow(double lo, double hi) {
    FieldSpec f = RealField("", "", lo, hi);
    f.rangeWords = "of at least " + Words(lo) + " and below " + Words(hi);
    return Place(std::move(f), 1);
}
// Numbers of hi and less.
ControlItemPlace RealTo(double hi) {
    FieldSpec f = RealField("", "", -kControlValueLimit, hi);
    f.rangeWords = "of at most " + Words(hi);
    return Place(std::move(f), 1);
}
// Characters as they stand, which the handler takes byte by byte: `what`
// says which.
ControlItemPlace Text(const char* what) {
    FieldSpec f = WordField("");
    f.kind = FieldSpec::Kind::Text;
    f.manualRange = what;
    return Place(std::move(f), 1);
}
// Any finite number: the place's handler reads it as it stands.
ControlItemPlace Free(int count = 1) { return {std::nullopt, count}; }
// Any finite number, as a place of its own, for entries whose count the
// manual names.
ControlItemPlace AnyReal() {
    FieldSpec f = RealField("", "", -kControlValueLimit, kControlValueLimit);
    f.rangeWords = "of at most 1e100 in magnitude";
    f.manualRange = "-1e100 to 1e100";
    return Place(std::move(f), 1);
}

ControlItem Item(int item, std::vector<ControlItemPlace> places) {
    ControlItem i;
    i.item = item;
    i.places = std::move(places);
    return i;
}

// A data set whose first value `when` opens `more` values.
ControlItem Item(int item, std::vector<ControlItemPlace> places, double when, std::vector<ControlItemPlace> more) {
    ControlItem i = Item(item, std::move(places));
    i.whenFirstIs = when;
    i.more = std::move(more);
    return i;
}

// Data sets of one integer of lo and more.
void IntsFrom(std::vector<ControlItem>& items, double lo, std::initializer_list<int> numbers) {
    for (const int n : numbers) items.push_back(Item(n, {IntFrom(lo)}));
}

// A data set whose value `countedBy` counts the entries of `entry` after `places`.
ControlItem Counted(int item, std::vector<ControlItemPlace> places, size_t countedBy, std::vector<ControlItemPlace> entry) {
    ControlItem i = Item(item, std::move(places));
    i.countedBy = countedBy;
    i.more = std::move(entry);
    return i;
}

// A data set of `entry` entries, as many as another data set gives when it
// is read (`count`), said in the manual as `words`.
ControlItem CountedElsewhere(int item, std::vector<ControlItemPlace> places, std::function<int()> count,
                             std::string words, std::vector<ControlItemPlace> entry) {
    ControlItem i = Item(item, std::move(places));
    i.countedElsewhere = std::move(count);
    i.elsewhereWords = std::move(words);
    i.more = std::move(entry);
    return i;
}

// A data set whose refusal ends the run with `status`, as it always did.
ControlItem Ending(ControlItem item, int status) {
    for (ControlItemPlace& p : item.places) {
        if (p.field) p.field->status = status;
    }
    return item;
}

// G 24: a count, then each variable's letter (the first character that is
// no blank, within 10), level and size, which its handler reads as they
// stand.
ControlItem PlotVariables() {
    ControlItem i = Item(24, {Int(0, kPlotVariableCapacity),
                              Text("each variable's letter (the first character that is no blank, within 10), "
                                   "level and size")});
    i.endsAfterPlaces = true;
    return i;
}

// G 4 and G 5: indexes of grid lines (`each` of each direction), up to
// four past the grid's last.
std::vector<ControlItemPlace> NearGrid(int each) {
    return {IntFrom(0, "from 0 to the G 1 lines along plus 4", each),
            IntFrom(0, "from 0 to the G 1 lines across plus 4", each),
            IntFrom(0, "from 0 to the G 1 lines up plus 4", each)};
}

// G 10 and G 11: three ranges of grid lines, each from 2 up to one past the
// grid's last line.
std::vector<ControlItemPlace> InnerRanges() {
    std::vector<ControlItemPlace> places;
    for (const char* lines : {"along", "across", "up"}) {
        places.push_back(IntFrom(2));
        places.push_back(AnyInt(1, std::string("of at most the G 1 lines ") + lines + " plus 1"));
    }
    return places;
}

std::vector<ControlItem> GItems() {
    constexpr int kSelectionBlocks = 99;
    constexpr int kG26Blocks = 90;
    constexpr int kInspaceSizes = 20;
    constexpr int kG14Kinds = 6;
    constexpr int kG50Switches = 10;
    // The z lines and sediment sizes in force when a data set is read: its
    // values are split by them.
    const auto zLines = [] { return NoGridLinesZ; };
    const auto sizes = [] { return NoSizes; };
    const std::string perZLine = "one per z line of G 1";
    const std::string perSize = "one per sediment size of G 1 or F 79";
    // The MPI parts of F 308; other counts read no value.
    const auto parts = [] { return MpiPart > 1 && MpiPart < kDivisionMpiSize ? MpiPart : 0; };
    const std::string rising = "not below the value before it";
    ControlItemPlace g50 = Int(0, 2, kG50Switches);
    g50.field->keptOutside = true;
    g50.field->manualRange = "from 0 to 2 (another value is kept, with a warning)";
    ControlItemPlace level = RealFrom(0.0);
    level.field->manualRange = "of at least 0, " + rising;
    return {
        // A grid of at least one cell between its boundary lines.
        Item(1, {IntFrom(4, 2), IntFrom(2), Int(0, kMaxSizes)}),
        Item(2, {IntFrom(2, "from 2 to the second value"), IntFrom(2, "from the first value to the G 1 lines along"),
                 IntFrom(2, "from 2 to the fourth value"), IntFrom(2, "from the third value to the G 1 lines across")}),
        CountedElsewhere(3, {}, zLines, perZLine, {level}),
        CountedElsewhere(30, {}, zLines, perZLine, {level}),
        CountedElsewhere(4, NearGrid(1), sizes, perSize, {AnyReal()}),
        // i1 i2 j1 j2 k1 k2.
        CountedElsewhere(5, NearGrid(2), sizes, perSize, {AnyReal()}),
        Item(6, {IntFrom(0, 3), Real(1e-5, 10.0), Real(1e-10, 10.0)}),
        Item(7, {AnyInt(8), Free(4)}),
        Item(9, {IntFrom(1, "from 1 to the G 1 lines along")}),
        Item(10, InnerRanges()),
        Item(11, InnerRanges()),
        CountedElsewhere(12, {Int(1, 9)}, [] { return std::min(NoSizes, kMaxSizes); }, perSize, {Real(0.0, 1.0)}),
        Item(13, {Int(0, 4), IntFrom(2), AnyInt(), IntFrom(2), AnyInt(), IntFrom(2), AnyInt()}),
        Item(14, {Int(1, kG14Kinds), IntFrom(2, "from 2 to the G 1 lines along plus 1"),
                  IntFrom(2, "from 2 to the G 1 lines across plus 1"),
                  IntFrom(2, "from 2 to the G 1 lines up plus 1")}),
        Item(22, {IntFrom(2), AnyInt(), IntFrom(2), AnyInt(), Free(2), RealFrom(1e-5)}),
        PlotVariables(),
        Counted(25, {Int(1, kSelectionBlocks)}, 0, {Int(0, 20)}),
        Counted(26, {Int(1, kG26Blocks)}, 0, {Int(0, 10)}),
        CountedElsewhere(27, {}, parts, "one per part of F 308, when it gives 2 to 999", {AnyInt(1, rising)}),
        Ending(Item(28, {AnyInt(4), Free(), Real(1.0, 3.0, 2)}), -1),
        Ending(Item(29, {IntFrom(2), AnyInt(), IntFrom(2), AnyInt()}), -1),
        Item(31, {Int(1, kInspaceSizes), RealFrom(0.0)}),
        Item(40, {Int(1, kProfilePairs - 1)}),
        Item(41, {IntFrom(0), Int(1, kProfilePairs - 1)}),
        Item(42, {AnyInt(2)}),
        Item(50, {g50}),
        Item(62, {IntFrom(0, 4), Real(1e-5, 10.0), Real(1e-10, 10.0)}),
    };
}

std::vector<ControlItem> WItems() {
    return {
        // A Strickler coefficient, a second friction value and a start level.
        Item(1, {Real(1.0, 180.0), Real(1e-10, 1e15), RealTo(10000.0)}),
        Counted(2, {Int(0, kW2Values - 1)}, 0, {IntFrom(1)}),
        Item(4, {Int(1, 3), Int(-1, 1), IntFrom(1, 2), AnyInt(), IntFrom(1), AnyInt()}),
        Item(6, {IntFrom(0, 2)}),
        Item(7, {Int(0, 3), IntFrom(0, 2)}),
    };
}

// The letters with an index: S, N and M, H, P, B.
std::vector<ControlItem> LetterItems(char letter) {
    constexpr int kPointInts = 16;
    constexpr int kPListValues = 10000;
    switch (letter) {
        // A grain of no size divides every transport formula by zero.
        case 'S': return {Item(kEveryItem, {RealAbove(0.0, 1e6), Real(0.0, 1e6)})};
        case 'N': return {Item(kEveryItem, {Real(0.0, 1.0)})};
        case 'M': return {Item(kEveryItem, {IntFrom(0), Free()})};
        case 'H': {
            ControlItem points = Counted(0, {IntTo(kMaxHCount)}, 0, {Free(), Int(0, kPointInts, 2)});
            points.through = kHRecords - 1;
            return {points};
        }
        case 'P':
            return {
                Item(3, {IntFrom(1), IntFrom(0), IntFrom(1), IntFrom(0)}),
                Item(5, {AnyInt()}),
                Item(8, {AnyInt()}),
                Item(9, {AnyInt()}),
                Item(10, {AnyInt()}),
                Item(11, {AnyInt()}),
                Counted(12, {IntFrom(1), IntTo(kPListSlots - 1)}, 1, {Int(1, kPListValues)}),
                Counted(13, {IntFrom(1), IntTo(kPListSlots - 1)}, 1, {Int(1, kPListValues)}),
                Item(14, {RealFrom(0.0)}),
                Item(15, {IntFrom(0)}),
                Item(16, {IntFrom(-1), AnyInt(), IntFrom(1), AnyInt()}),
            };
        case 'B': {
            // Block 0 stands for the whole grid, whatever its ranges say; the
            // others' first lines must lie within the grid, which the handler
            // checks once it is allocated.
            ControlItem blocks = Item(1, {AnyInt(), IntFrom(2), AnyInt(), IntFrom(2)});
            blocks.through = kBRecords - 1;
            return {Item(0, {AnyInt(4)}), blocks};
        }
        default: return {};
    }
}

constexpr QLayout kQLayouts[] = {
    {1, 0, 1},    {5, 0, 1},    {11, 0, 1},   {1001, 0, 1}, {2001, 0, 1},
    {2, 1, 1},    {113, 1, 1},  {1002, 1, 1}, {1012, 1, 1}, {2002, 1, 1},
    {3, 2, 1},    {1003, 2, 1}, {2003, 2, 1},
    {4, 2, 2},    {1004, 2, 2}, {2004, 2, 2}, {221, 2, 2},
    {17, 1, 7},   {42, 0, 4},   {51, 0, 5},   {81, 0, 8},
    {120, 1, 2},  {121, 1, 2},  {122, 1, 2},  {123, 1, 2},
    {131, 1, 3},  {132, 1, 3},  {133, 1, 3},
    {151, 1, 5},  {152, 1, 5},  {161, 1, 6},  {162, 1, 6},
    {230, 2, 3},  {251, 2, 5},  {252, 2, 5},  {261, 2, 6},  {272, 2, 7},
    {281, 2, 8},  {282, 2, 8},  {291, 2, 9},
    {340, 3, 4},  {361, 3, 6},  {371, 3, 7},
    {1060, 0, 6}, {1102, 0, 2}, {2030, 0, 3},
    {2149, 4, 9, QInts::WorkRows},
    {6100, 6, 10, QInts::LightPairs},
};

// Q data sets: their integers are indexes (a light-pair count of at most 5
// first), their reals any numbers.
std::vector<ControlItem> QItems() {
    constexpr int kLightPairs = 5;
    std::vector<ControlItem> items;
    for (const QLayout& l : kQLayouts) {
        std::vector<ControlItemPlace> places;
        int indexes = l.ints;
        if (l.kind == QInts::LightPairs) {
            places.push_back(Int(0, kLightPairs));
            --indexes;
        }
        if (indexes > 0) places.push_back(IntFrom(0, indexes));
        places.push_back(Free(l.reals));
        items.push_back(Item(l.type, std::move(places)));
    }
    return items;
}

std::vector<ControlItem> KItems() {
    const std::string perEquation = std::to_string(kKEquations) + " (one per equation)";
    std::vector<ControlItem> items = {
        // A negative count of steps would pass for a computation that made none.
        Item(1, {Int(0, 2147483647.0), AnyInt()}),
        Item(2, {Int(0, 1, 2)}),
        Item(3, {Real(0.0, 5.0, kKEquations)}),
        Item(4, {Int(0, 200, kKEquations)}),
        Item(5, {Int(0, 20, kKEquations)}),
        Item(6, {Int(0, 100, kKEquations)}),
    };
    for (ControlItem& i : items) {
        if (i.item > 2) i.places[0].field->countWords = perEquation;
    }
    return items;
}

std::vector<ControlItem> FItems() {
    std::vector<ControlItem> items = {
        // F 1 to F 49. The run letters and the option letters are the
        // characters of a window after the number, blanks and all.
        Item(2, {Text("the first 10 characters after the number, its blank included")}),
        Item(4, {Free(), AnyInt(), Free()}),
        Item(7, {Text("the first 8 characters after the number, its blank included")}),
        Item(8, {Real(0.0, 1.0)}),
        Item(9, {Real(0.1, 10.0)}),
        Item(11, {Real(1.0, 10.0), RealTo(1.0)}),
        Item(12, {RealAbove(0.0, 5.0)}),
        Item(13, {Real(0.0, 5.0)}),
        Item(14, {Real(0.0, 5e10)}),
        Item(15, {Int(0, 20)}),
        Item(16, {Real(-3.0, 10.0)}),
        Item(17, {RealFrom(1e-10)}),
        Item(18, {Real(0.0001, 100.0)}),
        Item(19, {Real(0.0, 10.0)}),
        Item(20, {IntFrom(1)}),
        Item(21, {Real(-1.0, 20.0)}),
        Item(22, {Real(0.001, 1.0), Real(-1.0, 10.0)}),
        Item(23, {Real(0.0, 1.0), RealFrom(0.0)}),
        Item(24, {Int(0, 20)}),
        Item(25, {Real(0.001, 1.0), Real(-1.0, 10.0), Real(0.001, 1.0, 2), Int(0, 7)}),
        // The bed changes divide by the solid fraction.
        Item(26, {RealAbove(0.0, 15.0)}),
        Item(27, {Int(0, 10)}),
        Item(28, {Int(0, 1), IntFrom(0, 2), Real(0.0, 100.0)}),
        Item(30, {Int(0, 6, 6)}),
        Item(31, {Real(0.0, 10.0, 2)}),
        Item(32, {Real(0.0, 1000.0)}),
        Item(33, {RealFrom(1e-20), IntFrom(0)}),
        Item(34, {RealFrom(0.0)}),
        Item(35, {Real(0.0, 1.0)}),
        Item(36, {Int(0, 200)}),
        Item(37, {Int(0, 3)}),
        Item(38, {RealFrom(0.0)}),
        Item(39, {RealFrom(0.0)}),
        Item(40, {Real(0.0, 10.0)}),
        Item(41, {Real(0.0, 10000.0)}),
        Item(42, {Real(-10000.0, 10000.0)}),
        Item(47, {RealFrom(0.0), Free()}),
        Item(48, {Int(0, 100)}),
        // F 50 to F 99
        Item(50, {Int(0, 10)}),
        Item(51, {Real(-2.0, 2.0)}),
        Item(52, {Real(1e-7, 1000.0), Free(2)}),
        Item(53, {IntFrom(1), AnyInt(), IntFrom(1, 2)}),
        Item(54, {RealFrom(0.0)}),
        Item(56, {IntFrom(0), Real(0.01, 50.0)}),
        Item(58, {Int(0, 1, 4), RealFrom(0.0), Real(0.0, 5.0, 2), Real(-0.0001, 5.0, 2), RealFrom(0.0)}),
        Item(60, {Int(0, 10, 2)}),
        // The transient terms divide by 1 - Theta.
        Item(61, {RealBelow(0.0, 1.0)}),
        Item(62, {Int(0, 1)}),
        Item(63, {Int(0, 10)}),
        Item(64, {Int(0, 500)}),
        // The capacities of the unstructured arrays: a grid needs a cell,
        // and more than five faces and points.
        Item(65, {IntFrom(1), IntFrom(6, 2), AnyInt(2)}),
        Item(66, {Real(0.0, 1.0)}),
        Item(67, {Int(0, 1)}),
        Item(68, {Int(0, 10)}),
        Item(69, {AnyInt(7)}),
        Item(70, {Int(0, 100)}),
        Item(71, {Int(0, 100)}),
        Item(72, {Real(0.0, 100.0)}),
        Item(73, {Int(0, 100)}),
        Item(74, {Int(0, 2)}),
        Item(75, {Real(-0.5, 40.0)}),
        Item(76, {Real(0.0, 1000.0, 2), Real(0.0, 1.0)}),
        Item(77, {RealFrom(0.0, 2)}),
        Item(78, {IntFrom(0), Free()}),
        Item(79, {Int(0, 10), Int(0, kMaxSizes)}),
        Item(80, {Real(-2.0, 2.0), RealFrom(0.0)}),
        Item(81, {IntFrom(1)}),
        Item(82, {RealTo(0.0), RealFrom(0.0), RealTo(0.0), RealFrom(0.0)}),
        Item(84, {IntFrom(0)}),
        Item(85, {IntFrom(0)}),
        Item(86, {Real(0.0, 10.0)}),
        Item(87, {Real(0.0, 10.0)}),
        Item(88, {RealFrom(0.0)}),
        Item(89, {Real(0.001, 1.0)}),
        Item(90, {Int(0, 10)}),
        Item(91, {IntFrom(0, 2)}),
        Item(92, {IntFrom(0)}),
        Item(93, {Real(0.0, 1000.0)}),
        Item(94, {Free(), RealFrom(0.0)}),
        Item(95, {RealFrom(0.0, 2)}),
        Item(96, {IntFrom(0)}),
        Item(98, {IntFrom(0)}),
        Item(99, {IntFrom(1)}),
        // F 100 to F 149
        Item(101, {AnyInt(4)}),
        Item(105, {IntFrom(1)}),
        Item(109, {RealFrom(0.0, 2), Real(0.0, 1.0)}),
        Item(110, {RealFrom(0.0), Real(0.0, 1.0)}),
        Item(111, {Int(0, 1)}),
        Item(112, {Int(0, 100)}),
        Item(113, {Int(0, 100)}),
        Item(114, {Int(0, 100)}),
        Item(115, {Int(0, 500)}),
        // An appended block's lines are at least 2, as every block's.
        Item(130, {IntFrom(2, 4)}),
        Item(131, {Int(1, kCohesionMaxIndex), RealFrom(0.0)}),
        Item(132, {RealFrom(0.0)}),
        Item(134, {Int(2, 50)}),
        Item(136, {RealFrom(0.0)}),
        Item(138, {RealFrom(0.0)}),
        Item(139, {RealFrom(0.0, 2)}),
        Item(141, {RealFrom(0.0)}),
        Item(144, {IntFrom(0), Free()}),
        Item(147, {IntFrom(0), AnyInt(2), RealFrom(0.0, 3)}),
        Item(148, {RealFrom(0.0)}),
        Item(149, {RealFrom(0.0, 2)}),
        // F 150 to F 199
        Item(150, {IntFrom(0, 2)}),
        Item(152, {Int(0, 10)}),
        Item(153, {Int(0, 10)}),
        Item(154, {IntFrom(0), Free()}),
        Item(159, {IntFrom(0, 5)}),
        Item(169, {AnyInt(), Free()}),
        Item(172, {IntFrom(0), Free(2)}),
        Item(176, {AnyInt(), Free()}),
        Item(179, {AnyInt(2)}),
        Item(185, {AnyInt(), Free()}),
        // F 200 to F 249: option 2 of F 200 adds the two references of
        // the inflow condition.
        Item(200, {IntFrom(1), RealFrom(0.0, 2)}, 2, {RealFrom(0.0, 2)}),
        Item(201, {Int(1, 5), IntFrom(1, 2)}),
        Item(202, {IntFrom(0), RealFrom(0.0)}),
        Item(213, {IntFrom(0), Free()}),
        Item(214, {IntFrom(0), Free(4)}),
        Item(215, {IntFrom(0), Free()}),
        Item(216, {IntFrom(0), Free()}),
        Item(217, {IntFrom(0), Free(2)}),
        Item(218, {AnyInt(), IntFrom(0)}),
        Item(232, {AnyInt(2), Free()}),
        Item(236, {AnyInt(), Free(3)}),
        Item(237, {Int(1, 9), RealFrom(0.0)}),
        Item(238, {IntFrom(0), RealFrom(-20000.0)}),
        Item(239, {IntFrom(0, 2)}),
        Item(242, {IntFrom(1)}),
        Item(244, {Real(0.0, 1.0, 2)}),
        // Lambda divides by 1 - 2 nu.
        Item(245, {AnyInt(3)}),
        Item(246, {AnyInt(3), Free()}),
        Item(247, {Real(1e7, 5e8), RealBelow(0.0, 0.5)}),
        // F 250 to F 299
        Item(252, {RealFrom(0.0)}),
        Item(256, {RealFrom(0.0)}),
        Item(261, {IntFrom(0), RealFrom(0.0)}),
        Item(262, {IntFrom(0), RealFrom(0.0)}),
        Item(263, {Int(1, 9), IntFrom(0)}),
        Item(265, {Real(0.001, 0.999)}),
        Item(266, {IntFrom(0), RealFrom(0.0, 2)}),
        Item(269, {IntFrom(0, 2)}),
        Item(270, {IntFrom(0), Real(0.01, 70.0, 2)}),
        Item(275, {RealFrom(0.0, 2)}),
        Item(278, {Int(0, 17)}),
        Item(281, {IntFrom(0), RealFrom(0.0)}),
        Item(285, {IntFrom(0, 2)}),
        Item(287, {IntFrom(0)}, 6, {RealFrom(0.0), Free()}),
        Item(289, {IntFrom(0, 4)}),
        Item(290, {RealFrom(0.0), Free()}),
        Item(291, {IntFrom(0, 3)}),
        // A positive step keeps every false-time-step mode from dividing by zero.
        Item(292, {IntFrom(0), RealFrom(1e-20)}),
        Item(295, {RealFrom(0.0)}),
        Item(297, {Int(2, 4)}),
        Item(298, {IntFrom(0), RealTo(2e20), RealTo(2e20)}),
        // F 300 to F 355
        Item(301, {RealFrom(0.0)}),
        Item(314, {Int(0, 1, 2)}),
        Item(317, {Int(1, kF317Slots - 2), IntFrom(1)}),
        Item(318, {Int(1, kF317Slots - 2), IntFrom(1)}),
        Item(322, {IntFrom(0, 2)}),
        Item(326, {IntFrom(0), RealFrom(0.0)}),
        Item(330, {Real(0.0, 1e8), Real(-1e8, 1e8)}),
        Item(331, {IntFrom(2)}),
        Item(332, {RealFrom(-0.001)}),
        Item(334, {RealFrom(-0.001), RealFrom(0.0)}),
        Item(335, {RealFrom(-0.001)}),
        Item(337, {AnyInt(), Int(1, 9), RealFrom(0.0)}),
        Item(338, {RealFrom(0.0)}),
        Item(340, {Int(1, 9)}),
        Item(341, {Int(0, 9)}),
        Item(345, {RealFrom(0.0)}),
        Item(350, {RealFrom(0.0, 4)}),
        Item(351, {IntFrom(0), RealFrom(0.0001)}),
        Item(352, {AnyInt(2)}),
        Item(354, {AnyInt(2)}),
        Item(355, {IntFrom(0), Free()}),
    };
    // Data sets of one integer, a switch or a count, of 0 and more.
    IntsFrom(items, 0, {102, 103, 104, 116, 120, 121, 125, 126, 129, 135, 137, 140, 143, 156, 157, 160, 206, 212, 241,
                        250, 251, 253, 255, 257, 258, 259, 260, 267, 268, 271, 272, 273, 274, 276, 277, 279, 280, 282,
                        283, 284, 293, 294, 296, 299, 303, 304, 305, 306, 308, 309, 310, 311, 312, 313, 315, 316, 319,
                        320, 321, 323, 324, 325, 327, 328, 333, 336, 339, 342, 343, 344, 346, 347, 348, 349});
    // Data sets of one integer that takes any value: an option, a switch or
    // a limit whose handler or user tests its values.
    for (const int n : {128, 163, 164, 165, 166, 168, 170, 171, 174, 177, 178, 180, 181, 182, 183, 184, 186, 187, 188,
                        198, 203, 205, 208, 210, 219, 221, 222, 223, 226, 227, 229, 230, 231, 233, 234, 235, 248, 249,
                        264, 353}) {
        items.push_back(Item(n, {AnyInt()}));
    }
    return items;
}

}  // namespace

std::vector<ControlItem> ControlItems(char letter) {
    switch (letter) {
        case 'F': return FItems();
        case 'G': return GItems();
        case 'K': return KItems();
        case 'Q': return QItems();
        case 'W': return WItems();
        case 'S':
        case 'N':
        case 'M':
        case 'H':
        case 'P':
        case 'B': return LetterItems(letter);
        default: return {};
    }
}

const QLayout* FindQLayout(int type) {
    for (const QLayout& l : kQLayouts) {
        if (l.type == type) return &l;
    }
    return nullptr;
}
