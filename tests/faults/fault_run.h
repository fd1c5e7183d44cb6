#pragma once

#include "allocation_faults.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>

namespace faults {

// How many allocations an operation makes, and so how many failure points were exercised,
// in each mode; `absorbed` counts failure points that the operation survived and completed.
struct FailurePoints {
    std::size_t once = 0;
    std::size_t fromThenOn = 0;
    std::size_t absorbed = 0;
};

// Prints one row of the failure-point table and records it in the test's XML output.
void report(const std::string& operation, const FailurePoints& points);

// The steps of one operation under allocation failure:
//  prepare()        puts the backend and wrapper into the starting state (disarmed);
//  operation()      the call under test, run armed; it returns normally when it completed
//                   as it should (an expected non-memory exception is caught inside it);
//  afterFailure()   checks, disarmed, what the caller may rely on after std::bad_alloc;
//  afterSuccess()   checks, disarmed, the outcome of a completed operation.
template <typename Prepare, typename Operation, typename AfterFailure, typename AfterSuccess>
struct Steps {
    Prepare prepare;
    Operation operation;
    AfterFailure afterFailure;
    AfterSuccess afterSuccess;
};

template <typename Prepare, typename Operation, typename AfterFailure, typename AfterSuccess>
Steps(Prepare, Operation, AfterFailure, AfterSuccess)
    -> Steps<Prepare, Operation, AfterFailure, AfterSuccess>;

// The allocations that one call makes, none of them failing.
template <typename Call>
std::size_t allocationsOf(Call&& call)
{
    arm(static_cast<std::size_t>(-1), Mode::Once);
    try {
        call();
    } catch (...) {
        disarm();
        throw;
    }
    return disarm().allocations;
}

namespace detail {

enum class Outcome { Completed, OutOfMemory, Other };

template <typename Operation>
Outcome runArmed(std::size_t n, Mode mode, Operation& operation, Tally& tally,
                 std::string& otherError)
{
    arm(n, mode);
    try {
        operation();
        tally = disarm();
        return Outcome::Completed;
    } catch (const std::bad_alloc&) {
        tally = disarm();
        return Outcome::OutOfMemory;
    } catch (const std::exception& error) {
        tally = disarm();
        otherError = std::string(typeid(error).name()) + ": " + error.what();
        return Outcome::Other;
    } catch (...) {
        tally = disarm();
        otherError = "an exception of unknown type";
        return Outcome::Other;
    }
}

// Fails allocation n for n = first, first + 1, ... until the operation no longer reaches it;
// returns the number of failure points exercised.
template <typename S>
std::size_t exhaust(const char* name, Mode mode, S& steps, std::size_t first, std::size_t& absorbed)
{
    const char* modeName = mode == Mode::Once ? "once" : "from then on";
    // FAULTS_TRACE=1 names each run before it starts, to find the one that crashes.
    const bool trace = std::getenv("FAULTS_TRACE") != nullptr;
    for (std::size_t n = first;; ++n) {
        if (trace) {
            std::fprintf(stderr, "%s: allocation %zu failing %s\n", name, n, modeName);
        }
        steps.prepare();
        Tally tally;
        std::string otherError;
        const Outcome outcome = runArmed(n, mode, steps.operation, tally, otherError);
        if (outcome == Outcome::Completed && tally.failed == 0) {
            steps.afterSuccess();
            return n - first;
        }
        if (outcome == Outcome::Other) {
            ADD_FAILURE() << name << ", allocation " << n << " failing " << modeName
                          << ": expected std::bad_alloc, caught " << otherError;
            return n - first + 1;
        }
        if (outcome == Outcome::OutOfMemory && tally.failed == 0) {
            ADD_FAILURE() << name << ": std::bad_alloc with no failed allocation, run " << n;
            return n - first + 1;
        }
        if (outcome == Outcome::Completed) {
            // The failure was handled somewhere below the caller; the result must still hold.
            ++absorbed;
            steps.afterSuccess();
        } else {
            steps.afterFailure();
            // The next call, with memory back, succeeds from the state the failure left.
            Tally retry;
            const Outcome next = runArmed(static_cast<std::size_t>(-1), Mode::Once, steps.operation,
                                          retry, otherError);
            EXPECT_EQ(next, Outcome::Completed) << name << ": the call after allocation " << n
                                                << " failed did not succeed " << otherError;
            steps.afterSuccess();
        }
        if (::testing::Test::HasFatalFailure() || n > 100000) {
            ADD_FAILURE() << name << ": giving up at allocation " << n;
            return n - first + 1;
        }
    }
}

}  // namespace detail

// Runs the operation with each of its allocations failing in turn, in both modes, checking
// after each failure; reports and returns the failure points. Allocations before `first`
// are left alone (for code below the library that cannot survive their failure).
template <typename S>
FailurePoints exerciseFailurePoints(const std::string& name, S steps, std::size_t first = 1)
{
    FailurePoints points;
    points.once = detail::exhaust(name.c_str(), Mode::Once, steps, first, points.absorbed);
    points.fromThenOn
        = detail::exhaust(name.c_str(), Mode::FromThenOn, steps, first, points.absorbed);
    report(name, points);
    return points;
}

}  // namespace faults
