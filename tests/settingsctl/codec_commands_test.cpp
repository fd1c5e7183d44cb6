// encode and decode: the byte forms of ByteArrayConverter, in hex.

#include "tool.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using tool::Result;

struct ByteForm {
    std::string type;
    std::string value;  // as decode prints it
    std::string hex;    // as encode prints it
};

std::vector<ByteForm> byteForms()
{
    return {
        {"bool", "true", "01"},
        {"bool", "false", "00"},
        {"char", "65", "41"},
        {"schar", "-128", "80"},
        {"uchar", "255", "ff"},
        {"short", "-2", "feff"},
        {"ushort", "51966", "feca"},
        {"int", "305419896", "78563412"},
        {"uint", "12648430", "eeffc000"},
        {"long", "-1", "ffffffff"},
        {"long", "-2147483648", "00000080"},
        {"ulong", "4294967295", "ffffffff"},
        {"longlong", "578437695752307201", "0102030405060708"},
        {"ulonglong", "18446744073709551615", "ffffffffffffffff"},
        {"float", "1", "0000803f"},
        {"float", "-0", "00000080"},
        {"float", "inf", "0000807f"},
        {"double", "-0", "0000000000000080"},
        {"double", "0.1", "9a9999999999b93f"},
        {"double", "-inf", "000000000000f0ff"},
        {"bytes", "00ff00", "00ff00"},
        {"bytes", "", ""},
    };
}

void PrintTo(const ByteForm& row, std::ostream* os)
{
    *os << row.type << " " << row.value;
}

class ByteFormTest : public ::testing::TestWithParam<ByteForm> {};

TEST_P(ByteFormTest, EncodePrintsTheByteFormInHex)
{
    EXPECT_EQ(tool::run({"encode", "--type", GetParam().type, "--", GetParam().value}),
              (Result{0, GetParam().hex + "\n", ""}));
}

TEST_P(ByteFormTest, DecodePrintsTheValue)
{
    EXPECT_EQ(tool::run({"decode", "--type", GetParam().type, GetParam().hex}),
              (Result{0, GetParam().value + "\n", ""}));
}

INSTANTIATE_TEST_SUITE_P(EveryCodecType, ByteFormTest, ::testing::ValuesIn(byteForms()),
                         [](const auto& info) {
                             return info.param.type + std::to_string(info.index);
                         });

TEST(DecodeTest, TakesUpperCaseAndAnyNonZeroByteAsTrue)
{
    EXPECT_EQ(tool::run({"decode", "--type", "ushort", "FECA"}).out, "51966\n");
    EXPECT_EQ(tool::run({"decode", "--type", "bool", "02"}).out, "true\n");
}

TEST(DecodeTest, NanPayloadShowsAsNan)
{
    EXPECT_EQ(tool::run({"decode", "--type", "double", "010000000000f8ff"}).out, "nan\n");
}

}  // namespace
