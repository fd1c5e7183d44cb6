#include "support/hex.h"

#include <SettingsWrapper/ByteArrayConverter.h>

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <stdexcept>

using testing_support::hex;
using Zelkar::App::ByteArrayConverter;
using Zelkar::App::ByteVector;

namespace {

TEST(ByteArrayCodec, ZeroBytesAreOrdinaryData)
{
    const QByteArray value("a\0b\0\0c", 6);
    const ByteVector form = ByteArrayConverter<QByteArray>()(value);
    EXPECT_EQ(hex(form), "61 00 62 00 00 63");
    const QByteArray decoded = ByteArrayConverter<QByteArray>()(form);
    EXPECT_EQ(decoded.size(), 6);
    EXPECT_EQ(decoded, value);
}

TEST(ByteArrayCodec, EmptyArrayAndEmptyVectorMapToEachOther)
{
    EXPECT_TRUE(ByteArrayConverter<QByteArray>()(QByteArray()).empty());
    EXPECT_TRUE(ByteArrayConverter<QByteArray>()(QByteArray("")).empty());
    EXPECT_TRUE(ByteArrayConverter<QByteArray>()(ByteVector()).isEmpty());
}

TEST(ByteArrayCodec, DecodeUsesTheWholeVector)
{
    ByteVector form(1024);
    for (std::size_t i = 0; i < form.size(); ++i) {
        form[i] = static_cast<unsigned char>(i * 7);
    }
    const QByteArray decoded = ByteArrayConverter<QByteArray>()(form);
    ASSERT_EQ(decoded.size(), 1024);
    EXPECT_EQ(ByteArrayConverter<QByteArray>()(decoded), form);
}

TEST(ByteArrayCodec, DecodeRefusesMoreBytesThanAQByteArrayCanHold)
{
    if constexpr (sizeof(std::size_t) <= sizeof(int)) {
        GTEST_SKIP() << "a vector here cannot outgrow a QByteArray's int size";
    } else {
        const ByteVector huge(static_cast<std::size_t>(std::numeric_limits<int>::max()) + 1);
        EXPECT_THROW(ByteArrayConverter<QByteArray>()(huge), std::length_error);
    }
}

}  // namespace
