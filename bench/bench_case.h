#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// The names that every case carries.
struct CaseNames {
    std::string id;         // stable, filterable name: "codec/encode/int"
    std::string operation;  // what ours does, for the table
    std::string reference;  // what the reference does
};

// One measured operation and the reference it is held against. Both sides are called the
// same way (through std::function, from the same loop), so the harness costs them alike.
struct Case : CaseNames {
    // What the allocation count of `ours` must satisfy, per call.
    enum class AllocationRule {
        None,
        Exactly,          // ours == limit
        AtMost,           // ours <= limit
        OwnAtMost,        // ours - reference <= limit: the reference is the backend's own share
        SameAsReference,  // ours == reference
    };

    std::function<void()> ours;
    std::function<void()> baseline;
    // Called once before anything is measured: false when either side computes a wrong result.
    std::function<bool()> verify;
    // Steps that the stored form fixes and no peer has to take (optional): counted under
    // callgrind beside both sides, and taken off ours before the instruction goal is checked.
    std::function<void()> allowance;

    std::optional<double> instructionGoal;  // ours / reference, instructions, at most
    std::optional<double> timeGoal;         // ours / reference, interleaved time, at most
    AllocationRule allocationRule = AllocationRule::None;
    double allocationLimit = 0;
    bool noReallocation = false;  // no buffer of ours may regrow (no realloc call)

    int instructionCalls = 200;  // calls per side under callgrind
    bool peer = false;           // the reference is another library doing the same job
};

// A case whose two sides and check are called with one fixture, which the cases made from it
// share; the caller sets the goals.
template <typename Fixture, typename Ours, typename Baseline, typename Verify>
Case makeCase(CaseNames names, const std::shared_ptr<Fixture>& fixture, Ours ours,
              Baseline baseline, Verify verify)
{
    Case made;
    static_cast<CaseNames&>(made) = std::move(names);
    made.ours = [fixture, ours] { ours(*fixture); };
    made.baseline = [fixture, baseline] { baseline(*fixture); };
    made.verify = [fixture, verify] { return verify(*fixture); };
    return made;
}

void addCodecCases(std::vector<Case>& cases);
void addByteArraySettingCases(std::vector<Case>& cases);
void addTypedSettingCases(std::vector<Case>& cases);
void addStringListCases(std::vector<Case>& cases);
void addStorageCases(std::vector<Case>& cases);
void addFileWorkloadCases(std::vector<Case>& cases);
// Last: its external-change cases make the application object on their first call.
void addDeclaredSettingCases(std::vector<Case>& cases);

std::vector<Case> allCases();

}  // namespace bench
