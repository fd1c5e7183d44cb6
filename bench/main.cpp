// Benchmarks of every exported operation against the floor of its job, in one program.
//
//   settingswrapper_bench [--benchmark_...]   Google Benchmark run of every case, both sides
//   settingswrapper_bench --table             the results table (instructions under callgrind,
//                                             interleaved time ratio, allocations, goals)
//   settingswrapper_bench --check-allocations the allocation goals; exit status 1 if one fails
//   --smoke                                   with --table: single calls, to prove it runs
//   --filter=REGEX                            only the cases whose id matches
//   settingswrapper_bench --large-file[=MB]   the large-file job (200 MB unless told), each
//                                             side in a child process: time and peak memory

#include "allocation_counter.h"
#include "bench_case.h"
#include "instruction_counts.h"
#include "large_file.h"
#include "report.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <algorithm>
#include <exception>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace {

using bench::Case;

struct Options {
    bool table = false;
    bool smoke = false;
    bool checkAllocations = false;
    bool instructionPass = false;
    std::string filter;
    int largeFileMegabytes = 0;  // 0: not asked for
    std::string largeFileSide;   // set in the large-file job's child
    std::string largeFilePath;
    std::vector<char*> benchmarkArguments;  // everything else, for Google Benchmark
};

Options parse(int argc, char** argv)
{
    Options options;
    const std::string filterFlag = "--filter=";
    const std::string largeFileFlag = "--large-file=";
    const std::string sideFlag = "--large-file-side=";
    const std::string pathFlag = "--large-file-path=";
    options.benchmarkArguments.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--table") {
            options.table = true;
        } else if (argument == "--smoke") {
            options.smoke = true;
        } else if (argument == "--check-allocations") {
            options.checkAllocations = true;
        } else if (argument == "--instruction-pass") {
            options.instructionPass = true;
        } else if (argument == "--large-file") {
            options.largeFileMegabytes = 200;
        } else if (argument.rfind(largeFileFlag, 0) == 0) {
            options.largeFileMegabytes = std::stoi(argument.substr(largeFileFlag.size()));
        } else if (argument.rfind(sideFlag, 0) == 0) {
            options.largeFileSide = argument.substr(sideFlag.size());
        } else if (argument.rfind(pathFlag, 0) == 0) {
            options.largeFilePath = argument.substr(pathFlag.size());
        } else if (argument.rfind(filterFlag, 0) == 0) {
            options.filter = argument.substr(filterFlag.size());
        } else {
            options.benchmarkArguments.push_back(argv[i]);
        }
    }
    return options;
}

std::vector<Case> selectedCases(const std::string& filter)
{
    std::vector<Case> cases = bench::allCases();
    for (Case& each : cases) {
        std::replace(each.id.begin(), each.id.end(), ' ', '_');
    }
    if (!filter.empty()) {
        const std::regex pattern(filter);
        cases.erase(
            std::remove_if(cases.begin(), cases.end(),
                           [&](const Case& each) { return !std::regex_search(each.id, pattern); }),
            cases.end());
    }
    return cases;
}

void registerBenchmarks(const std::vector<Case>& cases)
{
    for (const Case& each : cases) {
        for (const bool ours : {true, false}) {
            const auto operation = ours ? each.ours : each.baseline;
            const std::string name = each.id + (ours ? "/ours" : "/baseline");
            benchmark::RegisterBenchmark(name.c_str(), [operation](benchmark::State& state) {
                const bench::AllocationCounts before = bench::allocationCounts();
                for (auto _ : state) {
                    operation();
                }
                const bench::AllocationCounts after = bench::allocationCounts();
                state.counters["allocs"] = benchmark::Counter(
                    static_cast<double>(after.allocations - before.allocations),
                    benchmark::Counter::kAvgIterations);
            });
        }
    }
}

int run(int argc, char** argv)
{
    Options options = parse(argc, argv);
    if (!options.largeFileSide.empty()) {
        return bench::runLargeFileSide(options.largeFileSide,
                                       QFile::decodeName(options.largeFilePath.c_str()),
                                       options.largeFileMegabytes);
    }
    if (options.largeFileMegabytes > 0) {
        return bench::runLargeFile(options.largeFileMegabytes, std::cout) ? 0 : 1;
    }
    bench::checkAllocationCounter();
    const std::vector<Case> cases = selectedCases(options.filter);
    if (options.instructionPass) {
        bench::runInstructionPass(cases, options.smoke);
        return 0;
    }

    bool correct = true;
    for (const Case& each : cases) {
        if (!each.verify()) {
            std::cerr << each.id << ": wrong result\n";
            correct = false;
        }
    }
    if (!correct) {
        return 1;
    }

    if (options.checkAllocations) {
        return bench::checkAllocations(cases, std::cout) ? 0 : 1;
    }
    if (options.table) {
        std::vector<std::string> child = {"--instruction-pass"};
        if (!options.filter.empty()) {
            child.push_back("--filter=" + options.filter);
        }
        if (options.smoke) {
            child.emplace_back("--smoke");
        }
        bench::printTable(cases, child, options.smoke, std::cout);
        return 0;
    }

    registerBenchmarks(cases);
    int benchmarkArgc = static_cast<int>(options.benchmarkArguments.size());
    benchmark::Initialize(&benchmarkArgc, options.benchmarkArguments.data());
    if (benchmark::ReportUnrecognizedArguments(benchmarkArgc, options.benchmarkArguments.data())) {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace

namespace bench {

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    addCodecCases(cases);
    addByteArraySettingCases(cases);
    addTypedSettingCases(cases);
    addStringListCases(cases);
    addStorageCases(cases);
    addFileWorkloadCases(cases);
    addDeclaredSettingCases(cases);
    return cases;
}

}  // namespace bench

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "settingswrapper_bench: " << error.what() << '\n';
        return 1;
    }
}
