#include "instruction_counts.h"

#include "child_process.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SETTINGSWRAPPER_BENCH_HAVE_CALLGRIND 1
#endif

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

namespace {

std::string label(std::size_t index, const char* side)
{
    return "case-" + std::to_string(index) + "-" + side;
}

template <typename Operation>
void measure([[maybe_unused]] const Operation& operation, [[maybe_unused]] int calls,
             [[maybe_unused]] const std::string& name)
{
#ifdef SETTINGSWRAPPER_BENCH_HAVE_CALLGRIND
    // Two calls outside the count bind symbols and build first-use statics.
    operation();
    operation();
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < calls; ++i) {
        operation();
    }
    CALLGRIND_DUMP_STATS_AT(name.c_str());
    CALLGRIND_STOP_INSTRUMENTATION;
#endif
}

// The instructions of each dump, by the label given to CALLGRIND_DUMP_STATS_AT.
std::map<std::string, double> readDumps(const std::filesystem::path& directory)
{
    static const std::string trigger = "desc: Trigger: Client Request: ";
    std::map<std::string, double> totals;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().filename().string().rfind("callgrind.out", 0) != 0) {
            continue;
        }
        std::ifstream file(entry.path());
        std::string line;
        std::string name;
        std::optional<double> total;
        while (std::getline(file, line)) {
            if (line.rfind(trigger, 0) == 0) {
                name = line.substr(trigger.size());
            } else if (line.rfind("totals: ", 0) == 0 || line.rfind("summary: ", 0) == 0) {
                total = std::stod(line.substr(line.find(' ') + 1));
            }
        }
        if (!name.empty()) {
            totals[name] = total.value_or(0);
        }
    }
    return totals;
}

}  // namespace

void runInstructionPass(const std::vector<Case>& cases, bool smoke)
{
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int calls = smoke ? 1 : cases[i].instructionCalls;
        measure(cases[i].ours, calls, label(i, "ours"));
        measure(cases[i].baseline, calls, label(i, "baseline"));
        if (cases[i].allowance) {
            measure(cases[i].allowance, calls, label(i, "allowance"));
        }
    }
}

std::optional<std::vector<InstructionCounts>>
countInstructions(const std::vector<Case>& cases, const std::vector<std::string>& childArguments,
                  bool smoke, std::string& note)
{
#ifndef SETTINGSWRAPPER_BENCH_HAVE_CALLGRIND
    note = "built without valgrind/callgrind.h";
    return std::nullopt;
#else
    if (RUNNING_ON_VALGRIND) {
        note = "already running under valgrind";
        return std::nullopt;
    }
    const TemporaryDirectory directory;
    std::vector<std::string> arguments = {
        "valgrind",
        "--tool=callgrind",
        "--instr-atstart=no",
        "--callgrind-out-file=" + (directory.path() / "callgrind.out").string(),
        ownExecutable(),
    };
    arguments.insert(arguments.end(), childArguments.begin(), childArguments.end());
    const std::filesystem::path log = directory.path() / "valgrind.log";
    const int status = runProgram(arguments, log);
    if (status == -1 || status == 127) {
        note = "valgrind not found: install it (Debian: valgrind) for instruction counts";
        return std::nullopt;
    }
    if (status != 0) {
        throw std::runtime_error("the callgrind run failed (exit " + std::to_string(status) + "):\n"
                                 + readText(log));
    }

    const std::map<std::string, double> totals = readDumps(directory.path());
    std::vector<InstructionCounts> counts;
    counts.reserve(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto ours = totals.find(label(i, "ours"));
        const auto baseline = totals.find(label(i, "baseline"));
        if (ours == totals.end() || baseline == totals.end()) {
            throw std::runtime_error("callgrind wrote no counts for " + cases[i].id + ":\n"
                                     + readText(log));
        }
        const double calls = smoke ? 1 : cases[i].instructionCalls;
        InstructionCounts each{ours->second / calls, baseline->second / calls, std::nullopt};
        if (cases[i].allowance) {
            const auto allowance = totals.find(label(i, "allowance"));
            if (allowance == totals.end()) {
                throw std::runtime_error("callgrind wrote no allowance count for " + cases[i].id);
            }
            each.allowance = allowance->second / calls;
        }
        counts.push_back(each);
    }
    return counts;
#endif
}

}  // namespace bench
