#include "support/bits.h"
#include "support/type_lists.h"

#include <SettingsWrapper/ByteArrayConverter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

using testing_support::bitsOf;
using testing_support::fromBits;
using Zelkar::App::ByteArrayConverter;
using Zelkar::App::ByteVector;

namespace {

// The range that the stored form holds: long and unsigned long keep 32 bits on every host.
template <typename T>
std::vector<T> boundaryValues()
{
    if constexpr (std::is_same_v<T, bool>) {
        return {false, true};
    } else {
        using Stored = std::conditional_t<
            std::is_same_v<T, long>, std::int32_t,
            std::conditional_t<std::is_same_v<T, unsigned long>, std::uint32_t, T>>;
        const T low = static_cast<T>(std::numeric_limits<Stored>::min());
        const T high = static_cast<T>(std::numeric_limits<Stored>::max());
        std::vector<T> values{low, static_cast<T>(low + 1), 0, 1, static_cast<T>(high - 1), high};
        if constexpr (std::is_signed_v<T>) {
            values.push_back(static_cast<T>(-1));
        }
        return values;
    }
}

template <typename T>
class IntegerRoundTrip : public ::testing::Test {
};

using IntegerTypes
    = testing_support::AsArgumentsOf<::testing::Types, testing_support::IntegerTypes>;
TYPED_TEST_SUITE(IntegerRoundTrip, IntegerTypes);

TYPED_TEST(IntegerRoundTrip, DecodingTheEncodedFormGivesTheValueBack)
{
    ByteArrayConverter<TypeParam> converter;
    for (const TypeParam value : boundaryValues<TypeParam>()) {
        SCOPED_TRACE(::testing::PrintToString(value));
        EXPECT_EQ(converter(converter(value)), value);
    }
}

// long and unsigned long across the whole range of their 4-byte form, in steps of a prime so
// that each byte takes many values; where long has 32 bits this is long's own full range.
TEST(LongRoundTrip, TheWholeFourByteRangeComesBack)
{
    constexpr std::int64_t step = 65521;
    ByteArrayConverter<long> signedConverter;
    ByteArrayConverter<unsigned long> unsignedConverter;
    std::vector<std::int64_t> values;
    for (std::int64_t v = std::numeric_limits<std::int32_t>::min();
         v < std::numeric_limits<std::int32_t>::max(); v += step) {
        values.push_back(v);
    }
    values.push_back(std::numeric_limits<std::int32_t>::max());

    std::vector<std::int64_t> signedMismatches;
    std::vector<std::int64_t> unsignedMismatches;
    for (const std::int64_t v : values) {
        const auto value = static_cast<long>(v);
        if (signedConverter(signedConverter(value)) != value) {
            signedMismatches.push_back(v);
        }
        const auto unsignedValue = static_cast<unsigned long>(static_cast<std::uint32_t>(v));
        if (unsignedConverter(unsignedConverter(unsignedValue)) != unsignedValue) {
            unsignedMismatches.push_back(v);
        }
    }
    EXPECT_TRUE(signedMismatches.empty()) << ::testing::PrintToString(signedMismatches);
    EXPECT_TRUE(unsignedMismatches.empty()) << ::testing::PrintToString(unsignedMismatches);
}

TEST(FloatRoundTrip, EveryBitPatternComesBack)
{
    const std::vector<std::uint32_t> patterns{0x00000000, 0x80000000, 0x3F800000, 0xC0200000,
                                              0x7F7FFFFF, 0x00800000, 0x00000001, 0x807FFFFF,
                                              0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00001,
                                              0x7FC12345, 0x7F800001, 0x7FA00000, 0xFFBFFFFF};
    ByteArrayConverter<float> converter;
    for (const std::uint32_t pattern : patterns) {
        SCOPED_TRACE(::testing::Message() << std::hex << pattern);
        const ByteVector form = converter(fromBits<float>(pattern));
        EXPECT_EQ(bitsOf(converter(form)), testing_support::bitsAfterReturn<float>(pattern));
    }
}

TEST(DoubleRoundTrip, EveryBitPatternComesBack)
{
    const std::vector<std::uint64_t> patterns{
        0x0000000000000000, 0x8000000000000000, 0x3FF0000000000000, 0x7FEFFFFFFFFFFFFF,
        0x0000000000000001, 0x800FFFFFFFFFFFFF, 0x7FF0000000000000, 0xFFF0000000000000,
        0x7FF8000000000000, 0xFFF8000000000001, 0x7FF80000DEADBEEF, 0x7FF0000000000001,
        0x7FF4000000000000, 0xFFF7FFFFFFFFFFFF};
    ByteArrayConverter<double> converter;
    for (const std::uint64_t pattern : patterns) {
        SCOPED_TRACE(::testing::Message() << std::hex << pattern);
        const ByteVector form = converter(fromBits<double>(pattern));
        EXPECT_EQ(bitsOf(converter(form)), testing_support::bitsAfterReturn<double>(pattern));
    }
}

TEST(Converter, IsAStatelessValueThatStandardAlgorithmsCanCopy)
{
    static_assert(std::is_trivially_copy_constructible_v<ByteArrayConverter<int>>);
    static_assert(std::is_trivially_move_constructible_v<ByteArrayConverter<QByteArray>>);
    static_assert(std::is_trivially_destructible_v<ByteArrayConverter<double>>);

    const std::vector<short> values{1, -2, 0x1234};
    std::vector<ByteVector> forms;
    std::transform(values.begin(), values.end(), std::back_inserter(forms),
                   ByteArrayConverter<short>());
    std::vector<short> decoded;
    std::transform(forms.begin(), forms.end(), std::back_inserter(decoded),
                   ByteArrayConverter<short>());
    EXPECT_EQ(decoded, values);

    ByteArrayConverter<short> first;
    ByteArrayConverter<short> second;
    EXPECT_EQ(&(first = second), &first);
    EXPECT_EQ(&(first = ByteArrayConverter<short>()), &first);
}

}  // namespace
