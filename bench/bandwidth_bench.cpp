// The memory bandwidth the machine gives a loop that only streams: a copy
// (a = b) and a triad (a = b + s * c) over arrays far larger than the caches,
// on 1 thread and on every core. The sweeps and assembly loops of
// a run are measured against these figures: a loop that moves its bytes near
// them is memory-bound and gains nothing from fewer instructions.
//
// Bytes count what the loop reads and writes (copy 16, triad 24 per element),
// not the line reads that a write to an uncached line brings, as the usual
// copy/triad figures do.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "bench/all_cores.h"

namespace {

// 3 x 16 M doubles: 384 MB, well beyond any last-level cache.
constexpr size_t kElements = size_t{1} << 24;

struct Arrays {
    std::unique_ptr<double[]> a, b, c;
};

// Each thread first touches the part it streams later, so that the pages sit
// on its own memory node.
Arrays& Data(int threads) {
    static Arrays d;
    static int placed = 0;
    if (!d.a) {
        d.a.reset(new double[kElements]);
        d.b.reset(new double[kElements]);
        d.c.reset(new double[kElements]);
    }
    if (placed != threads) {
        double* a = d.a.get();
        double* b = d.b.get();
        double* c = d.c.get();
#pragma omp parallel for schedule(static) num_threads(threads)
        for (size_t i = 0; i < kElements; ++i) {
            a[i] = 0.0;
            b[i] = 1.0;
            c[i] = 2.0;
        }
        placed = threads;
    }
    return d;
}

int Threads(const benchmark::State& state) {
    return state.range(0) == 0 ? AllCores() : static_cast<int>(state.range(0));
}

void Copy(benchmark::State& state) {
    const int threads = Threads(state);
    Arrays& d = Data(threads);
    double* a = d.a.get();
    const double* b = d.b.get();
    for (auto _ : state) {
#pragma omp parallel for schedule(static) num_threads(threads)
        for (size_t i = 0; i < kElements; ++i) a[i] = b[i];
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = threads;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * sizeof(double) * kElements));
}

void Triad(benchmark::State& state) {
    const int threads = Threads(state);
    Arrays& d = Data(threads);
    double* a = d.a.get();
    const double* b = d.b.get();
    const double* c = d.c.get();
    const double s = 3.0;
    for (auto _ : state) {
#pragma omp parallel for schedule(static) num_threads(threads)
        for (size_t i = 0; i < kElements; ++i) a[i] = b[i] + s * c[i];
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = threads;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 3 * sizeof(double) * kElements));
}

// 1 thread, then every core.
BENCHMARK(Copy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Triad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
