#pragma once

#include <cstdint>

namespace bench {

// Heap allocations made by the calling thread since it started. Every malloc, calloc and
// realloc is counted; operator new allocates through malloc, and Qt calls malloc and realloc
// directly, so this covers the library, Qt and the standard containers alike.
struct AllocationCounts {
    std::uint64_t allocations = 0;    // malloc, calloc and realloc calls
    std::uint64_t reallocations = 0;  // realloc calls alone: a buffer that regrew
};

AllocationCounts allocationCounts();

// Allocations made by `calls` calls of `operation`, after one untimed call that lets lazy
// set-up (symbol binding, first-use statics) happen outside the count.
template <typename Operation>
AllocationCounts countAllocations(Operation&& operation, int calls)
{
    operation();
    const AllocationCounts before = allocationCounts();
    for (int i = 0; i < calls; ++i) {
        operation();
    }
    const AllocationCounts after = allocationCounts();
    return {after.allocations - before.allocations, after.reallocations - before.reallocations};
}

// Throws std::runtime_error when the counter does not see the allocations of operator new,
// malloc and Qt: the figures would silently be zero otherwise.
void checkAllocationCounter();

}  // namespace bench
