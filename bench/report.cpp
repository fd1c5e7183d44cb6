#include "report.h"

#include "allocation_counter.h"
#include "instruction_counts.h"
#include "interleaved_timing.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace bench {

namespace {

struct Allocations {
    double ours = 0;
    double baseline = 0;
    double oursReallocations = 0;
};

Allocations allocationsPerCall(const Case& measured)
{
    constexpr int calls = 4;
    const AllocationCounts ours = countAllocations(measured.ours, calls);
    const AllocationCounts baseline = countAllocations(measured.baseline, calls);
    return {static_cast<double>(ours.allocations) / calls,
            static_cast<double>(baseline.allocations) / calls,
            static_cast<double>(ours.reallocations) / calls};
}

bool allocationGoalMet(const Case& measured, const Allocations& seen)
{
    if (measured.noReallocation && seen.oursReallocations > 0) {
        return false;
    }
    switch (measured.allocationRule) {
    case Case::AllocationRule::None:
        return true;
    case Case::AllocationRule::Exactly:
        return seen.ours == measured.allocationLimit;
    case Case::AllocationRule::AtMost:
        return seen.ours <= measured.allocationLimit;
    case Case::AllocationRule::OwnAtMost:
        return seen.ours - seen.baseline <= measured.allocationLimit;
    case Case::AllocationRule::SameAsReference:
        return seen.ours == seen.baseline;
    }
    return false;
}

std::string number(double value, int decimals)
{
    std::ostringstream text;
    if (std::fabs(value - std::round(value)) < 1e-9) {
        text << static_cast<long long>(std::llround(value));
    } else {
        text << std::fixed << std::setprecision(decimals) << value;
    }
    return text.str();
}

std::string ratio(double value)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << value << "x";
    return text.str();
}

std::string allocationText(const Case& measured, const Allocations& seen)
{
    std::string text = number(seen.ours, 2);
    if (measured.allocationRule == Case::AllocationRule::OwnAtMost
        || measured.allocationRule == Case::AllocationRule::SameAsReference) {
        text += " (ref " + number(seen.baseline, 2) + ")";
    }
    return text;
}

std::string goalText(const Case& measured)
{
    std::vector<std::string> parts;
    if (measured.instructionGoal) {
        parts.push_back((measured.allowance ? "net Ir <= " : "Ir <= ")
                        + ratio(*measured.instructionGoal));
    }
    if (measured.timeGoal) {
        parts.push_back("time <= " + ratio(*measured.timeGoal));
    }
    const std::string limit = number(measured.allocationLimit, 0);
    switch (measured.allocationRule) {
    case Case::AllocationRule::None:
        break;
    case Case::AllocationRule::Exactly:
        parts.push_back(limit + " alloc");
        break;
    case Case::AllocationRule::AtMost:
        parts.push_back("<= " + limit + " allocs");
        break;
    case Case::AllocationRule::OwnAtMost:
        parts.push_back("own <= " + limit + " allocs");
        break;
    case Case::AllocationRule::SameAsReference:
        parts.emplace_back("allocs = ref");
        break;
    }
    if (measured.noReallocation) {
        parts.emplace_back("no realloc");
    }
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text.empty() ? "-" : text;
}

std::string cpuModel()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0) {
            return line.substr(line.find(':') + 2);
        }
    }
    return "unknown CPU";
}

void printRows(const std::vector<std::vector<std::string>>& rows, std::ostream& out)
{
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], row[column].size());
        }
    }
    const auto print = [&](const std::vector<std::string>& row) {
        out << '|';
        for (std::size_t column = 0; column < row.size(); ++column) {
            out << ' ' << std::left << std::setw(static_cast<int>(widths[column])) << row[column]
                << " |";
        }
        out << '\n';
    };
    print(rows.front());
    out << '|';
    for (const std::size_t width : widths) {
        out << std::string(width + 2, '-') << '|';
    }
    out << '\n';
    std::for_each(rows.begin() + 1, rows.end(), print);
}

}  // namespace

void printTable(const std::vector<Case>& cases, const std::vector<std::string>& childArguments,
                bool smoke, std::ostream& out)
{
    std::string note;
    const auto instructions = countInstructions(cases, childArguments, smoke, note);

    std::vector<std::vector<std::string>> rows
        = {{"operation", "reference", "ours (Ir)", "reference (Ir)", "ratio", "time ratio",
            "allocations", "goal", "met"}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& measured = cases[i];
        const Allocations allocations = allocationsPerCall(measured);
        const double time = interleavedTimeRatio(measured, smoke);

        bool met = allocationGoalMet(measured, allocations);
        std::string ours = "n/a";
        std::string reference = "n/a";
        std::string instructionRatio = "n/a";
        if (instructions) {
            const InstructionCounts& counts = (*instructions)[i];
            double value = counts.ours / counts.baseline;
            ours = number(std::round(counts.ours), 0);
            reference = number(std::round(counts.baseline), 0);
            instructionRatio = ratio(value);
            if (counts.allowance) {
                value = (counts.ours - *counts.allowance) / counts.baseline;
                instructionRatio += " (" + ratio(value) + " net)";
            }
            met = met && (!measured.instructionGoal || value <= *measured.instructionGoal);
        }
        met = met && (!measured.timeGoal || time <= *measured.timeGoal);
        const bool hasGoal = measured.instructionGoal || measured.timeGoal
            || measured.allocationRule != Case::AllocationRule::None || measured.noReallocation;
        rows.push_back({measured.operation, (measured.peer ? "peer: " : "") + measured.reference,
                        ours, reference, instructionRatio, ratio(time),
                        allocationText(measured, allocations), goalText(measured),
                        !hasGoal ? "" : (met ? "yes" : (instructions ? "NO" : "NO?"))});
    }

    out << "Machine: " << cpuModel() << ", Qt " << qVersion() << ", compiler " << __VERSION__
        << '\n';
    out << "Ir: instructions per call under callgrind"
        << (instructions ? "" : " (not counted: " + note + ")")
        << "; time ratio: median of interleaved batches"
        << (smoke ? " (smoke run: single calls, figures meaningless)" : "") << '\n';
    if (std::any_of(cases.begin(), cases.end(),
                    [](const Case& each) { return bool(each.allowance); })) {
        out << "net: ours less the fixed steps of its stored form, over the reference\n";
    }
    out << '\n';
    printRows(rows, out);
}

bool checkAllocations(const std::vector<Case>& cases, std::ostream& out)
{
    bool allMet = true;
    for (const Case& measured : cases) {
        if (measured.allocationRule == Case::AllocationRule::None && !measured.noReallocation) {
            continue;
        }
        const Allocations seen = allocationsPerCall(measured);
        const bool met = allocationGoalMet(measured, seen);
        allMet = allMet && met;
        out << (met ? "ok    " : "FAIL  ") << measured.id << ": " << allocationText(measured, seen)
            << " allocations, " << number(seen.oursReallocations, 2)
            << " reallocations per call; goal " << goalText(measured) << '\n';
    }
    return allMet;
}

}  // namespace bench
