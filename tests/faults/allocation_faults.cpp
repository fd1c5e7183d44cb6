#include "allocation_faults.h"

#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// The allocation functions defined here take the place of the C library's for the whole
// process (the program's own definitions come first in symbol lookup). Each one asks the
// calling thread's fault plan whether this request fails, then hands the request to the
// allocator that comes next in lookup order: glibc's, or valgrind's replacement of it, so
// that memcheck still sees every block and can report leaks.

namespace {

using MallocFunction = void* (*)(std::size_t);
using CallocFunction = void* (*)(std::size_t, std::size_t);
using ReallocFunction = void* (*)(void*, std::size_t);
using FreeFunction = void (*)(void*);
using MemalignFunction = void* (*)(std::size_t, std::size_t);
using PosixMemalignFunction = int (*)(void**, std::size_t, std::size_t);

struct Allocator {
    MallocFunction malloc = nullptr;
    CallocFunction calloc = nullptr;
    ReallocFunction realloc = nullptr;
    FreeFunction free = nullptr;
    MemalignFunction memalign = nullptr;
    MemalignFunction alignedAlloc = nullptr;
    PosixMemalignFunction posixMemalign = nullptr;
};

Allocator nextAllocator;
std::atomic<bool> resolved{false};
std::atomic<bool> resolving{false};

// dlsym itself may allocate while the next allocator is being looked up; those few requests
// are served from this buffer, whose blocks are never given back.
constexpr std::size_t bootstrapSize = std::size_t{64} * 1024;
alignas(std::max_align_t) unsigned char bootstrap[bootstrapSize];
std::atomic<std::size_t> bootstrapUsed{0};

void* bootstrapAllocate(std::size_t size)
{
    constexpr std::size_t alignment = alignof(std::max_align_t);
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    const std::size_t offset = bootstrapUsed.fetch_add(rounded);
    if (offset + rounded > bootstrapSize) {
        return nullptr;
    }
    return bootstrap + offset;  // static storage, so already zero as calloc promises
}

bool fromBootstrap(const void* block)
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const auto begin = reinterpret_cast<std::uintptr_t>(bootstrap);
    return address >= begin && address < begin + bootstrapSize;
}

template <typename Function>
Function lookUp(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Null while the lookup is under way (the caller then serves the request from bootstrap).
const Allocator* next()
{
    if (!resolved.load(std::memory_order_acquire)) {
        if (resolving.exchange(true)) {
            return nullptr;
        }
        Allocator found;
        found.malloc = lookUp<MallocFunction>("malloc");
        found.calloc = lookUp<CallocFunction>("calloc");
        found.realloc = lookUp<ReallocFunction>("realloc");
        found.free = lookUp<FreeFunction>("free");
        found.memalign = lookUp<MemalignFunction>("memalign");
        found.alignedAlloc = lookUp<MemalignFunction>("aligned_alloc");
        found.posixMemalign = lookUp<PosixMemalignFunction>("posix_memalign");
        nextAllocator = found;
        resolved.store(true, std::memory_order_release);
    }
    return &nextAllocator;
}

// Constant-initialised, so reading it needs no allocation and no guard, even from inside
// the allocator.
struct Plan {
    bool armed = false;
    faults::Mode mode = faults::Mode::Once;
    std::size_t failAt = 0;
    faults::Tally tally{};
};
thread_local Plan plan{};

}  // namespace

// Called for every allocation made to fail: a breakpoint here (gdb: break
// settingswrapper_allocation_failed) shows where a failure lands.
extern "C" __attribute__((noinline)) void settingswrapper_allocation_failed()
{
    asm volatile("");
}

namespace {

bool failsNow()
{
    if (!plan.armed) {
        return false;
    }
    const std::size_t number = ++plan.tally.allocations;
    const bool fails
        = number == plan.failAt || (plan.mode == faults::Mode::FromThenOn && number > plan.failAt);
    if (fails) {
        ++plan.tally.failed;
        errno = ENOMEM;
        settingswrapper_allocation_failed();
    }
    return fails;
}

void* allocateOrThrow(std::size_t size)
{
    for (;;) {
        if (void* block = std::malloc(size == 0 ? 1 : size)) {
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
    for (;;) {
        void* block = nullptr;
        if (posix_memalign(&block, static_cast<std::size_t>(alignment), size == 0 ? 1 : size)
            == 0) {
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

}  // namespace

namespace faults {

void arm(std::size_t n, Mode mode)
{
    plan = Plan{true, mode, n, Tally{}};
}

Tally disarm()
{
    plan.armed = false;
    return plan.tally;
}

}  // namespace faults

extern "C" {

void* malloc(std::size_t size) noexcept
{
    const Allocator* allocator = next();
    if (allocator == nullptr) {
        return bootstrapAllocate(size);
    }
    return failsNow() ? nullptr : allocator->malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    const Allocator* allocator = next();
    if (allocator == nullptr) {
        return count != 0 && size > bootstrapSize / count ? nullptr
                                                          : bootstrapAllocate(count * size);
    }
    return failsNow() ? nullptr : allocator->calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept
{
    const Allocator* allocator = next();
    if (allocator == nullptr || fromBootstrap(block)) {
        // A bootstrap block's size is not known: copy what can lie behind it in the buffer.
        void* moved = allocator == nullptr ? bootstrapAllocate(size) : malloc(size);
        if (moved != nullptr && block != nullptr) {
            const auto available = reinterpret_cast<std::uintptr_t>(bootstrap) + bootstrapSize
                - reinterpret_cast<std::uintptr_t>(block);
            std::memcpy(moved, block, size < available ? size : available);
        }
        return moved;
    }
    if (size != 0 && failsNow()) {
        return nullptr;  // the old block stays as it was
    }
    return allocator->realloc(block, size);
}

void free(void* block) noexcept
{
    if (block == nullptr || fromBootstrap(block)) {
        return;
    }
    if (const Allocator* allocator = next()) {
        allocator->free(block);
    }
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    const Allocator* allocator = next();
    if (allocator == nullptr) {
        return alignment <= alignof(std::max_align_t) ? bootstrapAllocate(size) : nullptr;
    }
    return failsNow() ? nullptr : allocator->memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    const Allocator* allocator = next();
    if (allocator == nullptr) {
        return alignment <= alignof(std::max_align_t) ? bootstrapAllocate(size) : nullptr;
    }
    return failsNow() ? nullptr : allocator->alignedAlloc(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept
{
    const Allocator* allocator = next();
    if (allocator == nullptr) {
        *result = alignment <= alignof(std::max_align_t) ? bootstrapAllocate(size) : nullptr;
        return *result == nullptr ? ENOMEM : 0;
    }
    if (failsNow()) {
        return ENOMEM;
    }
    return allocator->posixMemalign(result, alignment, size);
}

}  // extern "C"

// Every replaceable form of operator new and delete, so that none of them reaches the
// standard library's own and bypasses the plan.
void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment,
                   const std::nothrow_t& /*tag*/) noexcept
{
    void* block = nullptr;
    return posix_memalign(&block, static_cast<std::size_t>(alignment), size == 0 ? 1 : size) == 0
        ? block
        : nullptr;
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& tag) noexcept
{
    return operator new(size, alignment, tag);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t /*size*/) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t /*size*/) noexcept
{
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept
{
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t& /*tag*/) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::align_val_t /*alignment*/) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::align_val_t /*alignment*/) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::align_val_t /*alignment*/,
                     const std::nothrow_t& /*tag*/) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::align_val_t /*alignment*/,
                       const std::nothrow_t& /*tag*/) noexcept
{
    std::free(block);
}
