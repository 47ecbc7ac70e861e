// Outer iterations of the flow on a small surveyed reach whose bars rise
// above the water (the alternate_bars fixture of the physics tests: some
// 4,700 cells, free surface, the near-bed law in its shallow columns), on one
// thread and on every core. The grid is read, the survey interpolated and the
// cells built once; each measured call runs the flow for its K 1 iterations
// on from where the previous one left it (the state files it writes at its end
// included), and the time is given per outer iteration.
#include <omp.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "all_cores.h"
#include "app/run_driver.h"
#include "drivers/flow_drivers.h"
#include "state/globals.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOuterPerCall = 50;

// The fixture in a directory of its own, its control asking kOuterPerCall
// iterations on `threads` threads; the grid built on its bed.
void BuildReach(int threads) {
    static int built = -1;
    if (built == threads) return;
    char dir[] = "/tmp/rivax-bench-XXXXXX";
    if (!mkdtemp(dir)) throw std::runtime_error("no directory for the reach");
    const fs::path reach = RIVAX_BENCH_REACH;
    for (const char* name : {"geodata", "unstruc"}) fs::copy_file(reach / name, fs::path(dir) / name);
    std::ifstream in(reach / "control");
    std::ostringstream control;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("K 1 ", 0) == 0) line = "K 1 " + std::to_string(kOuterPerCall);
        control << line << "\n";
    }
    control << "F 206 " << threads << "\n";
    std::ofstream(fs::path(dir) / "control") << control.str();
    if (chdir(dir) != 0) throw std::runtime_error("cannot enter the reach's directory");
    ClearRunState();
    ReadProjectGrid();
    if (NoCells < 1) throw std::runtime_error("the reach has no cells");
    built = threads;
}

// Argument: threads.
void NaturalReachFlow(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    BuildReach(threads);
    omp_set_dynamic(0);
    omp_set_num_threads(threads);
    double outer = 0.0;
    for (auto _ : state) {
        const int before = Iter;
        WaterSolve();
        outer += Iter > before ? Iter - before : Iter;
        benchmark::ClobberMemory();
    }
    state.counters["cells"] = NoCells;
    state.counters["outer"] = outer;
    state.counters["s_per_outer"] = benchmark::Counter(outer, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A few calls: the flow converges after some 1,300 iterations, and a call
// after that would stop early.
BENCHMARK(NaturalReachFlow)
    ->Arg(1)
    ->Arg(AllCores())
    ->ArgName("threads")
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
