// A steady flow that stopped changing: outer iterations whose six residuals
// repeat those of one or two iterations before, as they do when a thin cell
// at a bank flips its k and epsilon between two states for good. No number
// of further iterations can converge such a flow.
#pragma once

#include <array>

// The residuals of the six flow equations (U, V, W, pressure correction, k,
// epsilon) at the end of one outer iteration.
using IterationResiduals = std::array<double, 6>;

class StallWatch {
public:
    // The repeating iterations in a row after which the flow is taken to
    // have stopped changing.
    static constexpr int kStalledIterations = 300;

    // Takes the residuals of the next outer iteration; true once the last
    // kStalledIterations iterations have all repeated.
    bool add(const IterationResiduals& residuals);

    // The repeating iterations in a row up to the last one taken.
    int repeats() const { return repeats_; }
    // 1 when every iteration of the current run of repeats matched the one
    // before, 2 when some matched only the one before that; 0 without repeats.
    int period() const { return period_; }

    // Forgets every iteration taken.
    void reset() { *this = StallWatch(); }

private:
    std::array<IterationResiduals, 2> previous_{};  // one and two iterations ago
    int seen_ = 0;
    int repeats_ = 0;
    int period_ = 0;
};

// Equal within a relative 1e-6 of the larger, or both 0: a residual that
// repeats to the printed digits and beyond. Not-a-number equals nothing.
bool SameResidual(double a, double b);
