#include "support/windows_thread_exit.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

struct Events {
    HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE finish = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Events() = default;
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;
    ~Events()
    {
        CloseHandle(started);
        CloseHandle(finish);
    }
};

DWORD WINAPI signalAndWait(LPVOID argument)
{
    const auto* events = static_cast<const Events*>(argument);
    SetEvent(events->started);
    WaitForSingleObject(events->finish, INFINITE);
    return 0;
}

// GoogleTest's own threads may still be starting on a loaded machine.
bool settles()
{
    for (int waited = 0; waited < 60000; ++waited) {
        if (!testing_support::threadsAreStartingOrEnding()) {
            return true;
        }
        Sleep(1);
    }
    return false;
}

// The exit wait counts a thread as running only while it runs its own function: one that was
// created and has not started yet, which wine crashes on when the process ends, is told apart.
TEST(WindowsThreadExit, AThreadCountsAsStartingUntilItRunsItsFunction)
{
    ASSERT_TRUE(settles());
    Events events;
    const HANDLE thread
        = CreateThread(nullptr, 0, &signalAndWait, &events, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(testing_support::threadsAreStartingOrEnding());

    ResumeThread(thread);
    ASSERT_EQ(WaitForSingleObject(events.started, 60000), WAIT_OBJECT_0);
    EXPECT_FALSE(testing_support::threadsAreStartingOrEnding());

    SetEvent(events.finish);
    ASSERT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_TRUE(settles());
}

}  // namespace
