#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include "support/text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Several threads on one wrapper, and on copies of one wrapper sharing a backend. The wrappers
// take no lock of their own; what these tests show, above all under ThreadSanitizer, is that
// they touch no shared data but the backend's atomic share count and Qt's atomic reference
// counts, and that every read sees one complete value.

using testing_support::list;
using Zelkar::App::MemoryStorage;
using Zelkar::App::SettingsStorage;
using Zelkar::App::SettingsWrapper;

namespace {

constexpr int threadCount = 8;
constexpr int rounds = 200;

// Runs `body(thread)` on threadCount threads that start together.
template <typename Body>
void onThreads(Body body)
{
    std::atomic<int> waiting{threadCount};
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            body(i);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// The values that the threads write, one per thread; the default is none of them.
template <typename T>
struct Values;

template <>
struct Values<QStringList> {
    static QStringList fallback() { return list({"fallback", ""}); }
    static QStringList of(int thread)
    {
        const QString item = QString::number(thread);
        return {item, QString(), item.repeated(thread + 1),
                QString::fromUtf8("\xc3\xa4 \xf0\x9f\x98\x80")};
    }
};

template <>
struct Values<QByteArray> {
    static QByteArray fallback() { return QByteArrayLiteral("fallback"); }
    static QByteArray of(int thread) { return QByteArray(16 + thread, static_cast<char>(thread)); }
};

template <>
struct Values<QString> {
    static QString fallback() { return QStringLiteral("fallback"); }
    static QString of(int thread) { return QString(20 + thread, QChar(u'a' + thread)); }
};

template <>
struct Values<long long> {
    static long long fallback() { return -1; }
    static long long of(int thread) { return 0x0101010101010101LL * (thread + 1); }
};

template <typename T>
class SharedWrapperConcurrency : public ::testing::Test {
};

// One type of each kind of setting: string list, byte array, string and typed.
using ValueTypes = ::testing::Types<QStringList, QByteArray, QString, long long>;
TYPED_TEST_SUITE(SharedWrapperConcurrency, ValueTypes);

// Every thread writes its own value and reads through the same wrapper: each read yields the
// default (nothing written yet) or exactly one thread's value, never a mixture.
TYPED_TEST(SharedWrapperConcurrency, GetAndForceSetOnOneWrapperSeeWholeValues)
{
    using V = Values<TypeParam>;
    const auto storage = std::make_shared<MemoryStorage>();
    SettingsWrapper<TypeParam> wrapper(storage, "shared", V::fallback());

    std::vector<int> torn(threadCount, 0);
    onThreads([&](int thread) {
        const TypeParam mine = V::of(thread);
        for (int round = 0; round < rounds; ++round) {
            if (round % 2 == 0) {
                wrapper.forceSet(mine);
            }
            const TypeParam seen = wrapper.get();
            bool whole = seen == V::fallback();
            for (int other = 0; other < threadCount && !whole; ++other) {
                whole = seen == V::of(other);
            }
            torn[static_cast<std::size_t>(thread)] += whole ? 0 : 1;
        }
    });

    for (int thread = 0; thread < threadCount; ++thread) {
        EXPECT_EQ(torn[static_cast<std::size_t>(thread)], 0) << "thread " << thread;
    }
    EXPECT_EQ(storage.use_count(), 2);
    EXPECT_EQ(wrapper.key(), "shared");
    EXPECT_EQ(wrapper.defaultValue(), V::fallback());
}

// Copies made, used, moved and destroyed on several threads share one backend; the
// application's own share goes away while they run, so the last copy to go destroys the
// backend, on whichever thread that happens.
TEST(WrapperCopiesConcurrency, CopiesOnSeveralThreadsShareAndReleaseOneBackend)
{
    auto storage = std::make_shared<MemoryStorage>();
    const std::weak_ptr<SettingsStorage> watch = storage;
    auto original
        = std::make_unique<SettingsWrapper<QStringList>>(storage, "recent", list({"fallback"}));
    storage.reset();

    std::vector<SettingsWrapper<QStringList>> firstCopies;
    firstCopies.reserve(threadCount);
    for (int i = 0; i < threadCount; ++i) {
        firstCopies.push_back(*original);
    }
    original.reset();
    ASSERT_EQ(watch.use_count(), threadCount);

    std::vector<int> wrong(threadCount, 0);
    onThreads([&](int thread) {
        SettingsWrapper<QStringList> held
            = std::move(firstCopies[static_cast<std::size_t>(thread)]);
        const QStringList mine = Values<QStringList>::of(thread);
        const std::string key = "item/" + std::to_string(thread);
        for (int round = 0; round < rounds; ++round) {
            SettingsWrapper<QStringList> copy = held;
            SettingsWrapper<QStringList> own(copy.storage(), key, list({"fallback"}));
            own.forceSet(mine);
            wrong[static_cast<std::size_t>(thread)] += own.get() == mine ? 0 : 1;
            SettingsWrapper<QStringList> moved = std::move(copy);
            wrong[static_cast<std::size_t>(thread)] += moved.get() == list({"fallback"}) ? 0 : 1;
        }
    });

    for (int thread = 0; thread < threadCount; ++thread) {
        EXPECT_EQ(wrong[static_cast<std::size_t>(thread)], 0) << "thread " << thread;
    }
    // The moved-from first copies hold nothing; the last real share went with its thread.
    EXPECT_TRUE(watch.expired());
}

}  // namespace
