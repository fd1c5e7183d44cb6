#include "support/hex.h"
#include "support/recording_storage.h"

#include <SettingsWrapper/SettingsWrapper.h>

#include <gtest/gtest.h>

using testing_support::BackendError;
using testing_support::hex;
using testing_support::RecordingStorage;
using Zelkar::App::SettingsWrapper;

namespace {

class ByteArraySetting : public ::testing::Test {
protected:
    std::shared_ptr<RecordingStorage> storage = RecordingStorage::create();
    SettingsWrapper<QByteArray> wrapper{storage, "blob", QByteArray("d\0e", 3)};
};

TEST_F(ByteArraySetting, GetPassesTheDefaultsBytesAndReturnsTheDefaultWhenNothingIsStored)
{
    const QByteArray value = wrapper.get();
    EXPECT_EQ(value, QByteArray("d\0e", 3));

    const auto calls = storage->calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].operation, "getBytes");
    EXPECT_EQ(calls[0].key, "blob");
    EXPECT_EQ(hex(calls[0].bytes), "64 00 65");
    EXPECT_EQ(calls[0].sharesDuringCall, 3);  // this test, the wrapper, and the call's own
    EXPECT_EQ(storage.use_count(), 2);
}

TEST_F(ByteArraySetting, AnEmptyDefaultReachesTheBackendAsAnEmptyVector)
{
    const SettingsWrapper<QByteArray> empty(storage, "blob");
    EXPECT_TRUE(empty.get().isEmpty());
    ASSERT_EQ(storage->calls().size(), 1U);
    EXPECT_TRUE(storage->calls()[0].bytes.empty());
}

TEST_F(ByteArraySetting, ForceSetStoresExactlyTheBytesAndGetReadsThemBack)
{
    const QByteArray value("\0\x01\xff\0", 4);
    wrapper.forceSet(value);

    auto calls = storage->calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].operation, "setBytes");
    EXPECT_EQ(calls[0].key, "blob");
    EXPECT_EQ(hex(calls[0].bytes), "00 01 FF 00");
    EXPECT_EQ(calls[0].sharesDuringCall, 3);
    EXPECT_EQ(storage.use_count(), 2);

    const QByteArray read = wrapper.get();
    EXPECT_EQ(read.size(), 4);
    EXPECT_EQ(read, value);
}

TEST_F(ByteArraySetting, AnEmptyValueIsStoredAndReadBackAsEmptyNotAsTheDefault)
{
    wrapper.forceSet(QByteArray());
    ASSERT_EQ(storage->calls().size(), 1U);
    EXPECT_TRUE(storage->calls()[0].bytes.empty());
    EXPECT_TRUE(wrapper.get().isEmpty());
}

TEST_F(ByteArraySetting, ForceSetWritesOnEveryCall)
{
    wrapper.forceSet(wrapper.defaultValue());
    wrapper.forceSet(wrapper.defaultValue());
    const auto calls = storage->calls();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].operation, "setBytes");
    EXPECT_EQ(calls[1].operation, "setBytes");
}

TEST_F(ByteArraySetting, BackendExceptionsPassThroughAndLeaveTheWrapperAsItWas)
{
    storage->failNext("getBytes");
    try {
        wrapper.get();
        FAIL() << "expected the backend's exception";
    } catch (const BackendError& error) {
        EXPECT_STREQ(error.what(), "getBytes failed");
    }
    EXPECT_EQ(storage.use_count(), 2);

    storage->failNext("setBytes");
    EXPECT_THROW(wrapper.forceSet(QByteArray("x")), BackendError);
    EXPECT_EQ(storage.use_count(), 2);

    EXPECT_EQ(wrapper.key(), "blob");
    EXPECT_EQ(wrapper.defaultValue(), QByteArray("d\0e", 3));
    EXPECT_EQ(wrapper.storage(), storage);
    wrapper.forceSet(QByteArray("y"));
    EXPECT_EQ(wrapper.get(), QByteArray("y"));
}

TEST(ByteArraySettingLifetime, TheCallsShareKeepsTheBackendAliveForTheCall)
{
    std::weak_ptr<RecordingStorage> watch;
    {
        auto storage = RecordingStorage::create();
        watch = storage;
        const SettingsWrapper<QByteArray> wrapper(std::move(storage), "blob");
        wrapper.get();
        EXPECT_EQ(watch.lock()->calls()[0].sharesDuringCall, 2);  // the wrapper's and the call's
    }
    EXPECT_TRUE(watch.expired());
}

}  // namespace
