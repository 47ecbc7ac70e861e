// A steady flow that falls into a limit cycle at a thin margin cell (a bar at
// one bank, the shallowest columns of one or two cells under F 94) ends -80
// as soon as its residuals have repeated for 300 iterations, not at K 1: it
// names the column where it is stuck, advises the manual's lines for shallow
// margins and keeps the state it reached as a run at K 1 does.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "tests/support/project_dir.h"

namespace {

const std::string kFixture = std::string(RIVAX_FIXTURES) + "/stalled_margin/";

std::string LineStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) == 0) return line;
    }
    return "";
}

// The line naming where the largest residual lies, checked for its form;
// depth and height are the column's depth and the cell's height it gives.
struct NamedPlace {
    std::string line;
    double depth = -1.0, height = -1.0;
};

NamedPlace PlaceNamed(const std::vector<std::string>& boogie) {
    NamedPlace place;
    place.line = LineStartingWith(boogie, "The largest residual, ");
    static const std::regex form(
        "The largest residual, [0-9]\\.[0-9]{2}e[-+][0-9]{2} of equation [1-6] \\([a-zA-Z ]+\\), is in cell [0-9]+, "
        "column i=[0-9]+ j=[0-9]+ of [0-9]+ cell\\(s\\), ([0-9.]+) m deep \\(cell height ([0-9.]+) m\\)\\.");
    std::smatch m;
    if (std::regex_match(place.line, m, form)) {
        place.depth = std::stod(m[1]);
        place.height = std::stod(m[2]);
    }
    return place;
}

TEST(StalledFlowRun, EndsMinus80NamingTheThinColumnAndKeepsTheStateReached) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "2,500 iterations: seconds in the release build, minutes under the sanitizers";
#endif
    ProjectDir dir;
    for (const char* name : {"control", "geodata", "unstruc"}) {
        dir.write(name, ReadWholeFile(kFixture + name));
    }
    const EngineRun r = dir.run();
    const std::string log = JoinLines(r.boogie);
    ASSERT_EQ(r.status, kFlowStalledStatus) << log;
    EXPECT_EQ(r.status & 0xff, 176);

    const std::string message = LineStartingWith(r.boogie, "The flow stopped changing at iteration ");
    const std::regex form(
        "The flow stopped changing at iteration ([0-9]+) without converging: its residuals have repeated every "
        "(second )?iteration for 300 iterations, so more iterations \\(K 1\\) will not help\\. The largest residual, "
        "[0-9]\\.[0-9]{2}e[-+][0-9]{2} of equation ([1-6]) \\(([a-zA-Z ]+)\\), is in cell ([0-9]+), column i=([0-9]+) "
        "j=([0-9]+) of ([0-9]+) cell\\(s\\), ([0-9.]+) m deep \\(cell height ([0-9.]+) m\\)\\.");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(message, m, form)) << log;
    const int iteration = std::stoi(m[1]);
    // The cycle sets in after some 2,200 iterations: it ends well before K 1.
    EXPECT_GT(iteration, 300);
    EXPECT_LT(iteration, 3000);
    EXPECT_EQ(m[4], "epsilon") << message;
    // The column is a margin of the bar: a column of one or two cells, a few
    // centimetres deep, inside the grid of 80 x 16 columns.
    const int i = std::stoi(m[6]), j = std::stoi(m[7]), cells = std::stoi(m[8]);
    const double depth = std::stod(m[9]), height = std::stod(m[10]);
    EXPECT_TRUE(i >= 1 && i <= 82 && j >= 1 && j <= 18) << message;
    EXPECT_TRUE(cells >= 1 && cells <= 2) << message;
    EXPECT_TRUE(depth > 0.0 && depth < 0.1) << message;
    EXPECT_TRUE(height > 0.0 && height <= depth) << message;

    // The advice follows: the run has no near-bed law yet.
    const int at = LineIndex(r.boogie, message);
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, static_cast<int>(r.boogie.size()));
    const std::string& advice = r.boogie[at + 1];
    EXPECT_EQ(advice,
              "Shallow margins like this one converge with the near-bed law and a dry depth: give F 92 1 and "
              "F 94 0.03 0.05 (docs/own-river.md, shallow margins)");

    // No line of K 1 and no converged result: the state reached is kept
    // beside a `result` of an earlier run, as at K 1.
    EXPECT_EQ(log.find("Solution not converged"), std::string::npos) << log;
    EXPECT_EQ(log.find("Solution converged"), std::string::npos) << log;
    EXPECT_TRUE(dir.exists("result.notconverged"));
    EXPECT_TRUE(dir.exists("bedres.notconverged"));
    EXPECT_FALSE(dir.exists("result"));
    EXPECT_NE(log.find("The state the flow reached at iteration " + m[1].str() + " is written to 'result.notconverged'"),
              std::string::npos)
        << log;

    // Standard output: the message and its advice, the run's last status
    // text, and the reason with its status as the last line.
    EXPECT_NE(r.out.find(message + "\n" + advice + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" Run finished, flow stopped changing \n"), std::string::npos) << r.out;
    const std::string last = message + " (exit status -80; see 'boogie')\n";
    ASSERT_GE(r.out.size(), last.size());
    EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last) << r.out;
}

// The same margin given too few iterations to stall ends -76 at K 1, and
// names the thin column of its largest residual with the same advice: more
// iterations would not help it either.
TEST(StalledFlowRun, EndAtTheIterationLimitNamesAShallowColumn) {
    ProjectDir dir;
    for (const char* name : {"geodata", "unstruc"}) dir.write(name, ReadWholeFile(kFixture + name));
    dir.write("control", ReadWholeFile(kFixture + "control") + "K 1 60\n");
    const EngineRun r = dir.run();
    const std::string log = JoinLines(r.boogie);
    ASSERT_EQ(r.status & 0xff, 180) << log;
    const NamedPlace place = PlaceNamed(r.boogie);
    const std::string& named = place.line;
    ASSERT_GE(place.depth, 0.0) << log;
    EXPECT_TRUE(place.depth < 0.2 || place.height < 0.02) << named;
    // Below the K 1 line and above the state kept, on the terminal as well.
    const std::string advice =
        "Shallow margins like this one converge with the near-bed law and a dry depth: give F 92 1 and "
        "F 94 0.03 0.05 (docs/own-river.md, shallow margins)";
    EXPECT_NE(log.find("(K 1): largest residual"), std::string::npos) << log;
    EXPECT_NE(log.find(named + "\n" + advice + "\nThe state the flow reached at iteration 60"), std::string::npos)
        << log;
    EXPECT_NE(r.out.find(named + "\n" + advice + "\n"), std::string::npos) << r.out;
}

// A run at K 1 whose largest residual lies in deep water names that cell too,
// and says how to tell whether more iterations will help, without the
// advice for shallow margins (which would not fit it).
TEST(StalledFlowRun, EndAtTheIterationLimitInDeepWaterNamesTheCellWithoutMarginAdvice) {
    const std::string channel = std::string(RIVAX_EXAMPLES) + "/channel/";
    ProjectDir dir;
    dir.write("unstruc", ReadWholeFile(channel + "unstruc"));
    dir.write("control", ReadWholeFile(channel + "control") + "K 1 5\n");
    const EngineRun r = dir.run();
    const std::string log = JoinLines(r.boogie);
    ASSERT_EQ(r.status & 0xff, 180) << log;
    const NamedPlace place = PlaceNamed(r.boogie);
    const std::string& named = place.line;
    ASSERT_GE(place.depth, 0.0) << log;
    EXPECT_GE(place.depth, 0.2) << named;
    EXPECT_GE(place.height, 0.02) << named;
    const std::string advice = "It is not in a shallow column: where the residuals still fall, more iterations (K 1) help";
    EXPECT_NE(log.find(named + "\n" + advice), std::string::npos) << log;
    EXPECT_EQ(log.find("F 94"), std::string::npos) << log;
    EXPECT_NE(r.out.find(named + "\n" + advice), std::string::npos) << r.out;
}

}  // namespace
