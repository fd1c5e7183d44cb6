// Bad input: exit status 2, a message on standard error naming what was wrong, nothing on
// standard output, and the settings file exactly as it was.

#include "tool.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using tool::Arguments;
using tool::Result;
using tool::run;
using tool::ToolTest;

// "@FILE" in the arguments stands for the test's settings file.
struct UsageCase {
    std::string name;
    Arguments arguments;
    std::string message;
};

std::string justAboveLong()
{
    return std::to_string(static_cast<unsigned long long>(std::numeric_limits<long>::max()) + 1);
}

std::vector<UsageCase> usageCases()
{
    return {
        {"NoCommand", {}, "no command given"},
        {"UnknownCommand", {"frobnicate"}, "unknown command 'frobnicate'"},
        {"UnknownOption",
         {"get", "--file", "@FILE", "k", "--type", "int", "--bogus"},
         "Unknown option 'bogus'"},
        {"OptionWithoutValue",
         {"get", "--file", "@FILE", "k", "--type"},
         "Missing value after '--type'"},
        {"UnknownType",
         {"set", "--file", "@FILE", "k", "--type", "integer", "5"},
         "unknown type 'integer'"},
        {"MissingType", {"set", "--file", "@FILE", "k", "5"}, "missing --type"},
        {"TypeTwice",
         {"set", "--file", "@FILE", "k", "-t", "int", "-t", "uint", "5"},
         "--type given more than once"},
        {"TypeOnUnset",
         {"unset", "--file", "@FILE", "k", "--type", "int"},
         "--type does not apply to unset"},
        {"MissingKey", {"get", "--file", "@FILE", "--type", "int"}, "missing KEY"},
        {"EmptyKey", {"set", "--file", "@FILE", "", "--type", "int", "1"}, "empty KEY"},
        {"MissingValue", {"set", "--file", "@FILE", "k", "--type", "int"}, "missing VALUE"},
        {"SurplusValue",
         {"set", "--file", "@FILE", "k", "--type", "int", "1", "2"},
         "unexpected argument '2'"},
        {"SurplusArgumentToKeys",
         {"keys", "--file", "@FILE", "extra"},
         "unexpected argument 'extra'"},
        {"NoSettingsGiven", {"get", "k", "--type", "int"}, "no settings: give --file PATH"},
        {"ApplicationWithoutOrganization",
         {"get", "k", "--type", "int", "-a", "App"},
         "no settings: give --file PATH"},
        {"FileAndOrganization",
         {"get", "--file", "@FILE", "-o", "Org", "-a", "App", "k", "--type", "int"},
         "give either --file or --organization"},
        {"FileOnEncode",
         {"encode", "--file", "@FILE", "--type", "int", "1"},
         "--file, --organization and --application do not apply to encode"},
        {"DefaultOnSet",
         {"set", "--file", "@FILE", "k", "--type", "int", "--default", "1", "5"},
         "--default does not apply to set"},
        {"DefaultTwice",
         {"get", "--file", "@FILE", "k", "--type", "int", "-d", "1", "-d", "2"},
         "--default given more than once (only strings take one per item)"},
        {"JsonForInt",
         {"get", "--file", "@FILE", "k", "--type", "int", "--json"},
         "--json applies to get --type strings only"},
        {"NegativeWithoutDashDash",
         {"set", "--file", "@FILE", "k", "--type", "int", "-5"},
         "Unknown option '5'. (negative numbers go after \"--\""},
        {"NotAnInt", {"set", "--file", "@FILE", "k", "--type", "int", "abc"}, "not an int: 'abc'"},
        {"NotAUInt", {"set", "--file", "@FILE", "k", "--type", "uint", "+1"}, "not a uint: '+1'"},
        {"IntWithSpace",
         {"set", "--file", "@FILE", "k", "--type", "int", " 1"},
         "not an int: ' 1'"},
        {"IntInHex",
         {"set", "--file", "@FILE", "k", "--type", "int", "0x10"},
         "not an int: '0x10'"},
        {"NotABool",
         {"set", "--file", "@FILE", "k", "--type", "bool", "yes"},
         "not a bool (true, false, 1 or 0): 'yes'"},
        {"NotADouble",
         {"set", "--file", "@FILE", "k", "--type", "double", "1.5x"},
         "not a double: '1.5x'"},
        {"NotAFloat", {"set", "--file", "@FILE", "k", "--type", "float", ""}, "not a float: ''"},
        {"BadDefault",
         {"get", "--file", "@FILE", "k", "--type", "int", "--default", "x"},
         "not an int: 'x'"},
        {"IntAboveRange",
         {"set", "--file", "@FILE", "k", "--type", "int", "2147483648"},
         "out of range for int (-2147483648 to 2147483647): '2147483648'"},
        {"SCharBelowRange",
         {"set", "--file", "@FILE", "k", "--type", "schar", "--", "-129"},
         "out of range for schar (-128 to 127): '-129'"},
        {"CharAboveRange",
         {"set", "--file", "@FILE", "k", "--type", "char", "1000"},
         "out of range for char"},
        {"UCharAboveRange",
         {"set", "--file", "@FILE", "k", "--type", "uchar", "256"},
         "out of range for uchar (0 to 255): '256'"},
        {"UShortAboveRange",
         {"set", "--file", "@FILE", "k", "--type", "ushort", "65536"},
         "out of range for ushort (0 to 65535): '65536'"},
        {"UIntNegative",
         {"set", "--file", "@FILE", "k", "--type", "uint", "--", "-1"},
         "out of range for uint (0 to 4294967295): '-1'"},
        {"LongAboveHostRange",
         {"set", "--file", "@FILE", "k", "--type", "long", justAboveLong()},
         "out of range for long"},
        {"ULongLongAboveRange",
         {"set", "--file", "@FILE", "k", "--type", "ulonglong", "18446744073709551616"},
         "out of range for ulonglong (0 to 18446744073709551615): '18446744073709551616'"},
        {"LongLongBelowRange",
         {"set", "--file", "@FILE", "k", "--type", "longlong", "--", "-9223372036854775809"},
         "out of range for longlong"},
        {"FloatAboveRange",
         {"set", "--file", "@FILE", "k", "--type", "float", "1e39"},
         "out of range for float: '1e39'"},
        {"DoubleAboveRange",
         {"set", "--file", "@FILE", "k", "--type", "double", "1e999"},
         "out of range for double: '1e999'"},
        {"OddHex",
         {"set", "--file", "@FILE", "k", "--type", "bytes", "abc"},
         "not hex: odd number of digits in 'abc'"},
        {"NonHex", {"set", "--file", "@FILE", "k", "--type", "bytes", "00zz"}, "not hex: '00zz'"},
        {"EncodeString", {"encode", "--type", "string", "x"}, "encode does not take type 'string'"},
        {"DecodeStrings",
         {"decode", "--type", "strings", "00"},
         "decode does not take type 'strings'"},
        {"EncodeLongBeyondFourBytes",
         {"encode", "--type", "long", "2147483648"},
         "out of range for long (-2147483648 to 2147483647): '2147483648'"},
        {"EncodeULongBeyondFourBytes",
         {"encode", "--type", "ulong", "4294967296"},
         "out of range for ulong (0 to 4294967295): '4294967296'"},
        {"EncodeBadValue", {"encode", "--type", "short", "x"}, "not a short: 'x'"},
        {"DecodeTooShort", {"decode", "--type", "int", "0102"}, "int takes 4 bytes, got 2: '0102'"},
        {"DecodeTooLong", {"decode", "--type", "char", "0102"}, "char takes 1 byte, got 2"},
        {"DecodeOddHex", {"decode", "--type", "bytes", "0"}, "not hex: odd number of digits"},
        {"DecodeNonHex", {"decode", "--type", "short", "0g00"}, "not hex: '0g00'"},
        {"DecodeMissingHex", {"decode", "--type", "short"}, "missing HEX"},
    };
}

void PrintTo(const UsageCase& row, std::ostream* os)
{
    *os << row.name;
}

class UsageErrorTest : public ToolTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrorTest, ExitsTwoWithMessageAndLeavesTheFileAlone)
{
    ASSERT_EQ(set("k", "int", {"1"}).exitCode, 0);
    ASSERT_EQ(set("list", "strings", {"a", "b"}).exitCode, 0);
    const QByteArray before = contents(file());

    Arguments arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument == "@FILE") {
            argument = file();
        }
    }
    const Result result = run(arguments);
    EXPECT_EQ(result.exitCode, 2) << result;
    EXPECT_TRUE(tool::contains(result.err, "settingsctl: " + GetParam().message)) << result;
    EXPECT_TRUE(tool::contains(result.err, "Try 'settingsctl --help'.")) << result;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(contents(file()), before);
}

INSTANTIATE_TEST_SUITE_P(BadInput, UsageErrorTest, ::testing::ValuesIn(usageCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ToolTest, FailedSetCreatesNoFile)
{
    EXPECT_EQ(set("k", "int", {"abc"}).exitCode, 2);
    EXPECT_FALSE(exists(file()));
}

}  // namespace
