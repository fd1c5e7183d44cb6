#pragma once

#include "bench_case.h"

#include <iosfwd>
#include <vector>

namespace bench {

// Prints one table: per case the instructions per call of ours and of its reference (under
// callgrind) and their ratio, the interleaved time ratio, the allocations per call and the
// goal. `childArguments` select the same cases in the callgrind child.
void printTable(const std::vector<Case>& cases, const std::vector<std::string>& childArguments,
                bool smoke, std::ostream& out);

// Checks every allocation goal (deterministic counts, nothing timed); prints a line per
// failure and returns whether all were met.
bool checkAllocations(const std::vector<Case>& cases, std::ostream& out);

}  // namespace bench
