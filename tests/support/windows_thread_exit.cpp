// Linked into the Windows test programs: at exit, waits until no thread of the process is still
// starting.
//
// Wine 8.0 kills the unix process with SIGSEGV when the process ends while one of its threads
// is still being set up (created, but not yet running Windows code): the killed thread faults
// in wine's own signal handling. GoogleTest starts such a thread in every test program (on
// Windows its thread-local values have a watcher thread for each thread that uses them), so a
// test that takes a millisecond could pass and its program still die as it exits, about once in
// 200 runs on a loaded machine. A plain program that starts a thread and returns does the same.
//
// A thread runs the program's TLS callbacks (DLL_THREAD_ATTACH) once it has left wine's set-up
// and before its own function starts, and again (DLL_THREAD_DETACH) as it ends. So the threads
// that have gone past their set-up and not yet ended are counted here; at exit the program
// waits while the process holds more threads than that (the main thread aside).

#include "windows_thread_exit.h"

#include <windows.h>

#include <tlhelp32.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<long> runningThreads{1};  // the main thread runs no attach callback

void NTAPI onThreadEvent(PVOID /*module*/, DWORD reason, PVOID /*reserved*/)
{
    if (reason == DLL_THREAD_ATTACH) {
        ++runningThreads;
    } else if (reason == DLL_THREAD_DETACH) {
        --runningThreads;
    }
}

// The C runtime calls every callback in the .CRT$XL* sections between .CRT$XLA and .CRT$XLZ.
__attribute__((used, section(".CRT$XLF"))) const PIMAGE_TLS_CALLBACK threadCallback
    = &onThreadEvent;

long threadsOfThisProcess()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return -1;
    }
    const DWORD process = GetCurrentProcessId();
    long count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more != FALSE;
         more = Thread32Next(snapshot, &entry)) {
        count += entry.th32OwnerProcessID == process ? 1 : 0;
    }
    CloseHandle(snapshot);
    return count;
}

}  // namespace

bool testing_support::threadsAreStartingOrEnding()
{
    return threadsOfThisProcess() > runningThreads.load();
}

namespace {

struct WaitForStartingThreadsAtExit {
    WaitForStartingThreadsAtExit() = default;
    WaitForStartingThreadsAtExit(const WaitForStartingThreadsAtExit&) = delete;
    WaitForStartingThreadsAtExit& operator=(const WaitForStartingThreadsAtExit&) = delete;
    ~WaitForStartingThreadsAtExit()
    {
        // A thread made without attach callbacks would never be counted: the wait is bounded,
        // and says so when it gives up, so that a slow exit is not a mystery.
        constexpr DWORD limitMs = 10000;
        const DWORD start = GetTickCount();
        while (testing_support::threadsAreStartingOrEnding()) {
            if (GetTickCount() - start > limitMs) {
                std::fprintf(stderr,
                             "windows_thread_exit: a thread was still starting after "
                             "%lu ms; exiting anyway\n",
                             static_cast<unsigned long>(limitMs));
                return;
            }
            Sleep(1);
        }
    }
};

// Destroyed in exit(), after main has returned and before the process ends its threads.
const WaitForStartingThreadsAtExit waitAtExit;

}  // namespace
