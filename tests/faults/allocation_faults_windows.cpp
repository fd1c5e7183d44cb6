#include "allocation_faults.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

// A Windows program has no symbol interposition: each module calls the C runtime's allocator
// through its own import table. So arm() points the allocator entries of every loaded module's
// import table (the program, our DLLs, Qt, the C++ runtime and its helpers; not Windows' own
// DLLs) at the functions below, which ask the fault plan whether this request fails and
// otherwise call the C runtime's own function. The C++ runtime's operator new calls malloc
// through its import table, so every form of operator new fails with it. Allocations that the
// C runtime makes inside its own functions (strdup, stdio buffers) do not pass an import table
// and are never made to fail; nor do those of the POSIX-threads layer (winpthreads), which
// builds a statically initialised mutex's state on its first lock: the C++ runtime locks such a
// mutex only once malloc has failed, to take an exception object from its emergency reserve,
// and a failure there throws again from inside the throw, for ever.

namespace {

using MallocFunction = void* (*)(std::size_t);
using CallocFunction = void* (*)(std::size_t, std::size_t);
using ReallocFunction = void* (*)(void*, std::size_t);
using AlignedMallocFunction = void* (*)(std::size_t, std::size_t);
using AlignedReallocFunction = void* (*)(void*, std::size_t, std::size_t);

struct Allocator {
    MallocFunction malloc = nullptr;
    CallocFunction calloc = nullptr;
    ReallocFunction realloc = nullptr;
    AlignedMallocFunction alignedMalloc = nullptr;
    AlignedReallocFunction alignedRealloc = nullptr;
};

Allocator runtime;

// The fault plan, kept for one thread at a time: a thread_local would be built on first use
// by the C++ runtime's emulated TLS, which itself allocates.
struct Plan {
    faults::Mode mode = faults::Mode::Once;
    std::size_t failAt = 0;
    faults::Tally tally{};
};
Plan plan;
std::atomic<DWORD> armedThread{0};  // no thread has id 0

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
    if (armedThread.load(std::memory_order_relaxed) != GetCurrentThreadId()) {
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

void* failingMalloc(std::size_t size)
{
    return failsNow() ? nullptr : runtime.malloc(size);
}

void* failingCalloc(std::size_t count, std::size_t size)
{
    return failsNow() ? nullptr : runtime.calloc(count, size);
}

void* failingRealloc(void* block, std::size_t size)
{
    if (size != 0 && failsNow()) {
        return nullptr;  // the old block stays as it was
    }
    return runtime.realloc(block, size);
}

void* failingAlignedMalloc(std::size_t size, std::size_t alignment)
{
    return failsNow() ? nullptr : runtime.alignedMalloc(size, alignment);
}

void* failingAlignedRealloc(void* block, std::size_t size, std::size_t alignment)
{
    if (size != 0 && failsNow()) {
        return nullptr;
    }
    return runtime.alignedRealloc(block, size, alignment);
}

struct Replacement {
    const char* name;
    void* function;
};

template <typename Function>
void* address(Function function)
{
    return reinterpret_cast<void*>(function);
}

const Replacement replacements[] = {
    {"malloc", address(&failingMalloc)},
    {"calloc", address(&failingCalloc)},
    {"realloc", address(&failingRealloc)},
    {"_aligned_malloc", address(&failingAlignedMalloc)},
    {"_aligned_realloc", address(&failingAlignedRealloc)},
};

const char* const runtimeModules[]
    = {"msvcrt.dll", "ucrtbase.dll", "api-ms-win-crt-heap-l1-1-0.dll"};

bool isRuntimeModule(const char* name)
{
    return std::any_of(
        std::begin(runtimeModules), std::end(runtimeModules),
        [name](const char* runtimeName) { return _stricmp(name, runtimeName) == 0; });
}

HMODULE loadedRuntime()
{
    for (const char* name : runtimeModules) {
        if (HMODULE module = GetModuleHandleA(name)) {
            return module;
        }
    }
    return nullptr;
}

template <typename Function>
Function runtimeFunction(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

void resolveRuntime()
{
    if (runtime.malloc != nullptr) {
        return;
    }
    const HMODULE module = loadedRuntime();
    runtime.malloc = runtimeFunction<MallocFunction>(module, "malloc");
    runtime.calloc = runtimeFunction<CallocFunction>(module, "calloc");
    runtime.realloc = runtimeFunction<ReallocFunction>(module, "realloc");
    runtime.alignedMalloc = runtimeFunction<AlignedMallocFunction>(module, "_aligned_malloc");
    runtime.alignedRealloc = runtimeFunction<AlignedReallocFunction>(module, "_aligned_realloc");
}

void* replacementFor(const char* name)
{
    for (const Replacement& replacement : replacements) {
        if (std::strcmp(name, replacement.name) == 0) {
            return replacement.function;
        }
    }
    return nullptr;
}

void redirect(void** slot, void* function)
{
    if (*slot == function) {
        return;
    }
    DWORD previous = 0;
    if (VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &previous) != 0) {
        *slot = function;
        VirtualProtect(slot, sizeof *slot, previous, &previous);
    }
}

// Points the module's imports of the C runtime's allocator at the failing functions.
void redirectImports(HMODULE module)
{
    const auto* const base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports
        = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) {
        return;
    }
    for (const auto* entry
         = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        if (!isRuntimeModule(reinterpret_cast<const char*>(base + entry->Name))
            || entry->OriginalFirstThunk == 0) {
            continue;
        }
        const auto* names
            = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(const_cast<unsigned char*>(base)
                                                          + entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const auto* byName
                = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (void* function = replacementFor(reinterpret_cast<const char*>(byName->Name))) {
                redirect(reinterpret_cast<void**>(&slots->u1.Function), function);
            }
        }
    }
}

bool isLeftAlone(HMODULE module, const char* systemFolder, std::size_t systemFolderLength)
{
    if (module == GetModuleHandleA("libwinpthread-1.dll")) {
        return true;
    }
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    return length >= systemFolderLength && _strnicmp(path, systemFolder, systemFolderLength) == 0;
}

// Every module loaded so far; called on each arm(), so DLLs loaded later are covered too.
void redirectLoadedModules()
{
    resolveRuntime();
    char systemFolder[MAX_PATH] = {};
    const UINT systemFolderLength = GetSystemDirectoryA(systemFolder, MAX_PATH);
    std::vector<HMODULE> modules(256);
    DWORD needed = 0;
    for (;;) {
        const auto room = static_cast<DWORD>(modules.size()) * DWORD{sizeof(HMODULE)};
        if (K32EnumProcessModules(GetCurrentProcess(), modules.data(), room, &needed) == 0) {
            needed = 0;
            break;
        }
        if (needed <= room) {
            break;
        }
        modules.resize(needed / sizeof(HMODULE));
    }
    modules.resize(needed / sizeof(HMODULE));
    for (HMODULE module : modules) {
        if (!isLeftAlone(module, systemFolder, systemFolderLength)) {
            redirectImports(module);
        }
    }
}

}  // namespace

namespace faults {

void arm(std::size_t n, Mode mode)
{
    armedThread.store(0);
    redirectLoadedModules();
    plan = Plan{mode, n, Tally{}};
    armedThread.store(GetCurrentThreadId());
}

Tally disarm()
{
    armedThread.store(0);
    return plan.tally;
}

}  // namespace faults
