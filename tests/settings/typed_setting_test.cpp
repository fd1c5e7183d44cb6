#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include "support/bits.h"
#include "support/recording_storage.h"
#include "support/text.h"
#include "support/type_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_support::RecordingStorage;
using Zelkar::App::MemoryStorage;
using Zelkar::App::SettingsWrapper;

// The backend operations that each typed setting must use.
template <typename T>
struct Operations;
template <>
struct Operations<bool> {
    static constexpr const char* set = "setBool";
    static constexpr const char* get = "getBool";
};
template <typename T>
struct SignedOperations {
    static constexpr const char* set = "setInt";
    static constexpr const char* get = "getInt";
};
template <typename T>
struct UnsignedOperations {
    static constexpr const char* set = "setUInt";
    static constexpr const char* get = "getUInt";
};
// char goes through the signed operations whatever its signedness on the host.
template <>
struct Operations<char> : SignedOperations<char> {
};
template <>
struct Operations<signed char> : SignedOperations<signed char> {
};
template <>
struct Operations<short> : SignedOperations<short> {
};
template <>
struct Operations<int> : SignedOperations<int> {
};
template <>
struct Operations<long> : SignedOperations<long> {
};
template <>
struct Operations<long long> : SignedOperations<long long> {
};
template <>
struct Operations<unsigned char> : UnsignedOperations<unsigned char> {
};
template <>
struct Operations<unsigned short> : UnsignedOperations<unsigned short> {
};
template <>
struct Operations<unsigned int> : UnsignedOperations<unsigned int> {
};
template <>
struct Operations<unsigned long> : UnsignedOperations<unsigned long> {
};
template <>
struct Operations<unsigned long long> : UnsignedOperations<unsigned long long> {
};
template <>
struct Operations<float> {
    static constexpr const char* set = "setDouble";
    static constexpr const char* get = "getDouble";
};
template <>
struct Operations<double> : Operations<float> {
};

template <typename T>
class ScalarSetting : public ::testing::Test {
};

using ScalarTypes = testing_support::AsArgumentsOf<::testing::Types, testing_support::ScalarTypes>;
TYPED_TEST_SUITE(ScalarSetting, ScalarTypes);

TYPED_TEST(ScalarSetting, RoundTripsItsLimitsWithOneBackendCallEach)
{
    using T = TypeParam;
    const auto storage = RecordingStorage::create();
    const T defaultValue = std::numeric_limits<T>::max();
    SettingsWrapper<T> setting(storage, "scalar", defaultValue);

    EXPECT_EQ(setting.get(), defaultValue);
    for (const T value : {std::numeric_limits<T>::lowest(), T(), T(1), defaultValue}) {
        setting.forceSet(value);
        EXPECT_EQ(setting.get(), value);
    }

    const auto calls = storage->calls();
    ASSERT_EQ(calls.size(), 9U);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].operation, i % 2 == 0 ? Operations<T>::get : Operations<T>::set) << i;
        EXPECT_EQ(calls[i].sharesDuringCall, 3) << "the test's, the wrapper's and the call's own";
    }
    EXPECT_EQ(storage.use_count(), 2);
    EXPECT_EQ(setting.key(), "scalar");
    EXPECT_EQ(setting.defaultValue(), defaultValue);
}

TYPED_TEST(ScalarSetting, IsSetAndResetUseContainsAndRemove)
{
    using T = TypeParam;
    const auto storage = RecordingStorage::create();
    SettingsWrapper<T> setting(storage, "flag", T(1));

    EXPECT_FALSE(setting.isSet());
    setting.forceSet(T());
    EXPECT_TRUE(setting.isSet());
    EXPECT_EQ(setting.get(), T()) << "a stored value equal to T() is not the default";
    setting.reset();
    EXPECT_FALSE(setting.isSet());
    EXPECT_EQ(setting.get(), T(1));

    EXPECT_EQ(
        storage->operations(),
        (std::vector<std::string>{"contains", Operations<T>::set, "contains", Operations<T>::get,
                                  "remove", "contains", Operations<T>::get}));
}

TEST(ScalarSetting, NumbersTravelAsNumbersOfTheirKind)
{
    const auto storage = std::make_shared<MemoryStorage>();
    SettingsWrapper<short>(storage, "short").forceSet(-5);
    SettingsWrapper<unsigned char>(storage, "uchar").forceSet(200);
    SettingsWrapper<float>(storage, "float").forceSet(0.1F);
    SettingsWrapper<bool>(storage, "bool").forceSet(true);

    EXPECT_EQ(storage->getInt("short", 0), -5);
    EXPECT_EQ(storage->getUInt("uchar", 0), 200U);
    EXPECT_EQ(storage->getDouble("float", 0), static_cast<double>(0.1F));
    EXPECT_TRUE(storage->getBool("bool", false));
}

// A stored number that the wrapper's type cannot hold is an error naming the key.
struct OutOfRangeCase {
    const char* name;
    std::function<void(MemoryStorage&)> store;
    std::function<void(const std::shared_ptr<MemoryStorage>&)> read;
};

template <typename T>
std::function<void(const std::shared_ptr<MemoryStorage>&)> readAs()
{
    return [](const std::shared_ptr<MemoryStorage>& storage) {
        SettingsWrapper<T>(storage, "big").get();
    };
}

TEST(ScalarSetting, StoredValuesOutsideTheTypeAreRefused)
{
    const std::vector<OutOfRangeCase> cases = {
        {"signed char above", [](MemoryStorage& s) { s.setInt("big", 128); },
         readAs<signed char>()},
        {"signed char below", [](MemoryStorage& s) { s.setInt("big", -129); },
         readAs<signed char>()},
        {"short", [](MemoryStorage& s) { s.setInt("big", 40000); }, readAs<short>()},
        {"int", [](MemoryStorage& s) { s.setInt("big", std::int64_t{1} << 31); }, readAs<int>()},
        {"unsigned char", [](MemoryStorage& s) { s.setUInt("big", 256); }, readAs<unsigned char>()},
        {"unsigned int", [](MemoryStorage& s) { s.setUInt("big", std::uint64_t{1} << 32); },
         readAs<unsigned int>()},
        {"float", [](MemoryStorage& s) { s.setDouble("big", 1e300); }, readAs<float>()},
        {"float negative", [](MemoryStorage& s) { s.setDouble("big", -3.5e38); }, readAs<float>()},
    };
    for (const OutOfRangeCase& test : cases) {
        SCOPED_TRACE(test.name);
        const auto storage = std::make_shared<MemoryStorage>();
        test.store(*storage);
        try {
            test.read(storage);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& error) {
            EXPECT_NE(std::string(error.what()).find("'big'"), std::string::npos) << error.what();
        }
        EXPECT_EQ(storage.use_count(), 1);
    }
}

TEST(ScalarSetting, HostLongRangeIsTheHostsOwn)
{
    const auto storage = std::make_shared<MemoryStorage>();
    storage->setInt("long", std::int64_t{1} << 40);
    storage->setUInt("ulong", std::uint64_t{1} << 40);
    if constexpr (sizeof(long) == 8) {
        EXPECT_EQ(SettingsWrapper<long>(storage, "long").get(), 1L << 40);
        EXPECT_EQ(SettingsWrapper<unsigned long>(storage, "ulong").get(), 1UL << 40);
    } else {
        EXPECT_THROW(SettingsWrapper<long>(storage, "long").get(), std::out_of_range);
        EXPECT_THROW(SettingsWrapper<unsigned long>(storage, "ulong").get(), std::out_of_range);
    }
}

// Every bit of a floating value survives, NaN payloads and signalling NaNs included, except
// where the host's calling convention itself quietens a returned signalling NaN.
TEST(ScalarSetting, FloatingValuesKeepTheirBits)
{
    using testing_support::bitsAfterReturn;
    using testing_support::bitsOf;
    using testing_support::fromBits;
    const auto storage = std::make_shared<MemoryStorage>();
    SettingsWrapper<double> wide(storage, "double");
    SettingsWrapper<float> narrow(storage, "float");
    for (const std::uint64_t bits : std::initializer_list<std::uint64_t>{
             0x8000000000000000U, 0x7FF0000000000000U, 0xFFF0000000000000U, 0x0000000000000001U,
             0x7FF8000000000123U, 0xFFF4000000000005U, 0x7FF0000000000001U}) {
        SCOPED_TRACE(::testing::Message() << std::hex << bits);
        wide.forceSet(fromBits<double>(bits));
        EXPECT_EQ(bitsOf(wide.get()), bitsAfterReturn<double>(bits));
    }
    for (const std::uint32_t bits : {0x80000000U, 0x7F800000U, 0x00000001U, 0x7F7FFFFFU,
                                     0x7FC00123U, 0xFFA00005U, 0x7F800001U}) {
        SCOPED_TRACE(::testing::Message() << std::hex << bits);
        narrow.forceSet(fromBits<float>(bits));
        EXPECT_EQ(bitsOf(narrow.get()), bitsAfterReturn<float>(bits));
    }
    // A double NaN whose payload lies below float's mantissa stays a NaN for a float setting.
    storage->setDouble("float", fromBits<double>(std::uint64_t{0x7FF8000000000001U}));
    EXPECT_TRUE(std::isnan(narrow.get()));
}

TEST(StringSetting, AbsentYieldsTheDefaultAndEmptyStaysEmpty)
{
    const auto storage = RecordingStorage::create();
    const QString defaultValue = QString::fromUtf8("Zürich");
    SettingsWrapper<QString> setting(storage, "city", defaultValue);

    EXPECT_EQ(setting.get(), defaultValue);
    setting.forceSet(QString());
    EXPECT_EQ(setting.get(), QString());

    const auto calls = storage->calls();
    ASSERT_EQ(calls.size(), 3U);
    EXPECT_EQ(calls[0].operation, "getString");
    EXPECT_EQ(calls[1].operation, "setString");
    EXPECT_EQ(calls[1].text, "") << "an empty text, not nothing";
    EXPECT_EQ(calls[2].operation, "getString");
}

TEST(StringSetting, TextTravelsAsItsUtf8)
{
    const auto storage = std::make_shared<MemoryStorage>();
    SettingsWrapper<QString> setting(storage, "text");
    const std::string utf8("a\0b \xC3\xA9 \xF0\x9F\x98\x80", 11);
    const QString text = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));

    setting.forceSet(text);
    EXPECT_EQ(storage->getString("text", ""), utf8);
    EXPECT_EQ(setting.get(), text);
}

TEST(TypedSetting, BackendErrorsPassThroughUnchanged)
{
    const auto storage = std::make_shared<MemoryStorage>();
    storage->setString("mixed", "text");
    SettingsWrapper<int> number(storage, "mixed", 7);
    SettingsWrapper<QString> text(storage, "number");
    storage->setInt("number", 1);

    EXPECT_THROW(number.get(), std::invalid_argument);
    EXPECT_THROW(text.get(), std::invalid_argument);
    EXPECT_EQ(storage.use_count(), 3);
    EXPECT_EQ(number.defaultValue(), 7);
    EXPECT_EQ(number.key(), "mixed");
}

}  // namespace
