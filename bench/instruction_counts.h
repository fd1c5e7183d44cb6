#pragma once

#include "bench_case.h"

#include <optional>
#include <string>
#include <vector>

namespace bench {

struct InstructionCounts {
    double ours = 0;
    double baseline = 0;
    std::optional<double> allowance;  // the case's fixed steps, when it names them
};

// Instructions per call of both sides of every case, counted by valgrind's callgrind: this
// program runs itself under `valgrind --tool=callgrind` with `childArguments` (which must
// select the same cases and ask for the instruction pass) and reads the counts it dumped.
// Empty, with the reason in `note`, when valgrind cannot be run.
std::optional<std::vector<InstructionCounts>>
countInstructions(const std::vector<Case>& cases, const std::vector<std::string>& childArguments,
                  bool smoke, std::string& note);

// The child's side: each case's ours, baseline and allowance, `instructionCalls` times each
// (once when `smoke`), with instrumentation on only around those calls and one dump per side.
void runInstructionPass(const std::vector<Case>& cases, bool smoke);

}  // namespace bench
