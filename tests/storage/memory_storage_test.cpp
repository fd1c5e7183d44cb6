#include <SettingsWrapper/MemoryStorage.h>

#include "stored_values.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::KeyedValue;
using testing_support::StoredValue;
using Zelkar::App::ByteVector;
using Zelkar::App::MemoryStorage;

struct Mismatch {
    const char* name;
    StoredValue stored;
    StoredValue asked;
    const char* storedKind;
    const char* askedKind;
    friend void PrintTo(const Mismatch& row, std::ostream* out) { *out << row.name; }
};

class KindMismatch : public ::testing::TestWithParam<Mismatch> {};

// One key space: a get of another kind than the stored one is an error, never a conversion.
TEST_P(KindMismatch, ThrowsNamingTheKeyAndBothKinds)
{
    const Mismatch& row = GetParam();
    MemoryStorage storage;
    store(storage, KeyedValue{"window/title", row.stored});

    try {
        (void)testing_support::load(storage, "window/title", row.asked);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("'window/title'"), std::string::npos) << message;
        EXPECT_NE(message.find(std::string("holds ") + row.storedKind), std::string::npos)
            << message;
        EXPECT_NE(message.find(std::string("not ") + row.askedKind), std::string::npos) << message;
    }
    // The stored value is still there.
    EXPECT_TRUE(testing_support::sameStoredValue(
        testing_support::load(storage, "window/title", row.stored), row.stored));
}

INSTANTIATE_TEST_SUITE_P(
    MemoryStorage, KindMismatch,
    ::testing::Values(
        Mismatch{"BytesAskedTextStored", std::string("abc"), ByteVector{}, "text", "bytes"},
        Mismatch{"TextAskedBytesStored", ByteVector{0x61}, std::string(), "bytes", "text"},
        Mismatch{"UnsignedAskedSignedStored", std::int64_t{5}, std::uint64_t{0}, "signed integer",
                 "unsigned integer"},
        Mismatch{"SignedAskedUnsignedStored", std::uint64_t{5}, std::int64_t{0}, "unsigned integer",
                 "signed integer"},
        Mismatch{"DoubleAskedBoolStored", true, 0.0, "bool", "double"},
        Mismatch{"BoolAskedDoubleStored", 1.0, false, "double", "bool"}),
    [](const ::testing::TestParamInfo<Mismatch>& info) { return std::string(info.param.name); });

// Writers and readers on one key space: every read sees a whole value that some writer wrote,
// and after the threads are done each key holds its writer's last value.
TEST(MemoryStorageThreads, ReadersAndWritersShareOneKeySpace)
{
    MemoryStorage storage;
    constexpr int writers = 3;
    constexpr int rounds = 2000;
    std::atomic<int> tornReads{0};

    std::vector<std::thread> threads;
    threads.reserve(writers + 2);
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&storage, w] {
            const std::string own = "own/" + std::to_string(w);
            for (int i = 0; i < rounds; ++i) {
                storage.setString(
                    "shared",
                    std::string(static_cast<std::size_t>(i % 50 + 1), static_cast<char>('a' + w)));
                storage.setInt(own, i);
                if (i % 10 == 0) {
                    storage.remove("flag");
                } else {
                    storage.setBool("flag", true);
                }
            }
        });
    }
    for (int r = 0; r < 2; ++r) {
        threads.emplace_back([&storage, &tornReads] {
            for (int i = 0; i < rounds; ++i) {
                const std::string shared = storage.getString("shared", "-");
                if (shared.find_first_not_of(shared.front()) != std::string::npos) {
                    ++tornReads;
                }
                (void)storage.contains("flag");
                (void)storage.getBool("flag", false);
                (void)storage.getInt("own/0", -1);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(tornReads.load(), 0);
    for (int w = 0; w < writers; ++w) {
        EXPECT_EQ(storage.getInt("own/" + std::to_string(w), -1), rounds - 1);
    }
}

}  // namespace
