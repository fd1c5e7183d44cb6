#pragma once

#include <cstddef>

// Makes chosen heap allocations of the calling thread fail.
//
// Linking allocation_faults.cpp into a test program replaces malloc, calloc, realloc, the
// aligned allocators and every form of operator new for the whole process, Qt and the
// standard library included: a failing malloc returns null (Qt then throws std::bad_alloc),
// a failing operator new throws std::bad_alloc. Disarmed, every request goes straight to the
// allocator that would have served it otherwise (glibc's, or valgrind's under memcheck).
// Not for sanitizer builds: the sanitizers bring allocators of their own.
namespace faults {

enum class Mode {
    Once,        // only the n-th allocation fails
    FromThenOn,  // the n-th and every later allocation fail, as when memory is really gone
};

// From now on, on the calling thread, allocation n (counting from 1) fails as `mode` says.
void arm(std::size_t n, Mode mode);

struct Tally {
    std::size_t allocations = 0;  // requests made while armed, failed ones included
    std::size_t failed = 0;       // requests that were made to fail
};

// Stops failing allocations and says what happened since arm().
Tally disarm();

}  // namespace faults
