#include "allocation_counter.h"

#include <QByteArray>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

// This executable defines malloc, calloc and realloc, so the dynamic linker binds every
// caller in the process (libstdc++'s operator new, Qt, the libraries under test) to these
// definitions. They count and hand over to glibc's own allocator, so free, memalign and
// malloc_usable_size stay glibc's and work on every block.

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)

namespace {

// Thread-local: benchmark threads do not disturb each other's figures, and a local-exec TLS
// increment costs one instruction.
thread_local bench::AllocationCounts counts;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* malloc(std::size_t size)
{
    ++counts.allocations;
    return __libc_malloc(size);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc names them __nmemb...
__attribute__((visibility("default"))) void* calloc(std::size_t count, std::size_t size)
{
    ++counts.allocations;
    return __libc_calloc(count, size);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
__attribute__((visibility("default"))) void* realloc(void* block, std::size_t size)
{
    ++counts.allocations;
    ++counts.reallocations;
    return __libc_realloc(block, size);
}

}  // extern "C"

namespace bench {

AllocationCounts allocationCounts()
{
    return counts;
}

void checkAllocationCounter()
{
    const auto expectOne = [](const char* what, auto&& operation) {
        const AllocationCounts seen = countAllocations(operation, 1);
        if (seen.allocations != 1) {
            throw std::runtime_error(std::string("allocation counter: ") + what + " counted "
                                     + std::to_string(seen.allocations) + " times, not once");
        }
    };
    expectOne("operator new", [] { (void)std::make_unique<volatile int>(1); });
    expectOne("QByteArray", [] { (void)QByteArray(16, Qt::Uninitialized); });
}

}  // namespace bench
