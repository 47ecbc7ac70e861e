// Whole runs of the water-quality components on small channels: a source
// with first-order decay in a still pool, inflow through a discharge group,
// surface heating and the component file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "drivers/flow_drivers.h"
#include "quality/component_terms.h"
#include "quality/quality_services.h"
#include "state/globals.h"
#include "tests/physics/physics_channel.h"
#include "tests/support/control_text.h"
#include "tests/support/grid_engine.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

// The still pool: 4 m by 2 m and 1 m deep, 4 x 2 columns of 5 layers.
ChannelSpec StillPool(const std::string& letters, const std::string& control) { return PoolChannel(0.0, letters, control); }

// S = 0.001 per s, k = 0.01 per s, 100 steps of 1 s; the factors of the
// rates are 1 with one pass of 1 s.
const char* const kDecay = "F 50 1\nF 33 1 1\nK 1 100\nQ 1 0 0.001\nQ 2 0 0 -0.01\n";

TEST(ComponentRuns, SourceAndFirstOrderDecayFollowTheExplicitSteps) {
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), StillPool("UC", kDecay)));
    ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
    const double steps = 0.1 * (1.0 - std::pow(0.99, 100));
    const double exact = 0.1 * (1.0 - std::exp(-1.0));
    ASSERT_EQ(NoCells, 40);
    for (int c = 1; c <= NoCells; ++c) {
        EXPECT_NEAR(Components[0][c], steps, 1e-6) << "cell " << c;
        EXPECT_NEAR(Components[0][c], exact, 0.003 * exact) << "cell " << c;
    }
    EXPECT_TRUE(HasLine(dir.boogieLines(), "Started components"));
}

TEST(ComponentRuns, CompresAfterLetterEHoldsOneValuePerCell) {
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), StillPool("UCE", kDecay)));
    EngineRun r = dir.run();
    ASSERT_EQ(r.status, 1) << JoinLines(r.boogie);
    std::string expected;
    for (int c = 0; c < 40; ++c) expected += "6.339677e-02 \n";
    // The cells, then the time their values stand at: 100 steps of 1 s.
    EXPECT_EQ(dir.read("compres"), expected + "100.000000 seconds\n");
}

// A run that only reads `compres` back (letter O) and writes it again
// (letter E) gives its cell lines byte for byte: nothing is lost in the round
// trip. The time line after them is the new run's, which has not stepped.
// Blank lines after the time line (an editor's) are no fault.
TEST(ComponentRuns, CompresReadBackByLetterOIsWrittenAgainUnchanged) {
    ProjectDir first;
    ASSERT_TRUE(WriteChannelProject(first.path(), StillPool("UCE", kDecay)));
    ASSERT_EQ(first.run().status, 1) << first.read("boogie");
    const std::string written = first.read("compres");
    ASSERT_FALSE(written.empty());
    ProjectDir again;
    ASSERT_TRUE(WriteChannelProject(again.path(), StillPool("UOE", kDecay)));
    again.write("compres", written + " \n\n");
    ASSERT_EQ(again.run().status, 1) << again.read("boogie");
    const std::string cells = written.substr(0, written.rfind("100.000000 seconds\n"));
    ASSERT_EQ(cells.size() + 19, written.size()) << written;
    EXPECT_EQ(again.read("compres"), cells + "0.000000 seconds\n");
}

// The volume-mean water temperature.
double MeanTemperature() {
    double heat = 0.0, volume = 0.0;
    for (int c = 1; c <= NoCells; ++c) {
        heat += Components[0][c] * Cvol[c];
        volume += Cvol[c];
    }
    return heat / volume;
}

// A day of sun on the still pool: 8.64e6 J/(m2 day) of radiation with air
// at 0 C, no wind, no back radiation. Per second 8.64e6 x 1.182033e-5 J
// per m2 heat 1000 kg of water under each m2.
TEST(ComponentRuns, SurfaceHeatingWarmsThePoolByTheRadiationOfADay) {
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(
        dir.path(), StillPool("UC", "F 67 1\nF 50 1\nF 33 60 1\nK 1 1440\nQ 1060 0 1 0 0 1 0 0\n")));
    dir.write("timei", "M 0 60 8.64e6 0\nM 86400 60 8.64e6 0\n");
    ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
    const double expected = 8.64e6 * 1.182033e-5 * 86400.0 / (4186.0 * 1000.0 * 1.0);
    EXPECT_NEAR(MeanTemperature(), expected, 0.005 * expected);
    EXPECT_NEAR(stime, 86400.0, 1e-6);
}

// Water at 0 C under wind and dry air (vapour pressure 0), with no other
// exchange: evaporation takes heat away, so the pool cools.
TEST(ComponentRuns, EvaporationIntoDryAirCools) {
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(
        dir.path(), StillPool("UC", "F 67 1\nF 50 1\nF 33 60 1\nK 1 60\nF 52 2 0 0\nQ 1060 0 0 0 0 1 0 0\n")));
    dir.write("timei", "M 0 60 2 0 0 0 0\nM 86400 60 2 0 0 0 0\n");
    ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
    EXPECT_LT(MeanTemperature(), 0.0);
}

// The channel of the flow physics checks with component 0 flowing in at 1
// through group 1 (M 1 0 1; the group's own inflow component is 0 at
// concentration 0) and component 1 without inflow. Letter C on the
// converged flow, from 0, until the values settle: every cell holds 1 and 0,
// with one and with three passes per call.
TEST(ComponentRuns, InflowConcentrationFillsTheChannel) {
    InProjectDir here;
    ChannelSpec spec = PhysicsChannel(0.075);
    spec.extraControl += "F 50 2\nM 1 0 1\n";
    ASSERT_TRUE(WriteChannelProject(here.dir().path(), spec));
    ASSERT_EQ(here.dir().runInProcess(), 1) << here.dir().read("boogie");
    for (int passes : {1, 3}) {
        for (int k = 0; k < 2; ++k) {
            for (int c = 1; c <= NoCells; ++c) Components[k][c] = 0.0;
        }
        NoIterPerStep = passes;
        for (int call = 0; call < 60; ++call) ComputeComponents();
        double lowest = 1.0, highest = 0.0, other = 0.0;
        for (int c = 1; c <= NoCells; ++c) {
            lowest = std::min(lowest, Components[0][c]);
            highest = std::max(highest, Components[0][c]);
            other = std::max(other, std::fabs(Components[1][c]));
        }
        EXPECT_NEAR(lowest, 1.0, 1e-3) << passes << " passes";
        EXPECT_NEAR(highest, 1.0, 1e-3) << passes << " passes";
        EXPECT_EQ(other, 0.0) << passes << " passes";
    }
}

// First-order decay carried down a channel of 50 columns of 1 m, one column
// wide and two layers deep, at U = 0.5 m/s (L / U = 100 s): the steady
// outflow holds c0 exp(-k L / U), whatever the time step, the passes per
// step and the record that gives the rate. Component 1 flows in at 1 and
// reacts with nothing; Q 121 takes its rate per day times it.
struct DecayRun {
    double dt;
    int passes;
    int type;
};

TEST(ComponentRuns, FirstOrderDecayDownTheChannelWhateverTheStepAndPasses) {
    constexpr double kRate = 0.005;  // per s
    constexpr double kLength = 50.0, kVelocity = 0.5;
    InProjectDir here;
    // The physics channel's flow settings on a longer, narrower channel.
    ChannelSpec spec = PhysicsChannel(kVelocity);
    spec.columnsAlong = 50;
    spec.columnsAcross = 1;
    spec.gridLinesZ = 4;
    spec.length = kLength;
    spec.width = spec.depth = 1.0;
    spec.extraControl += "F 50 2\nM 1 0 1\nM 1 1 1\nQ 2 0 0 0\n";
    ASSERT_TRUE(WriteChannelProject(here.dir().path(), spec));
    ASSERT_EQ(here.dir().runInProcess(), 1) << here.dir().read("boogie");
    ASSERT_EQ(NoQDataSets, 1);
    // What an unsteady run allocates at start, for the steps below.
    if (!ComponentsOld.exists()) {
        ASSERT_TRUE(ComponentsOld.allocate(Components.extent1(), Components.extent2()));
    }
    const double expected = std::exp(-kRate * kLength / kVelocity);
    const DecayRun runs[] = {{1.0, 1, 2}, {2.0, 5, 2}, {4.0, 3, 2}, {1.0, 1, 121}, {2.0, 5, 121}, {4.0, 3, 121}};
    for (const DecayRun& run : runs) {
        SCOPED_TRACE("dt " + std::to_string(run.dt) + ", passes " + std::to_string(run.passes) + ", Q " +
                     std::to_string(run.type));
        QDataSetRecord& r = QDataSets[0];
        r.qtype = run.type;
        r.ivalue[0] = run.type == 2 ? 0 : 1;
        r.rvalue[0] = run.type == 2 ? -kRate : -kRate / kPerDay;
        TimeStep = run.dt;
        NoIterPerStep = run.passes;
        iterGlobalMax = static_cast<int>(600.0 / run.dt);
        ComputeComponents();
        double outflow = 0.0, volume = 0.0, other = 0.0;
        for (int c = 1; c <= NoCells; ++c) {
            other = std::max(other, std::fabs(Components[1][c] - 1.0));
            if (Cxcenter[c] < kLength - 1.0) continue;
            outflow += Components[0][c] * Cvol[c];
            volume += Cvol[c];
        }
        outflow /= volume;
        std::printf("dt %g, passes %d, Q %d: outflow %.5f, c0 exp(-k L / U) %.5f\n", run.dt, run.passes, run.type,
                    outflow, expected);
        EXPECT_LT(other, 1e-3);
        EXPECT_NEAR(outflow, expected, 0.01 * expected);
    }
}

// The amount of component k the cells store, in kg.
double StoredAmount(int k) {
    double amount = 0.0;
    for (int c = 1; c <= NoCells; ++c) amount += 1000.0 * Components[k][c] * Cvol[c];
    return amount;
}

// The converged physics channel (0.2 m/s) with one component, and the old
// values an unsteady step needs.
void RunPhysicsChannel(InProjectDir& here, const std::string& control) {
    ChannelSpec spec = PhysicsChannel(0.075);
    spec.extraControl += control;
    ASSERT_TRUE(WriteChannelProject(here.dir().path(), spec));
    ASSERT_EQ(here.dir().runInProcess(), 1) << here.dir().read("boogie");
    if (!ComponentsOld.exists()) {
        ASSERT_TRUE(ComponentsOld.allocate(Components.extent1(), Components.extent2()));
    }
}

// What the last column holds, as a part of `amount`.
double ShareInLastColumn(double amount) {
    double last = 0.0;
    for (int c = 1; c <= NoCells; ++c) {
        if (Cxcenter[c] > 15.0) last += 1000.0 * Components[0][c] * Cvol[c];
    }
    return last / amount;
}

// A slug of a conservative component, 1 in the cells between 2 and 4 m,
// carried for 6 s by the unsteady steps of WaterSolve's component step, one
// pass each: water flows in at 0 and the slug does not reach the outflow, so
// the cells keep its amount step by step, whatever the time step. Two point
// sweeps alone lost 0.02 % of it in 6 s with steps of 0.5 s, 0.06 % in one
// step of 2 s.
TEST(ComponentRuns, SlugKeepsItsAmountWhileNothingCrosses) {
    InProjectDir here;
    RunPhysicsChannel(here, "F 50 1\n");
    for (int g = 1; g < kDischargeGroups; ++g) DischargeGroups[g].inflowComponent = -1;
    for (const double dt : {0.5, 2.0}) {
        SCOPED_TRACE("dt " + std::to_string(dt));
        TimeStep = dt;
        for (int c = 1; c <= NoCells; ++c) Components[0][c] = Cxcenter[c] > 2.0 && Cxcenter[c] < 4.0 ? 1.0 : 0.0;
        const double slug = StoredAmount(0);
        ASSERT_GT(slug, 0.0);
        for (int step = 1; step * dt <= 6.0; ++step) {
            for (int c = 1; c <= NoCells; ++c) ComponentsOld[0][c] = Components[0][c];
            SolveWaterQualityComponents(1);
            EXPECT_NEAR(StoredAmount(0), slug, 1e-4 * slug) << "step " << step;
        }
        // What has reached the last column is far below the tolerance.
        EXPECT_LT(ShareInLastColumn(slug), 2e-5);
        double lowest = 0.0, centre = 0.0;
        for (int c = 1; c <= NoCells; ++c) {
            lowest = std::min(lowest, Components[0][c]);
            centre += 1000.0 * Components[0][c] * Cvol[c] * Cxcenter[c];
        }
        // The slug has moved on by about 0.2 m/s x 6 s, and the further
        // sweeps have made no value negative.
        EXPECT_NEAR(centre / slug, 3.0 + 1.2, 0.3);
        EXPECT_GE(lowest, 0.0);
    }
}

// Letter C on the same frozen flow, the component flowing in at 1 (M 1 0 1)
// into the empty channel: after 6 s in steps of 0.5 s, one pass each, the
// cells hold what came in, 75 kg/s for 6 s.
TEST(ComponentRuns, LetterCStoresWhatFlowsIn) {
    InProjectDir here;
    RunPhysicsChannel(here, "F 50 1\nM 1 0 1\n");
    TimeStep = 0.5;
    NoIterPerStep = 1;
    iterGlobalMax = 12;
    ComputeComponents();
    const double inflow = 1000.0 * 0.075 * 1.0 * 6.0;
    EXPECT_LT(ShareInLastColumn(inflow), 2e-5);
    EXPECT_NEAR(StoredAmount(0), inflow, 1e-4 * inflow);
}

// A conservative component flowing in at 1 with the water of the converged
// physics channel (75 kg/s) for 10 unsteady steps of 1 s, 5 passes each: the
// grid holds the 750 kg that came in (the front is 2 m into the 16 m
// channel, none has left), whatever F 62 says and whichever driver steps the
// flow. The restarted flow settles below F 54 within a pass or two; the
// component still takes all the passes of its step.
struct StepsCase {
    const char* name;
    const char* control;
};

void PrintTo(const StepsCase& c, std::ostream* os) { *os << c.name; }

// The `result` of the steady flow the default (or, with `fast`, the fast)
// driver converges to on the physics channel, computed once: a case
// restarts from its own driver's. Empty when that run failed.
const std::string& SteadyResult(bool fast) {
    static std::string text[2];
    static bool computed[2] = {false, false};
    const int n = fast ? 1 : 0;
    if (!computed[n]) {
        computed[n] = true;
        ProjectDir steady;
        ChannelSpec spec = PhysicsChannel(0.075);
        spec.extraControl += fast ? "F 329 1\nF 170 1\n" : "F 329 1\n";
        if (WriteChannelProject(steady.path(), spec) && steady.runInProcess() == 1) text[n] = steady.read("result");
    }
    return text[n];
}

bool FastDriver(const char* control) { return std::string(control).find("F 170 1") != std::string::npos; }

class UnsteadyComponentMass : public ::testing::TestWithParam<StepsCase> {
protected:
    static constexpr double kDischarge = 0.075;
};

TEST_P(UnsteadyComponentMass, KeepsWhatCameIn) {
    const bool fast = FastDriver(GetParam().control);
    ASSERT_FALSE(SteadyResult(fast).empty());
    ProjectDir dir;
    ChannelSpec spec = PhysicsChannel(kDischarge);
    spec.letters = "URW";
    spec.extraControl += std::string("F 33 1 5\nK 1 10\nF 50 1\nM 1 0 1\n") + GetParam().control;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    dir.write("result", SteadyResult(fast));
    ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
    ASSERT_NEAR(stime, 10.0, 1e-9);
    const double mass = StoredAmount(0);
    const double inflow = 1000.0 * kDischarge * 1.0 * 10.0;
    EXPECT_NEAR(mass, inflow, 1e-3 * inflow);
}

INSTANTIATE_TEST_SUITE_P(DriversAndF62, UnsteadyComponentMass,
                         ::testing::Values(StepsCase{"Default", ""}, StepsCase{"DefaultF62", "F 62 1\n"},
                                           StepsCase{"Fast", "F 170 1\n"},
                                           StepsCase{"FastF62", "F 170 1\nF 62 1\n"}),
                         [](const ::testing::TestParamInfo<StepsCase>& i) { return std::string(i.param.name); });

// F 63 1 carries the first two components second-order and the others
// first-order, each on coefficients of its own scheme: three components
// flowing in at 1 for 10 steps of 1 s store what came in, 750 kg each,
// whichever letter or driver steps them. On the second-order coefficients
// of the first two the third gained from its neighbours more than its
// diagonal held and grew without bound.
struct MixedSchemeCase {
    const char* name;
    const char* letters;
    const char* control;
};

void PrintTo(const MixedSchemeCase& c, std::ostream* os) { *os << c.name; }

class MixedSchemeComponents : public ::testing::TestWithParam<MixedSchemeCase> {};

TEST_P(MixedSchemeComponents, EachKeepsWhatCameIn) {
    const std::string& steady = SteadyResult(FastDriver(GetParam().control));
    ASSERT_FALSE(steady.empty());
    ProjectDir dir;
    ChannelSpec spec = PhysicsChannel(0.075);
    spec.letters = GetParam().letters;
    spec.extraControl += std::string("F 33 1 5\nK 1 10\nF 50 3\nF 63 1\nM 1 0 1\nM 1 1 1\nM 1 2 1\n") +
                         GetParam().control;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    dir.write("result", steady);
    ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
    const double inflow = 1000.0 * 0.075 * 1.0 * 10.0;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(StoredAmount(k), inflow, 1e-3 * inflow) << "component " << k;
}

INSTANTIATE_TEST_SUITE_P(LettersAndDrivers, MixedSchemeComponents,
                         ::testing::Values(MixedSchemeCase{"LetterC", "URC", ""},
                                           MixedSchemeCase{"Default", "URW", ""},
                                           MixedSchemeCase{"Fast", "URW", "F 170 1\n"},
                                           MixedSchemeCase{"Hydrostatic", "URW", "F 68 1\n"}),
                         [](const ::testing::TestParamInfo<MixedSchemeCase>& i) { return std::string(i.param.name); });

// What comes in at concentration 1 in 10 steps of 1 s at 75 kg/s.
constexpr double kTenStepsInflow = 1000.0 * 0.075 * 1.0 * 10.0;

// The physics channel converged, then 10 steps of 1 s from its `result` with
// `control` added and `timei` written.
void RunTenStepsAfterSteady(const std::string& control, const std::string& timei) {
    ProjectDir steady;
    ChannelSpec spec = PhysicsChannel(0.075);
    spec.extraControl += "F 329 1\n";
    ASSERT_TRUE(WriteChannelProject(steady.path(), spec));
    ASSERT_EQ(steady.runInProcess(), 1) << steady.read("boogie");
    ProjectDir dir;
    spec = PhysicsChannel(0.075);
    spec.letters = "URW";
    spec.extraControl += "F 33 1 2\nK 1 10\n" + control;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    dir.write("result", steady.read("result"));
    dir.write("timei", timei);
    ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
    ASSERT_NEAR(stime, 10.0, 1e-9);
}

// A `timei` M line holds the time, the sediment inflow, then one value per M
// data set in the order of the M data sets, whatever their components: here
// the first M data set is component 1's, so "M t 0 1 0" lets component 1 in at
// 1 and keeps component 0 out.
TEST(ComponentRuns, TimeiMColumnsFollowTheOrderOfTheMDataSets) {
    ASSERT_NO_FATAL_FAILURE(RunTenStepsAfterSteady("F 50 2\nM 1 1 0\nM 1 0 0\n", "M 0 0 1 0\nM 100 0 1 0\n"));
    EXPECT_NEAR(StoredAmount(1), kTenStepsInflow, 1e-3 * kTenStepsInflow);
    EXPECT_LT(std::fabs(StoredAmount(0)), 1e-9 * kTenStepsInflow);
}

// The M and N lines of `timei` carry the values of the first 20 M data sets.
// A series without them (D lines for the discharges alone) and an M data set
// past the 20th keep the concentration of `control`: component 0 comes in at
// 1, not at 0.
struct MValueCase {
    const char* name;
    std::string control;
    std::string timei;
};

void PrintTo(const MValueCase& c, std::ostream* os) { *os << c.name; }

class MValuesWithoutTheirColumn : public ::testing::TestWithParam<MValueCase> {};

TEST_P(MValuesWithoutTheirColumn, KeepTheValueOfControl) {
    ASSERT_NO_FATAL_FAILURE(RunTenStepsAfterSteady(GetParam().control, GetParam().timei));
    EXPECT_NEAR(StoredAmount(0), kTenStepsInflow, 1e-3 * kTenStepsInflow);
}

// Twenty M data sets of the outflow group before the inflow's own, and three
// sediment sizes, whose inflow columns widen the rows past the M values.
std::string TwentyMDataSetsFirst() {
    std::string text = "F 50 10\nG 1 18 5 10 3\nS 1 0.002 0.2\nS 2 0.001 0.1\nS 3 0.0005 0.05\n";
    for (int g = 2; g <= 3; ++g) {
        for (int k = 0; k < 10; ++k) text += "M " + std::to_string(g) + " " + std::to_string(k) + " 0\n";
    }
    return text + "M 1 0 1\n";
}

std::string MLines() {
    std::string zeros;
    for (int k = 0; k < 20; ++k) zeros += " 0";
    return "M 0 0" + zeros + "\nM 100 0" + zeros + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Series, MValuesWithoutTheirColumn,
    ::testing::Values(MValueCase{"DLinesAlone", "F 50 1\nM 1 0 1\n",
                                 "D 0 0.075 0.075 0 0 0 0 0 0 0\nD 100 0.075 0.075 0 0 0 0 0 0 0\n"},
                      MValueCase{"TwentyFirstMDataSet", TwentyMDataSetsFirst(), MLines()}),
    [](const ::testing::TestParamInfo<MValueCase>& i) { return std::string(i.param.name); });

class CompresFile : public ::testing::Test {
protected:
    CompresFile() {
        ResetGlobals();
        NoCells = 3;
        NoComponents = 1;
        EXPECT_TRUE(Components.allocate(1, 4));
        Components[0][1] = 20.0;
        Components[0][2] = -1.5e-7;
        Components[0][3] = 0.0;
        stime = 12.5;
    }
    InProjectDir here_;
};

TEST_F(CompresFile, OneLinePerCellOneValuePerComponent) {
    EXPECT_EQ(WriteCompresFile(), 0);
    EXPECT_EQ(here_.dir().read("compres"), "2.000000e+01 \n-1.500000e-07 \n0.000000e+00 \n12.500000 seconds\n");
    EXPECT_STREQ(StatusText, "have written 'compres' file ");
}

// With P 9 every write takes the first free number and leaves the others.
TEST_F(CompresFile, NumberedWritesKeepTheEarlierFiles) {
    CompresInterval = 5;
    here_.dir().write("compres.000", "kept\n");
    here_.dir().write("compres.001", "kept\n");
    EXPECT_EQ(WriteCompresFile(), 0);
    EXPECT_EQ(here_.dir().read("compres.002"), "2.000000e+01 \n-1.500000e-07 \n0.000000e+00 \n12.500000 seconds\n");
    EXPECT_EQ(here_.dir().read("compres.000"), "kept\n");
    EXPECT_FALSE(here_.dir().exists("compres"));
}

TEST_F(CompresFile, WithoutComponentsNothingIsWritten) {
    NoComponents = 0;
    EXPECT_EQ(WriteCompresFile(), -1);
    EXPECT_FALSE(here_.dir().exists("compres"));
}

// A file that cannot be created ends the run with status -3; what stood
// under the name is left alone.
TEST_F(CompresFile, UnwritableNameEndsTheRun) {
    std::filesystem::create_directory(here_.dir().file("compres"));
    EngineCall call = CallEngine([] { return WriteCompresFile(); });
    EXPECT_TRUE(call.ended);
    EXPECT_EQ(call.status, -3);
    EXPECT_NE(call.log.find("Error: cannot write the file 'compres'\n"), std::string::npos) << call.log;
    EXPECT_STREQ(StatusText, "cannot open file 'compres' ");
    EXPECT_TRUE(std::filesystem::is_directory(here_.dir().file("compres")));
}

// An unsteady component run writes no monitor line: the `timeo` of the flow
// before it (`F 2 UWC`) stays whole, and one that could not be written to
// does not end the run.
TEST(ComponentRuns, MonitorFileOfTheFlowBeforeIsKept) {
    InProjectDir here;
    ASSERT_TRUE(WriteChannelProject(here.dir().path(), StillPool("UC", kDecay)));
    ASSERT_EQ(here.dir().runInProcess(), 1);
    ASSERT_GT(TimeStep, 1e-8);  // F 33: a run in time
    const std::string lines = "0.0000e+00 1.000000e+00 \n1.0000e+01 9.000000e-01 \n";
    here.dir().write("timeo", lines);
    NoTimeoRecords = 1;
    EngineCall call = CallEngine([] { return ComputeComponents(); });
    EXPECT_FALSE(call.ended) << call.log;
    EXPECT_EQ(here.dir().read("timeo"), lines);
    std::filesystem::remove(here.dir().file("timeo"));
    std::filesystem::create_directory(here.dir().file("timeo"));
    call = CallEngine([] { return ComputeComponents(); });
    EXPECT_FALSE(call.ended) << call.log;
    EXPECT_TRUE(std::filesystem::is_directory(here.dir().file("timeo")));
}

}  // namespace
