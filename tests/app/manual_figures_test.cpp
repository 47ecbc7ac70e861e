// The figures the manual quotes from runs (tests/fixtures/manual_figures.tsv):
// every row's text must stand on its page, the short runs must give their
// figures to the printed digits, and the long ones must say which commit they
// were measured on. A change that moves a figure fails here until the page
// is put right.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/support/manual_figures.h"
#include "tests/support/project_dir.h"

namespace {

TEST(ManualFigures, EveryRowStandsOnItsPage) {
    // Faults are lines of the table that could not be read as rows. They are joined into the
    // failure message so every bad line is shown at once.
    const FigureTable table = ReadFigureTable(FigureTablePath());
    EXPECT_TRUE(table.faults.empty()) << JoinLines(table.faults);
    // A floor on the row count catches a table that was found but cut short or mostly unreadable.
    ASSERT_GE(table.figures.size(), 60u) << FigureTablePath();
    std::set<std::string> pages, used;
    int quick = 0;
    for (const ManualFigure& f : table.figures) {
        // RowFault returns an empty string for a row that stands and otherwise text naming what is
        // wrong.
        EXPECT_EQ(RowFault(table, f), "");
        pages.insert(f.page);
        used.insert(f.run);
        // Quick figures are the ones QuickRowsGiveThePrintedDigits reruns; long ones are only
        // checked to name their commit.
        quick += IsLongFigure(f) ? 0 : 1;
    }
    EXPECT_GE(quick, 10);
    EXPECT_GE(pages.size(), 7u) << "README.md and the pages of docs/ that quote runs";
    // A run that no figure reads and no run starts from is left over from a
    // figure taken out: it would only cost time.
    for (const auto& [name, run] : table.runs) {
        // A step "from X" starts the run from run X's result, so X is needed even when no figure
        // reads it.
        for (const std::string& step : run.steps) {
            if (step.rfind("from ", 0) == 0) used.insert(step.substr(5));
        }
    }
    // A reading such as "maxdiff control level:control /x/ 2" also needs the run before the colon,
    // here "level". The name is taken from the last blank before the colon up to the colon.
    for (const ManualFigure& f : table.figures) {
        const size_t colon = f.read.find(':');
        if (colon == std::string::npos) continue;
        // With no blank before the colon, rfind gives npos. npos + 1 wraps to 0, so the name then
        // runs from the reading's start to the colon.
        const size_t start = f.read.rfind(' ', colon);
        used.insert(f.read.substr(start + 1, colon - start - 1));
    }
    // `used` is a set, so a count of 1 only means the run is used at least once.
    for (const auto& [name, run] : table.runs) EXPECT_EQ(used.count(name), 1u) << "the run " << name << " serves nothing";
}

TEST(ManualFigures, QuickRowsGiveThePrintedDigits) {
    const FigureTable table = ReadFigureTable(FigureTablePath());
    // FigureRuns is built once for the table, and every quick figure is checked through it.
    FigureRuns runs(table);
    // The elapsed time is printed, not asserted; it shows how long the quick set takes to rerun.
    const auto start = std::chrono::steady_clock::now();
    int checked = 0;
    for (const ManualFigure& f : table.figures) {
        if (IsLongFigure(f)) continue;
        EXPECT_EQ(runs.Check(f), "");
        ++checked;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d quick figures of the manual checked in %.1f s\n", checked, seconds);
    // Guards against a table whose rows are all long, which would otherwise pass with nothing
    // checked.
    EXPECT_GT(checked, 0);
}

// `printed` is what AsPrinted must return for `value` with the figure's digits. `same` says
// whether that equals the figure rounded the same way.
struct Rounding {
    double value;
    const char* figure;
    const char* printed;  // the value with the figure's digits
    bool same;            // the run gives the figure
};

// Rows are shown by figure and value, so a failing parameter is readable in the test output.
void PrintTo(const Rounding& r, std::ostream* os) { *os << r.figure << " for " << r.value; }

class ManualFigureRounding : public ::testing::TestWithParam<Rounding> {};

TEST_P(ManualFigureRounding, ValueMeetsThePrintedDigits) {
    const Rounding& r = GetParam();
    // The digits come from how the figure is written. "6.3e-6" keeps two significant digits, so
    // 5.06e-10 prints "5.1e-10", and "0.0100" keeps four decimals, so 0.0118 prints "0.0118".
    const std::string got = AsPrinted(r.value, r.figure);
    EXPECT_EQ(got, r.printed);
    // The figure is passed through AsPrinted too, so both sides carry the same digits. Its commas
    // are removed first because std::stod stops at one: "1,747" is read as 1747.
    const std::string figure = AsPrinted(std::stod(WithoutCommas(r.figure)), r.figure);
    // 200.225001 against "200.22" gives "200.23", one unit off in the last printed digit, so the
    // run does not give the figure.
    EXPECT_EQ(got == figure, r.same) << got << " against " << figure;
}

INSTANTIATE_TEST_SUITE_P(Cases, ManualFigureRounding,
                         ::testing::Values(Rounding{200.220368, "200.22", "200.22", true},
                                           Rounding{200.225001, "200.22", "200.23", false},
                                           Rounding{200.19, "200.22", "200.19", false},
                                           Rounding{-0.13456339, "-0.134563", "-0.134563", true},
                                           Rounding{-0.134556, "-0.134563", "-0.134556", false},
                                           Rounding{2.1949e-6, "2.19e-6", "2.19e-6", true},
                                           Rounding{2.19e-6, "2e-6", "2e-6", true},
                                           Rounding{2.6e-6, "2e-6", "3e-6", false},
                                           Rounding{5.06e-10, "6.3e-6", "5.1e-10", false},
                                           Rounding{1746.6, "1,747", "1747", true},
                                           Rounding{0.011776, "0.012", "0.012", true},
                                           Rounding{0.011776, "0.01", "0.01", true},
                                           Rounding{0.0118, "0.0100", "0.0118", false},
                                           Rounding{10.99999, "11.0", "11.0", true},
                                           Rounding{72.0, "72", "72", true},
                                           Rounding{73.0, "72", "73", false}));

TEST(ManualFigureRounding, FigureThatIsNoNumberHasNoDigits) {
    // None of these can be read as a written number with digits, "nan" and "inf" included, so no
    // value can be printed to match them.
    for (const char* figure : {"", "x", "1.2.3", "12 kg", "nan", "inf"}) EXPECT_EQ(AsPrinted(1.0, figure), "") << figure;
}

// A table of one's own, beside the real pages: rows that do not stand are
// named, and the steps and readings act as the table's heading says.
class OwnFigureTable : public ::testing::Test {
protected:
    // Each call overwrites the same file in one scratch directory, so tables from earlier calls in
    // a test do not remain.
    FigureTable Table(const std::string& text) {
        dir_.write("figures.tsv", text);
        return ReadFigureTable(dir_.file("figures.tsv"));
    }
    ProjectDir dir_;
};

// Steps are split on " ; ". "copied" keeps a copy of control before changing K 1, "circle" names
// itself, and "short" and "wrong" differ only in the status their final run step asks for.
constexpr const char* kRuns =
    "# comment\n"
    "run\tplain\texample channel\n"
    "run\tlevel\texample channel ; drop K 3 ; add K 3 0.8 0.8 0.8 0.3 0.8 0.8\n"
    "run\tslower\texample channel ; drop K 3 ; add K 3 0.8 0.8 0.8 0.3 0.7 0.6\n"
    "run\tcopied\tfrom slower ; cp control control.kept ; add K 1 7\n"
    "run\tcircle\tfrom circle\n"
    "run\tshort\texample channel ; add K 1 2 ; run -76\n"
    "run\twrong\texample channel ; add K 1 2 ; run\n";

TEST_F(OwnFigureTable, RowsThatDoNotStandAreNamed) {
    // The good row has a page, the quoted text, the figure 72, its run, a reading and a length
    // column. That last column is left open so each use can append "quick" or "long".
    const std::string good = "figure\tREADME.md\t\"Converged after 72 outer iterations\"\t72\tplain\tcontrol /^K 1 (\\d+)/\t";
    struct Bad {
        std::string row;
        std::string why;
    };
    // Each bad row must yield a fault containing `why`. A long row refused as "neither" when its
    // commit is missing, only five digits, or upper case, and so is the length "slow".
    const std::vector<Bad> bad = {
        {"figure\tREADME.md\t\"Converged after 73 outer iterations\"\t73\tplain\tcontrol /(x)/\tquick", "does not print"},
        {"figure\tREADME.md\t\"Converged after 72 outer iterations\"\t27\tplain\tcontrol /(x)/\tquick", "does not hold"},
        {"figure\tREADME.md\t\"Converged after 72 outer iterations\"\tafter\tplain\tcontrol /(x)/\tquick", "not a number"},
        {"figure\tdocs/nothing.md\tx\tx\tplain\tcontrol /(x)/\tquick", "no page"},
        {good + "long", "neither"},
        {good + "long 12345", "neither"},
        {good + "long 0C68699", "neither"},
        {good + "slow", "neither"},
        {"figure\tREADME.md\t\"Converged after 72 outer iterations\"\t72\tnone\tcontrol /(x)/\tquick", "no run none"},
        {"figure\tREADME.md\t\"Converged after 72 outer iterations\"\t72\tplain\tcontrol (x)\tquick", "no /pattern/"},
        {"figure\tREADME.md\t\"Converged after 72 outer iterations\"\t72\tplain\tcontrol /x/\tquick", "no group"},
        {"figure\tREADME.md\t\"Converged after 72 outer iterations\"\t72\tplain\tcontrol /(/\tquick", "not a regular"},
        {"figure\tREADME.md\t\"Converged after 72 outer iterations\"\t72\tplain\tmax control /x/ 0\tquick", "column"},
        {"figure\tREADME.md\t\"Converged after 72 outer iterations\"\t72\tplain\tmax control /x/ 2,\tquick", "column"},
        {"figure\tREADME.md\t\"Converged after 72 outer iterations\"\t72\tplain\tmaxdiff control control /x/ 2\tquick",
         "names no run"},
        {"figure\tREADME.md\t\"Converged after 72 outer iterations\"\t72\tplain\tmaxdiff control none:control /x/ 2\tquick",
         "no run none"},
        {"figure\tREADME.md\t\"Converged after 72 outer iterations\"\t72\tplain\tcontrol /(x)/ *k\tquick", "factor"},
        {"figure\tREADME.md\t\"Converged after 72 outer iterations\"\t72\tplain\tcontrol /(x)/ minus none:control /(x)/\tquick",
         "no run none"},
        {"figure\tREADME.md\t\"Converged after 72 outer iterations\"\t72\tplain\tcontrol /(x)/ minus control /x/\tquick",
         "no group"},
    };
    // The same good row is accepted once as long with a commit and once as quick.
    const FigureTable fine = Table(std::string(kRuns) + good + "long 0c68699\n" + good + "quick\n");
    ASSERT_TRUE(fine.faults.empty()) << JoinLines(fine.faults);
    ASSERT_EQ(fine.figures.size(), 2u);
    for (const ManualFigure& f : fine.figures) EXPECT_EQ(RowFault(fine, f), "") << f.line;
    // The commit is returned exactly as written in the long column.
    EXPECT_EQ(MeasuredCommit(fine.figures[0]), "0c68699");
    for (const Bad& b : bad) {
        const FigureTable table = Table(std::string(kRuns) + b.row + "\n");
        ASSERT_EQ(table.figures.size(), 1u) << b.row;
        EXPECT_NE(RowFault(table, table.figures[0]).find(b.why), std::string::npos)
            << b.row << "\n" << RowFault(table, table.figures[0]);
    }
    // A second run named plain and a figure row of only three fields must give exactly two faults.
    const FigureTable broken = Table(std::string(kRuns) + "run\tplain\texample river\nfigure\tREADME.md\t72\n");
    EXPECT_EQ(broken.faults.size(), 2u) << JoinLines(broken.faults);
}

TEST_F(OwnFigureTable, StepsAndReadingsActAsWritten) {
    const FigureTable table = Table(kRuns);
    FigureRuns runs(table);
    struct Case {
        std::string run, read;
        double value;
    };
    // "slower" changes K 3 only in columns 7 and 8, so against "level" the largest change is 0.8 -
    // 0.6 = 0.2. Its maximum of 3.0 over column 8 must come from a K 4 line, since K 3 holds 0.6
    // there. ofmax gives 100 * 0.2 / 3.0, ofrange uses 3.0 - 0.6 = 2.4, and *1000 scales 0.2 to
    // 200. A list such as 7,8 reads several columns at once. In the minus chains, 5000 - 7 = 4993,
    // and *2 applies only to the reading before it: 10000 - 7 - 2 = 9991.
    const std::vector<Case> cases = {
        {"plain", "control /^K 1 (\\d+)/", 5000},
        {"copied", "control /^K 1 (\\d+)/", 7},
        {"copied", "control.kept /^K 1 (\\d+)/", 5000},
        {"slower", "max control /^K [34] / 8", 3.0},
        {"slower", "min control /^K [34] / 8", 0.6},
        {"slower", "maxdiff control level:control /^K [34] / 8", 0.2},
        {"slower", "maxdiff control level:control /^K [34] / 8 ofmax", 100.0 * 0.2 / 3.0},
        {"slower", "maxdiff control level:control /^K [34] / 8 ofrange", 100.0 * 0.2 / 2.4},
        {"slower", "maxdiff control level:control /^K [34] / 8 *1000", 200.0},
        {"slower", "max control /^K [34] / 7,8", 3.0},
        {"slower", "min control /^K [34] / 6,7,8", 0.3},
        {"slower", "maxdiff control level:control /^K [34] / 7,8", 0.2},
        {"slower", "maxdiff control level:control /^K [34] / 3,6,8 ofrange", 100.0 * 0.2 / 4.7},
        {"short", "boogie /^Iter: (\\d+),/", 2},
        {"plain", "control /^K 1 (\\d+)/ minus copied:control /^K 1 (\\d+)/", 4993},
        {"plain", "control /^K 1 (\\d+)/ *2 minus copied:control /^K 1 (\\d+)/ minus max control /^K 4 / 3", 9991},
    };
    for (const Case& c : cases) {
        ManualFigure f;
        f.run = c.run;
        f.read = c.read;
        double value = -1;
        std::string why;
        // `why` is filled only on failure, so it is printed with the reading that could not be
        // read.
        ASSERT_TRUE(runs.Read(f, &value, &why)) << c.read << ": " << why;
        EXPECT_NEAR(value, c.value, 1e-9) << c.run << ": " << c.read;
    }
    // The same run, with a step that asks for 1: the run and how it ended are named.
    EXPECT_NE(runs.Make("wrong").find("ended -76"), std::string::npos) << runs.Make("wrong");
    // A run starting from itself is reported instead of recursing.
    EXPECT_NE(runs.Make("circle").find("starts from itself"), std::string::npos) << runs.Make("circle");
    ManualFigure missing;
    missing.run = "plain";
    missing.read = "control /^Z (\\d+)/";
    double value = 0;
    std::string why;
    // A pattern that matches no line makes Read return false and name the file it searched.
    EXPECT_FALSE(runs.Read(missing, &value, &why));
    EXPECT_NE(why.find("no line of control matches"), std::string::npos) << why;
}

}  // namespace
