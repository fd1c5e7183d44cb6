#include <SettingsWrapper/SettingsWrapper.h>

#include "backends.h"
#include "support/bits.h"
#include "support/text.h"
#include "support/type_lists.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

// Every typed setting through both backends: what forceSet writes, get reads back exactly;
// before the first write and after reset, get yields the default.

namespace {

using testing_support::BackendNames;
using testing_support::Backends;
using testing_support::sameValue;
using Zelkar::App::SettingsStorage;
using Zelkar::App::SettingsWrapper;

template <typename T>
bool same(const T& a, const T& b)
{
    if constexpr (std::is_arithmetic_v<T>) {
        return sameValue(a, b);
    } else {
        return a == b;
    }
}

template <typename T>
std::string shown(const T& value)
{
    if constexpr (std::is_floating_point_v<T>) {
        return std::to_string(value) + " (bits " + std::to_string(testing_support::bitsOf(value))
            + ")";
    } else if constexpr (std::is_arithmetic_v<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_same_v<T, QString>) {
        return '"' + value.toStdString() + '"';
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return value.toHex(' ').toStdString();
    } else {
        return value.join(QStringLiteral("|")).toStdString() + " (" + std::to_string(value.size())
            + " items)";
    }
}

template <typename T>
void expectRoundTrips(const std::shared_ptr<SettingsStorage>& storage, const T& defaultValue,
                      const std::vector<T>& values)
{
    const std::string type = typeid(T).name();
    SettingsWrapper<T> setting(storage, "typed/" + type, defaultValue);
    EXPECT_TRUE(same(setting.get(), defaultValue)) << type << ": default before any write";
    EXPECT_FALSE(setting.isSet()) << type;
    for (const T& value : values) {
        setting.forceSet(value);
        const T read = setting.get();
        EXPECT_TRUE(same(read, value))
            << type << ": wrote " << shown(value) << ", read " << shown(read);
        EXPECT_TRUE(setting.isSet()) << type;
    }
    setting.reset();
    EXPECT_FALSE(setting.isSet()) << type;
    EXPECT_TRUE(same(setting.get(), defaultValue)) << type << ": default after reset";
}

template <typename T>
void expectIntegerRoundTrips(const std::shared_ptr<SettingsStorage>& storage)
{
    using Limits = std::numeric_limits<T>;
    std::vector<T> values{Limits::min(), Limits::max(), T(0), T(1), T(Limits::max() - 1)};
    if constexpr (std::is_signed_v<T>) {
        values.push_back(T(-1));
    }
    expectRoundTrips(storage, T(42), values);
}

template <typename T>
void expectFloatingRoundTrips(const std::shared_ptr<SettingsStorage>& storage)
{
    using Limits = std::numeric_limits<T>;
    expectRoundTrips(storage, T(2.5),
                     {T(0), T(-0.0), T(0.1), T(1) / T(3), Limits::infinity(), -Limits::infinity(),
                      Limits::quiet_NaN(), -Limits::quiet_NaN(), Limits::denorm_min(),
                      Limits::min(), Limits::max(), Limits::lowest()});
}

template <typename Backend>
using TypedSettings = testing_support::BackendTest<Backend>;
TYPED_TEST_SUITE(TypedSettings, Backends, BackendNames);

TYPED_TEST(TypedSettings, BoolRoundTrips)
{
    expectRoundTrips(this->storage, true, {false, true, false});
}

TYPED_TEST(TypedSettings, EveryCharacterAndIntegerTypeRoundTripsItsWholeRange)
{
    testing_support::forEachType(testing_support::CharacterAndIntegerTypes{}, [this](auto tag) {
        expectIntegerRoundTrips<typename decltype(tag)::type>(this->storage);
    });
}

TYPED_TEST(TypedSettings, FloatAndDoubleRoundTripBitForBit)
{
    expectFloatingRoundTrips<float>(this->storage);
    expectFloatingRoundTrips<double>(this->storage);
    expectRoundTrips(this->storage, 1.0,
                     {testing_support::fromBits<double>(std::uint64_t{0x7FF80000C0FFEE01}),
                      testing_support::fromBits<double>(std::uint64_t{0x000FFFFFFFFFFFFF})});
}

TYPED_TEST(TypedSettings, TextAndByteTypesRoundTrip)
{
    using testing_support::text;
    expectRoundTrips(this->storage, QStringLiteral("default"),
                     {QString(), QString::fromUtf8("a\0b", 3),
                      text("a\xF0\x9F\x98\x80"
                           "b"),
                      text("Gr\xC3\xBC\xC3\x9F"
                           "e, \"quoted\" ; = [x]"),
                      text("42")});
    expectRoundTrips(this->storage, QByteArray("default"),
                     {QByteArray(), QByteArray("\0\x01\xFF", 3), QByteArray("@ByteArray(x)")});
    expectRoundTrips(this->storage, testing_support::list({"default"}),
                     {QStringList(), testing_support::list({"a b.txt", "", "\xF0\x9F\x98\x80"}),
                      testing_support::list({"x"})});
}

}  // namespace
