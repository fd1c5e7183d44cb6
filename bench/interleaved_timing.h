#pragma once

#include "bench_case.h"

namespace bench {

// Ours over baseline in wall-clock time, from batches run alternately (ours, baseline, ours,
// baseline, ...) in this process: both sides see the same machine state, which a ratio of
// two separate runs on a virtual machine does not give. The median of the per-round ratios.
// `smoke` runs one round of single calls, only to prove that the code runs.
double interleavedTimeRatio(const Case& measured, bool smoke);

}  // namespace bench
