#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// One measured operation and the reference it is held against. Both sides are called the
// same way (through std::function, from the same loop), so the harness costs them alike.
struct Case {
    // What the allocation count of `ours` must satisfy, per call.
    enum class AllocationRule {
        None,
        Exactly,          // ours == limit
        AtMost,           // ours <= limit
        OwnAtMost,        // ours - reference <= limit: the reference is the backend's own share
        SameAsReference,  // ours == reference
    };

    std::string id;         // stable, filterable name: "codec/encode/int"
    std::string operation;  // what ours does, for the table
    std::string reference;  // what the reference does
    std::function<void()> ours;
    std::function<void()> baseline;
    // Called once before anything is measured: false when either side computes a wrong result.
    std::function<bool()> verify;

    std::optional<double> instructionGoal;  // ours / reference, instructions, at most
    std::optional<double> timeGoal;         // ours / reference, interleaved time, at most
    AllocationRule allocationRule = AllocationRule::None;
    double allocationLimit = 0;
    bool noReallocation = false;  // no buffer of ours may regrow (no realloc call)

    int instructionCalls = 200;  // calls per side under callgrind
    bool peer = false;           // the reference is another library doing the same job
};

void addCodecCases(std::vector<Case>& cases);
void addByteArraySettingCases(std::vector<Case>& cases);
void addTypedSettingCases(std::vector<Case>& cases);
void addStringListCases(std::vector<Case>& cases);
void addStorageCases(std::vector<Case>& cases);

std::vector<Case> allCases();

}  // namespace bench
