#include "interleaved_timing.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

template <typename Operation>
double secondsFor(const Operation& operation, long calls)
{
    const Clock::time_point start = Clock::now();
    for (long i = 0; i < calls; ++i) {
        operation();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

double interleavedTimeRatio(const Case& measured, bool smoke)
{
    // Batches long enough to dwarf the clock's cost and short enough that many rounds fit.
    constexpr double batchSeconds = 0.004;
    constexpr int rounds = 21;
    constexpr long maxCalls = 1L << 24;

    long calls = 1;
    if (!smoke) {
        while (calls < maxCalls && secondsFor(measured.ours, calls) < batchSeconds) {
            calls *= 2;
        }
    }
    std::vector<double> ratios;
    for (int round = 0; round < (smoke ? 1 : rounds); ++round) {
        const double ours = secondsFor(measured.ours, calls);
        const double baseline = secondsFor(measured.baseline, calls);
        ratios.push_back(ours / std::max(baseline, 1e-12));
    }
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2),
                     ratios.end());
    return ratios[ratios.size() / 2];
}

}  // namespace bench
