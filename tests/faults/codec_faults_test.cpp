#include "fault_run.h"

#include "support/type_lists.h"

#include <SettingsWrapper/ByteArrayConverter.h>

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeinfo>

// Every codec direction with each of its allocations failing in turn: what escapes is
// std::bad_alloc and nothing else, nothing is left behind (the run under valgrind checks
// that), and the next call gives the full result.

namespace {

using faults::exerciseFailurePoints;
using faults::Steps;
using Zelkar::App::ByteArrayConverter;
using Zelkar::App::ByteVector;

// The name of the running typed test's type, as GoogleTest prints it.
template <typename T>
std::string nameOf()
{
    const char* type = ::testing::UnitTest::GetInstance()->current_test_info()->type_param();
    return std::string("ByteArrayConverter<") + (type != nullptr ? type : "?") + ">";
}

template <typename T>
T sample()
{
    if constexpr (std::is_same_v<T, bool>) {
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(-2.5);
    } else if constexpr (std::is_same_v<T, long>) {
        return 0x7FFFFFFE;  // the largest that the 4-byte form holds, less one
    } else if constexpr (std::is_same_v<T, unsigned long>) {
        return 0xFFFFFFFEUL;
    } else {
        return static_cast<T>(std::numeric_limits<T>::max() - 1);
    }
}

template <typename T>
class ScalarCodecFaults : public ::testing::Test {
};

using ScalarTypes = testing_support::AsArgumentsOf<::testing::Types, testing_support::ScalarTypes>;
TYPED_TEST_SUITE(ScalarCodecFaults, ScalarTypes);

TYPED_TEST(ScalarCodecFaults, EncodeFailsOnlyWithBadAllocAndThenSucceeds)
{
    const auto value = sample<TypeParam>();
    const ByteVector expected = ByteArrayConverter<TypeParam>()(value);
    ByteVector result;
    const auto points = exerciseFailurePoints(
        nameOf<TypeParam>() + " encode",
        Steps{[&] { result.clear(); }, [&] { result = ByteArrayConverter<TypeParam>()(value); },
              [&] { EXPECT_TRUE(result.empty()); }, [&] { EXPECT_EQ(result, expected); }});
    EXPECT_GE(points.once, 1U);
}

// Decoding a scalar allocates nothing, so it has no failure point at all.
TYPED_TEST(ScalarCodecFaults, DecodeAllocatesNothing)
{
    const ByteVector bytes = ByteArrayConverter<TypeParam>()(sample<TypeParam>());
    TypeParam result{};
    const auto points
        = exerciseFailurePoints(nameOf<TypeParam>() + " decode",
                                Steps{[&] { result = TypeParam{}; },
                                      [&] { result = ByteArrayConverter<TypeParam>()(bytes); },
                                      [] {}, [&] { EXPECT_EQ(result, sample<TypeParam>()); }});
    EXPECT_EQ(points.once, 0U);
    EXPECT_EQ(points.fromThenOn, 0U);
}

// The error for too few bytes builds its message on the heap: short of memory, the caller
// gets std::bad_alloc instead, and the real error as soon as memory is back.
TYPED_TEST(ScalarCodecFaults, DecodeOfTooFewBytesFailsWithBadAllocOrItsOwnError)
{
    const ByteVector tooShort = ByteArrayConverter<TypeParam>()(sample<TypeParam>());
    const ByteVector bytes(tooShort.begin(), tooShort.end() - 1);
    bool refused = false;
    exerciseFailurePoints(nameOf<TypeParam>() + " decode, too few bytes",
                          Steps{[&] { refused = false; },
                                [&] {
                                    try {
                                        ByteArrayConverter<TypeParam>()(bytes);
                                    } catch (const std::invalid_argument&) {
                                        refused = true;
                                    }
                                },
                                [&] { EXPECT_FALSE(refused); }, [&] { EXPECT_TRUE(refused); }});
}

TEST(LongCodecFaults, EncodeOutsideTheStoredRangeFailsWithBadAllocOrItsOwnError)
{
    if constexpr (sizeof(long) * CHAR_BIT <= 32) {
        GTEST_SKIP() << "every long fits the 4-byte form on this host";
    } else {
        bool refused = false;
        exerciseFailurePoints("ByteArrayConverter<long> encode, outside 32 bits",
                              Steps{[&] { refused = false; },
                                    [&] {
                                        try {
                                            ByteArrayConverter<long>()(
                                                std::numeric_limits<long>::max());
                                        } catch (const std::out_of_range&) {
                                            refused = true;
                                        }
                                    },
                                    [&] { EXPECT_FALSE(refused); }, [&] { EXPECT_TRUE(refused); }});
    }
}

QByteArray mixedBytes()
{
    QByteArray bytes(300, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    return bytes;
}

TEST(ByteArrayCodecFaults, EncodeFailsOnlyWithBadAllocAndThenSucceeds)
{
    const QByteArray value = mixedBytes();
    const ByteVector expected(value.begin(), value.end());
    ByteVector result;
    const auto points = exerciseFailurePoints(
        "ByteArrayConverter<QByteArray> encode",
        Steps{[&] { result.clear(); }, [&] { result = ByteArrayConverter<QByteArray>()(value); },
              [&] { EXPECT_TRUE(result.empty()); }, [&] { EXPECT_EQ(result, expected); }});
    EXPECT_GE(points.once, 1U);
}

TEST(ByteArrayCodecFaults, DecodeFailsOnlyWithBadAllocAndThenSucceeds)
{
    const QByteArray expected = mixedBytes();
    const ByteVector bytes(expected.begin(), expected.end());
    QByteArray result;
    const auto points = exerciseFailurePoints(
        "ByteArrayConverter<QByteArray> decode",
        Steps{[&] { result.clear(); }, [&] { result = ByteArrayConverter<QByteArray>()(bytes); },
              [&] { EXPECT_TRUE(result.isEmpty()); }, [&] { EXPECT_EQ(result, expected); }});
    EXPECT_GE(points.once, 1U);
}

}  // namespace
