#include "drivers/stall_watch.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSameShare = 1e-6;

bool SameResiduals(const IterationResiduals& a, const IterationResiduals& b) {
    for (size_t eq = 0; eq < a.size(); ++eq) {
        if (!SameResidual(a[eq], b[eq])) return false;
    }
    return true;
}

}  // namespace

bool SameResidual(double a, double b) {
    if (a == 0.0 && b == 0.0) return true;
    return std::fabs(a - b) < kSameShare * std::max(std::fabs(a), std::fabs(b));
}

bool StallWatch::add(const IterationResiduals& residuals) {
    // A residual matched against the one before is a cycle of one
    // iteration; against the one before that, of two (the state a thin cell
    // flips between).
    int period = 0;
    if (seen_ >= 1 && SameResiduals(residuals, previous_[0])) {
        period = 1;
    } else if (seen_ >= 2 && SameResiduals(residuals, previous_[1])) {
        period = 2;
    }
    if (period == 0) {
        repeats_ = 0;
        period_ = 0;
    } else {
        repeats_ += 1;
        period_ = std::max(period_, period);
    }
    previous_[1] = previous_[0];
    previous_[0] = residuals;
    seen_ = std::min(seen_ + 1, 2);
    return repeats_ >= kStalledIterations;
}
