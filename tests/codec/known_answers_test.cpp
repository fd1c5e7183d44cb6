// The byte forms against bytes worked out by hand (and cross-checked with Python's struct
// module, '<' formats): these must come out the same on every host.

#include "support/bits.h"
#include "support/hex.h"

#include <SettingsWrapper/ByteArrayConverter.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using testing_support::bytes;
using testing_support::fromBits;
using testing_support::hex;
using testing_support::sameValue;
using Zelkar::App::ByteArrayConverter;
using Zelkar::App::ByteVector;

namespace {

struct KnownAnswer {
    std::string name;
    std::function<ByteVector()> encode;
    std::string form;
    std::function<bool(const ByteVector&)> decodesToValue;
};

template <typename T>
KnownAnswer row(std::string name, T value, std::string form)
{
    return {std::move(name), [value] { return ByteArrayConverter<T>()(value); }, std::move(form),
            [value](const ByteVector& stored) {
                return sameValue(ByteArrayConverter<T>()(stored), value);
            }};
}

std::vector<KnownAnswer> knownAnswers()
{
    return {
        row<signed char>("schar -128", -128, "80"),
        row<signed char>("schar 127", 127, "7F"),
        row<char>("char 'A'", 'A', "41"),
        row<unsigned char>("uchar 128", 128, "80"),
        row<short>("short -2", -2, "FE FF"),
        row<short>("short 0x1234", 0x1234, "34 12"),
        row<unsigned short>("ushort 0xcafe", 0xcafe, "FE CA"),
        row<int>("int 0x12345678", 0x12345678, "78 56 34 12"),
        row<int>("int -1", -1, "FF FF FF FF"),
        row<int>("int min", std::numeric_limits<std::int32_t>::min(), "00 00 00 80"),
        row<unsigned int>("uint 0x00c0ffee", 0x00c0ffeeU, "EE FF C0 00"),
        row<long>("long -1 takes four bytes", -1L, "FF FF FF FF"),
        row<long>("long 0x12345678", 0x12345678L, "78 56 34 12"),
        row<long>("long min", -2147483647L - 1, "00 00 00 80"),
        row<unsigned long>("ulong max of four bytes", 0xffffffffUL, "FF FF FF FF"),
        row<long long>("longlong -2", -2LL, "FE FF FF FF FF FF FF FF"),
        row<long long>("longlong 0x0102030405060708", 0x0102030405060708LL,
                       "08 07 06 05 04 03 02 01"),
        row<unsigned long long>("ulonglong 0x0102030405060708", 0x0102030405060708ULL,
                                "08 07 06 05 04 03 02 01"),
        row<unsigned long long>("ulonglong max", std::numeric_limits<unsigned long long>::max(),
                                "FF FF FF FF FF FF FF FF"),
        row<float>("float 1.0", 1.0F, "00 00 80 3F"),
        row<float>("float -2.5", -2.5F, "00 00 20 C0"),
        row<float>("float -0.0", -0.0F, "00 00 00 80"),
        row<float>("float inf", std::numeric_limits<float>::infinity(), "00 00 80 7F"),
        row<float>("float quiet NaN with payload", fromBits<float>(std::uint32_t{0x7FC00123}),
                   "23 01 C0 7F"),
        row<double>("double 1.0", 1.0, "00 00 00 00 00 00 F0 3F"),
        row<double>("double -0.0", -0.0, "00 00 00 00 00 00 00 80"),
        row<double>("double pi", 3.141592653589793, "18 2D 44 54 FB 21 09 40"),
        row<bool>("bool true", true, "01"),
        row<bool>("bool false", false, "00"),
    };
}

TEST(KnownAnswers, EncodeGivesTheFixedFormAndDecodeGivesTheValueBack)
{
    for (const KnownAnswer& answer : knownAnswers()) {
        SCOPED_TRACE(answer.name);
        EXPECT_EQ(hex(answer.encode()), answer.form);
        EXPECT_TRUE(answer.decodesToValue(bytes(answer.form)));
    }
}

TEST(KnownAnswers, DecodeTakesEachByteUnsignedAndTheSignFromTheLastByte)
{
    EXPECT_EQ(ByteArrayConverter<signed char>()(bytes("80")), -128);
    EXPECT_EQ(ByteArrayConverter<unsigned char>()(bytes("80")), 128);
    EXPECT_EQ(ByteArrayConverter<short>()(bytes("FE FF")), -2);
    EXPECT_EQ(ByteArrayConverter<unsigned short>()(bytes("FE FF")), 0xFFFE);
    EXPECT_EQ(ByteArrayConverter<int>()(bytes("80 80 80 00")), 0x00808080);
    EXPECT_EQ(ByteArrayConverter<long>()(bytes("FE FF FF FF")), -2L);
    EXPECT_EQ(ByteArrayConverter<unsigned long>()(bytes("FE FF FF FF")), 0xFFFFFFFEUL);
    EXPECT_EQ(ByteArrayConverter<long long>()(bytes("00 00 00 00 00 00 00 80")),
              std::numeric_limits<long long>::min());
}

TEST(KnownAnswers, BoolDecodesAnyNonZeroByteAsTrue)
{
    EXPECT_TRUE(ByteArrayConverter<bool>()(bytes("01")));
    EXPECT_TRUE(ByteArrayConverter<bool>()(bytes("02")));
    EXPECT_TRUE(ByteArrayConverter<bool>()(bytes("80")));
    EXPECT_FALSE(ByteArrayConverter<bool>()(bytes("00")));
}

TEST(KnownAnswers, BytesPastTheWidthAreIgnored)
{
    EXPECT_EQ(ByteArrayConverter<int>()(bytes("01 00 00 00 FF")), 1);
    EXPECT_EQ(ByteArrayConverter<bool>()(bytes("00 01")), false);
    EXPECT_EQ(ByteArrayConverter<long>()(bytes("01 00 00 00 FF FF FF FF")), 1L);
}

TEST(KnownAnswers, TheFormCarriesNoType)
{
    const ByteVector form = ByteArrayConverter<int>()(0x12345678);
    EXPECT_EQ(ByteArrayConverter<short>()(form), 0x5678);
    EXPECT_EQ(testing_support::bitsOf(ByteArrayConverter<float>()(form)), 0x12345678U);
}

}  // namespace
