// The pressure correction, the SIMPLE corrections and the turbulence
// equations of a pass of WaterSolve, on the channel read inside the test
// process and end to end.
#include <filesystem>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drivers/flow_drivers.h"
#include "grid/grid_services.h"
#include "state/globals.h"
#include "tests/drivers/water_solve_case.h"
#include "tests/support/project_dir.h"

namespace {

// The inflow discharge of the channel, as a mass flux.
constexpr double kInflowMass = 0.25 * 1000.0;

class PressureCorrectionCase : public WaterSolveCase {
protected:
    // The mass flux through each cross-section between neighbouring columns
    // along the channel (4 columns along, 3 cells a column, columns numbered
    // along the channel first), taken eastwards.
    static std::vector<double> CrossSectionFluxes() {
        const auto along = [](int c) { return ((c - 1) / 3) % 4; };
        std::vector<double> sections(3, 0.0);
        for (int s = 1; s <= NoSurfaces; ++s) {
            const int c1 = Fcell1[s], c2 = Fcell2[s];
            if (c1 <= 0 || c2 <= 0 || along(c1) == along(c2)) continue;
            const int west = std::min(along(c1), along(c2));
            sections[static_cast<size_t>(west)] += along(c1) == west ? Fflux[s] : -Fflux[s];
        }
        return sections;
    }

    static std::vector<double> FlowState() {
        std::vector<double> values;
        for (int c = 1; c <= NoCells; ++c) {
            for (const Array1<double>* a : {&Cu, &Cv, &Cw, &Pres, &Ck, &Cepsilon}) values.push_back((*a)[c]);
        }
        for (int s = 1; s <= NoSurfaces; ++s) values.push_back(Fflux[s]);
        return values;
    }
};

class ChannelConvergence : public PressureCorrectionCase, public ::testing::WithParamInterface<int> {};

TEST_P(ChannelConvergence, FlowBecomesDivergenceFree) {
    const int threads = GetParam();
    // The chunked solver sweeps race by design, so several threads converge a
    // little more slowly, the more so on a busy machine: they get more passes.
    const std::string iterations = threads > 1 ? "K 1 80\n" : "K 1 40\n";
    ASSERT_NO_FATAL_FAILURE(Start(iterations + (threads > 0 ? "F 206 " + std::to_string(threads) + "\n" : std::string())));
    EngineCall call = Solve();
    ASSERT_FALSE(call.ended) << call.log;
    for (double f : CrossSectionFluxes()) EXPECT_NEAR(f, kInflowMass, 0.001 * kInflowMass);
    EXPECT_LT(DefMax, 1e-3 * kInflowMass);
    EXPECT_GE(DefMaxCell, 1);
    for (int eq = 1; eq <= 6; ++eq) {
        EXPECT_TRUE(std::isfinite(MaxResidual[eq])) << eq;
        EXPECT_LT(MaxResidual[eq], 1e-2) << eq;
    }
    for (int c = 1; c <= NoCells; ++c) {
        ASSERT_TRUE(std::isfinite(Pres[c]) && std::isfinite(Ck[c]) && std::isfinite(Cepsilon[c])) << c;
        EXPECT_GT(Ck[c], 0.0) << c;
        EXPECT_GT(Cepsilon[c], 0.0) << c;
    }
    // The corrections are measured from the last cell of the grid.
    EXPECT_DOUBLE_EQ(CfHome[NoCells], -0.001);
    EXPECT_EQ(Equation, 6);
}

INSTANTIATE_TEST_SUITE_P(Threads, ChannelConvergence, ::testing::Values(0, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return "F206_" + std::to_string(i.param); });

// Five iterations without F 206, and with each F 206 listed, give the same
// flow bit for bit. The threaded equation solver sweeps one block per F 206
// chunk, so only the F 206 that keep its one block (1) match the serial
// flow; with the solver serial (the ninth G 50 switch) every F 206 does,
// also with second-order k and epsilon, whose far coefficients the chunked
// coefficient pass must give as the serial one does. Two threads show a
// fault of the chunks, so a machine of two cores runs every case; 4 runs
// where the runtime has them. In a run in time under F 61 the threaded
// pass of k weighs its neighbour coefficients by 1 - theta as the serial
// one does: the old part of the transient terms completes them.
TEST_F(PressureCorrectionCase, SerialAndThreadedRunsGiveTheSameFlow) {
    if (kProcessThreads < 2) GTEST_SKIP() << "the runtime has one thread";
    const struct {
        const char* solver;
        std::vector<int> threads;
    } cases[] = {{"", {0, 1}},
                 {"G 50 0 0 0 0 0 0 0 0 1 0\n", {0, 1, 2, 4}},
                 {"G 50 0 0 0 0 0 0 0 0 1 0\nK 6 1 1 1 0 1 1\n", {0, 1, 2, 4}},
                 {"G 50 0 0 0 0 0 0 0 0 1 0\nF 17 1\nF 61 0.5\n", {0, 1, 2, 4}}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.solver);
        std::vector<double> serial;
        for (const int threads : t.threads) {
            if (threads > kProcessThreads) continue;
            SCOPED_TRACE(threads);
            ASSERT_NO_FATAL_FAILURE(Start("K 1 5\n" + std::string(t.solver) + "F 206 " + std::to_string(threads) + "\n"));
            ASSERT_EQ(NoThreads, threads);
            EngineCall call = Solve();
            ASSERT_FALSE(call.ended) << call.log;
            if (serial.empty()) {
                serial = FlowState();
                continue;
            }
            const std::vector<double> threaded = FlowState();
            ASSERT_EQ(threaded.size(), serial.size());
            for (size_t k = 0; k < serial.size(); ++k) EXPECT_EQ(threaded[k], serial[k]) << k;
        }
    }
}

// The unsteady run ends by writing its last step into the next numbered
// file, under its own caption; the snapshots, where there are any, come first.
TEST_F(PressureCorrectionCase, SnapshotsAreCaptionedByPassOnlyAfterTheStartIteration) {
    std::vector<std::string> captions;
    for (const char* iterations : {"K 1 5\n", "K 1 6\n"}) {
        SCOPED_TRACE(iterations);
        for (const char* name : {"result.0000", "result.0001"}) std::remove(name);
        ASSERT_NO_FATAL_FAILURE(Start(std::string(iterations) + "F 33 1000 2\nP 15 5\n"));
        const EngineCall call = Solve();
        ASSERT_FALSE(call.ended) << call.log;
        EXPECT_STREQ(ResultTitle, "Written from watersolver at the last time step");
        captions.push_back(std::filesystem::exists("result.0001") ? "snapshots and end" : "end");
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"end", "snapshots and end"}));
}

// Model 2 gives k and epsilon no production and no dissipation: their cell
// equations start empty, not from the diagonal and defect the pressure
// correction left, and the flow converges as under the standard model.
TEST_F(PressureCorrectionCase, TurbulenceModelTwoStartsFromEmptyCells) {
    ASSERT_NO_FATAL_FAILURE(Start("K 1 40\nF 24 2\n"));
    EngineCall call = Solve();
    ASSERT_FALSE(call.ended) << call.log;
    for (int eq = 1; eq <= 6; ++eq) EXPECT_LT(MaxResidual[eq], 1e-2) << eq;
    for (int c = 1; c <= NoCells; ++c) {
        ASSERT_TRUE(std::isfinite(Ck[c]) && std::isfinite(Cepsilon[c])) << c;
        EXPECT_GE(Ck[c], 0.0) << c;
    }
}

TEST_F(PressureCorrectionCase, TurbulenceModelSixKeepsTheTurbulenceResiduals) {
    ASSERT_NO_FATAL_FAILURE(Start("K 1 2\nF 24 6\n"));
    MaxResidual[5] = 0.125;
    MaxResidual[6] = 1e-95;
    EngineCall call = Solve();
    ASSERT_FALSE(call.ended) << call.log;
    EXPECT_EQ(MaxResidual[5], 0.125);
    // Below 1e-90 a residual counts as none.
    EXPECT_EQ(MaxResidual[6], 0.0);
}

}  // namespace
