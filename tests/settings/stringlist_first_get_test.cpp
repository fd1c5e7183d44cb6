#include "support/recording_storage.h"
#include "support/text.h"

#include <SettingsWrapper/SettingsWrapper.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using testing_support::list;
using testing_support::RecordingStorage;
using Zelkar::App::SettingsWrapper;

namespace {

// The absent-value marker is built on the first read; threads making that first read together
// must all see one complete marker.
TEST(StringListFirstGet, ConcurrentFirstReadsShareOneMarker)
{
    constexpr int threadCount = 16;
    const auto storage = RecordingStorage::create();
    const SettingsWrapper<QStringList> wrapper(storage, "recent", list({"fallback"}));

    std::atomic<int> waiting{threadCount};
    std::vector<QStringList> results(threadCount);
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): each thread's own
            const SettingsWrapper<QStringList> copy = wrapper;
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            results[static_cast<std::size_t>(i)] = copy.get();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    for (const QStringList& result : results) {
        EXPECT_EQ(result, list({"fallback"}));
    }
    const auto calls = storage->calls();
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(threadCount));
    for (const auto& call : calls) {
        EXPECT_EQ(call.argumentAddress, calls[0].argumentAddress);
        EXPECT_EQ(call.text.size(), 66U);
        EXPECT_EQ(call.text, calls[0].text);
    }
    EXPECT_EQ(storage.use_count(), 2);
}

}  // namespace
