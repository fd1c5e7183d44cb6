#include "support/hex.h"
#include "support/type_lists.h"

#include <SettingsWrapper/ByteArrayConverter.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

using Zelkar::App::ByteArrayConverter;
using Zelkar::App::ByteVector;

namespace {

template <typename Exception, typename Call>
std::string messageOf(Call&& call)
{
    try {
        call();
    } catch (const Exception& error) {
        return error.what();
    }
    ADD_FAILURE() << "no exception of the expected type";
    return {};
}

template <typename T>
class ShortVector : public ::testing::Test {
};

using ScalarTypes = testing_support::AsArgumentsOf<::testing::Types, testing_support::ScalarTypes>;
TYPED_TEST_SUITE(ShortVector, ScalarTypes);

TYPED_TEST(ShortVector, DecodeThrowsWhenShorterThanWidthAndReadsNothingPastTheEnd)
{
    const std::size_t width = ByteArrayConverter<TypeParam>()(TypeParam()).size();
    // Exactly one byte short, from a heap block of that size: AddressSanitizer catches a read
    // past its end.
    const ByteVector shortForm(width - 1, 0xAA);
    const std::string message
        = messageOf<std::invalid_argument>([&] { ByteArrayConverter<TypeParam>()(shortForm); });
    EXPECT_NE(message.find("needs " + std::to_string(width) + " bytes"), std::string::npos)
        << message;
    EXPECT_NE(message.find("got " + std::to_string(width - 1)), std::string::npos) << message;
    EXPECT_THROW(ByteArrayConverter<TypeParam>()(ByteVector()), std::invalid_argument);
}

TEST(ShortVectorMessage, NamesTheType)
{
    EXPECT_EQ(messageOf<std::invalid_argument>([] { ByteArrayConverter<long>()(ByteVector(3)); }),
              "ByteArrayConverter<long>: needs 4 bytes, got 3");
    EXPECT_EQ(messageOf<std::invalid_argument>(
                  [] { ByteArrayConverter<unsigned long long>()(ByteVector()); }),
              "ByteArrayConverter<unsigned long long>: needs 8 bytes, got 0");
}

TEST(LongRange, EveryValueFitsWhereLongHasThirtyTwoBitsAndWiderOnesAreRefusedElsewhere)
{
    if constexpr (sizeof(long) * CHAR_BIT <= 32) {
        // The stored form holds the whole range: the limits of long itself encode and decode.
        EXPECT_EQ(testing_support::hex(ByteArrayConverter<long>()(LONG_MIN)), "00 00 00 80");
        EXPECT_EQ(testing_support::hex(ByteArrayConverter<long>()(LONG_MAX)), "FF FF FF 7F");
        EXPECT_EQ(testing_support::hex(ByteArrayConverter<unsigned long>()(ULONG_MAX)),
                  "FF FF FF FF");
        EXPECT_EQ(ByteArrayConverter<long>()(ByteArrayConverter<long>()(LONG_MIN)), LONG_MIN);
        EXPECT_EQ(
            ByteArrayConverter<unsigned long>()(ByteArrayConverter<unsigned long>()(ULONG_MAX)),
            ULONG_MAX);
    } else {
        const long above = static_cast<long>(INT32_MAX) + 1;
        const long below = static_cast<long>(INT32_MIN) - 1;
        const unsigned long aboveUnsigned = static_cast<unsigned long>(UINT32_MAX) + 1;
        EXPECT_EQ(messageOf<std::out_of_range>([&] { ByteArrayConverter<long>()(above); }),
                  "ByteArrayConverter<long>: 2147483648 does not fit the 4-byte stored form");
        EXPECT_THROW(ByteArrayConverter<long>()(below), std::out_of_range);
        EXPECT_THROW(ByteArrayConverter<long>()(LONG_MAX), std::out_of_range);
        EXPECT_THROW(ByteArrayConverter<unsigned long>()(aboveUnsigned), std::out_of_range);
        EXPECT_THROW(ByteArrayConverter<unsigned long>()(ULONG_MAX), std::out_of_range);
        // The limits themselves still fit.
        EXPECT_EQ(testing_support::hex(ByteArrayConverter<long>()(INT32_MIN)), "00 00 00 80");
        EXPECT_EQ(testing_support::hex(ByteArrayConverter<unsigned long>()(UINT32_MAX)),
                  "FF FF FF FF");
    }
}

}  // namespace
