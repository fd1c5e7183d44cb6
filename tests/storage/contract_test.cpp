#include "backends.h"
#include "stored_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

// The rules that the settings wrappers rely on, for both backends alike.

namespace {

using testing_support::BackendNames;
using testing_support::Backends;
using testing_support::describeStoredValue;
using testing_support::exactValues;
using testing_support::KeyedValue;
using testing_support::load;
using testing_support::sameStoredValue;
using testing_support::StoredValue;
using Zelkar::App::ByteVector;

template <typename Backend>
using StorageContract = testing_support::BackendTest<Backend>;
TYPED_TEST_SUITE(StorageContract, Backends, BackendNames);

TYPED_TEST(StorageContract, EachGetReturnsExactlyWhatTheMatchingSetKept)
{
    const auto values = exactValues();
    for (const KeyedValue& entry : values) {
        store(*this->storage, entry);
    }
    for (const KeyedValue& entry : values) {
        const StoredValue read = load(*this->storage, entry.key, entry.value);
        EXPECT_TRUE(sameStoredValue(read, entry.value))
            << entry.key << ": wrote " << describeStoredValue(entry.value) << ", read "
            << describeStoredValue(read);
        EXPECT_TRUE(this->storage->contains(entry.key)) << entry.key;
    }
}

TYPED_TEST(StorageContract, GetReturnsTheDefaultExactlyWhenNothingIsKept)
{
    auto& storage = *this->storage;
    constexpr std::uint64_t nanBits = 0x7FF4000000000BAD;  // signalling, with a payload
    const auto nanDefault = testing_support::fromBits<double>(nanBits);
    const ByteVector bytesDefault{0x00, 0xFF, 0x00};
    const std::string textDefault("x\0\xF0\x9F\x98\x80", 6);

    for (const std::string key : {"absent", "group/absent"}) {
        EXPECT_TRUE(storage.getBool(key, true));
        EXPECT_FALSE(storage.getBool(key, false));
        EXPECT_EQ(storage.getInt(key, std::numeric_limits<std::int64_t>::min()),
                  std::numeric_limits<std::int64_t>::min());
        EXPECT_EQ(storage.getUInt(key, std::numeric_limits<std::uint64_t>::max()),
                  std::numeric_limits<std::uint64_t>::max());
        EXPECT_EQ(testing_support::bitsOf(storage.getDouble(key, -0.0)),
                  testing_support::bitsOf(-0.0));
        EXPECT_EQ(testing_support::bitsOf(storage.getDouble(key, nanDefault)),
                  testing_support::bitsAfterReturn<double>(nanBits));
        EXPECT_EQ(storage.getString(key, textDefault), textDefault);
        EXPECT_EQ(storage.getBytes(key, bytesDefault), bytesDefault);
        EXPECT_FALSE(storage.contains(key));
    }
}

TYPED_TEST(StorageContract, EmptyValuesAreKeptNotTakenForNothing)
{
    auto& storage = *this->storage;
    storage.setString("text", "");
    storage.setBytes("bytes", {});
    EXPECT_EQ(storage.getString("text", "default"), "");
    EXPECT_EQ(storage.getBytes("bytes", {0x01}), ByteVector());
}

TYPED_TEST(StorageContract, ALaterSetReplacesTheValueWhateverItsKind)
{
    auto& storage = *this->storage;
    storage.setString("key", "first");
    storage.setString("key", "second");
    EXPECT_EQ(storage.getString("key", ""), "second");
    storage.setInt("key", -3);
    EXPECT_EQ(storage.getInt("key", 0), -3);
    storage.setBytes("key", {0x00});
    EXPECT_EQ(storage.getBytes("key", {}), ByteVector{0x00});
}

TYPED_TEST(StorageContract, RemoveForgetsOnlyThatKey)
{
    auto& storage = *this->storage;
    storage.setInt("kept", 1);
    storage.setInt("removed", 2);
    storage.remove("removed");
    storage.remove("never set");

    EXPECT_FALSE(storage.contains("removed"));
    EXPECT_EQ(storage.getInt("removed", 7), 7);
    EXPECT_TRUE(storage.contains("kept"));
    EXPECT_EQ(storage.getInt("kept", 7), 1);

    storage.setInt("removed", 3);
    EXPECT_EQ(storage.getInt("removed", 7), 3);
}

}  // namespace
