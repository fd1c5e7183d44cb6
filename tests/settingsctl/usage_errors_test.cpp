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
        {"KeyInAGroupNamedGeneral",
         {"set", "--file", "@FILE", "general/volume", "--type", "int", "1"},
         "QSettingsStorage: the key 'general/volume' does not read back"},
        {"KeyInAGroupNamedGENERAL",
         {"set", "--file", "@FILE", "GENERAL/recent", "--type", "strings", "a"},
         "QSettingsStorage: the key 'GENERAL/recent' does not read back"},
        {"MissingValue", {"set", "--file", "@FILE", "k", "--type", "int"}, "missing VALUE"},
        {"SurplusValue",
         {"set", "--file", "@FILE", "k", "--type", "int", "1", "2"},
         "2 values given, set --type int takes 1"},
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
         "--json applies to get --type strings and declared only"},
        {"NegativeWithoutDashDash",
         {"set", "--file", "@FILE", "k", "--type", "int", "-5"},
         "an unknown option, or a VALUE that starts with '-' (values that start with '-' go "
         "after \"--\""},
        {"NotAnInt",
         {"set", "--file", "@FILE", "k", "--type", "int", "abc"},
         "the value for 'k' (int): not a decimal integer"},
        {"NotAUInt",
         {"set", "--file", "@FILE", "k", "--type", "uint", "+1"},
         "the value for 'k' (uint): not a decimal integer"},
        {"IntWithSpace",
         {"set", "--file", "@FILE", "k", "--type", "int", " 1"},
         "the value for 'k' (int): not a decimal integer"},
        {"IntInHex",
         {"set", "--file", "@FILE", "k", "--type", "int", "0x10"},
         "the value for 'k' (int): not a decimal integer"},
        {"NotABool",
         {"set", "--file", "@FILE", "k", "--type", "bool", "yes"},
         "the value for 'k' (bool): not true, false, 1 or 0"},
        {"NotADouble",
         {"set", "--file", "@FILE", "k", "--type", "double", "1.5x"},
         "the value for 'k' (double): not a number"},
        {"NotAFloat",
         {"set", "--file", "@FILE", "k", "--type", "float", ""},
         "the value for 'k' (float): not a number"},
        {"BadDefault",
         {"get", "--file", "@FILE", "k", "--type", "int", "--default", "x"},
         "--default for 'k' (int): not a decimal integer"},
        {"IntAboveRange",
         {"set", "--file", "@FILE", "k", "--type", "int", "2147483648"},
         "the value for 'k' (int): out of range (-2147483648 to 2147483647)"},
        {"SCharBelowRange",
         {"set", "--file", "@FILE", "k", "--type", "schar", "--", "-129"},
         "the value for 'k' (schar): out of range (-128 to 127)"},
        {"CharAboveRange",
         {"set", "--file", "@FILE", "k", "--type", "char", "1000"},
         "the value for 'k' (char): out of range"},
        {"UCharAboveRange",
         {"set", "--file", "@FILE", "k", "--type", "uchar", "256"},
         "the value for 'k' (uchar): out of range (0 to 255)"},
        {"UShortAboveRange",
         {"set", "--file", "@FILE", "k", "--type", "ushort", "65536"},
         "the value for 'k' (ushort): out of range (0 to 65535)"},
        {"UIntNegative",
         {"set", "--file", "@FILE", "k", "--type", "uint", "--", "-1"},
         "the value for 'k' (uint): out of range (0 to 4294967295)"},
        {"LongAboveHostRange",
         {"set", "--file", "@FILE", "k", "--type", "long", justAboveLong()},
         "the value for 'k' (long): out of range"},
        {"ULongLongAboveRange",
         {"set", "--file", "@FILE", "k", "--type", "ulonglong", "18446744073709551616"},
         "the value for 'k' (ulonglong): out of range (0 to 18446744073709551615)"},
        {"LongLongBelowRange",
         {"set", "--file", "@FILE", "k", "--type", "longlong", "--", "-9223372036854775809"},
         "the value for 'k' (longlong): out of range"},
        {"FloatAboveRange",
         {"set", "--file", "@FILE", "k", "--type", "float", "1e39"},
         "the value for 'k' (float): out of range"},
        {"DoubleAboveRange",
         {"set", "--file", "@FILE", "k", "--type", "double", "1e999"},
         "the value for 'k' (double): out of range"},
        {"OddHex",
         {"set", "--file", "@FILE", "k", "--type", "bytes", "abc"},
         "the value for 'k' (bytes): not hex: odd number of digits"},
        {"NonHex",
         {"set", "--file", "@FILE", "k", "--type", "bytes", "00zz"},
         "the value for 'k' (bytes): not hex: a character that is not a hex digit"},
        {"EncodeString", {"encode", "--type", "string", "x"}, "encode does not take type 'string'"},
        {"DecodeStrings",
         {"decode", "--type", "strings", "00"},
         "decode does not take type 'strings'"},
        {"EncodeLongBeyondFourBytes",
         {"encode", "--type", "long", "2147483648"},
         "the value (long): out of range (-2147483648 to 2147483647)"},
        {"EncodeULongBeyondFourBytes",
         {"encode", "--type", "ulong", "4294967296"},
         "the value (ulong): out of range (0 to 4294967295)"},
        {"EncodeBadValue",
         {"encode", "--type", "short", "x"},
         "the value (short): not a decimal integer"},
        {"DecodeTooShort", {"decode", "--type", "int", "0102"}, "HEX (int): 4 bytes needed, got 2"},
        {"DecodeTooLong", {"decode", "--type", "char", "0102"}, "HEX (char): 1 byte needed, got 2"},
        {"DecodeOddHex",
         {"decode", "--type", "bytes", "0"},
         "HEX (bytes): not hex: odd number of digits"},
        {"DecodeNonHex",
         {"decode", "--type", "short", "0g00"},
         "HEX (short): not hex: a character that is not a hex digit"},
        {"DecodeMissingHex", {"decode", "--type", "short"}, "missing HEX"},
        {"StdinOnGet",
         {"get", "--file", "@FILE", "k", "--type", "int", "--stdin"},
         "--stdin applies to set only"},
        {"StdinAndValue",
         {"set", "--file", "@FILE", "k", "--type", "int", "--stdin", "1"},
         "give the value either as an argument or with --stdin, not both"},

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
    EXPECT_EQ(set("general/k", "int", {"1"}).exitCode, 2);
    EXPECT_FALSE(exists(file()));
}

}  // namespace
