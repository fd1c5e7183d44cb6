// Values may be secrets, and error messages end up in terminals' scrollback, CI logs and bug
// reports: a refused or unreadable value is named by its key and type and the reason, never
// shown, whether it was given on the command line, on standard input or stored in the file.

#include "tool.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using tool::Arguments;
using tool::Result;
using tool::run;
using tool::ToolTest;

// "@FILE" in the arguments stands for the test's settings file.
struct SecretCase {
    std::string name;
    QByteArray fileText;  // the file before the run; none when empty
    Arguments arguments;
    QByteArray input;  // standard input
    std::string secret;
    int exitCode;
    std::vector<std::string> named;  // what the message names instead
};

const char* const secret = "S3cr3tPass";

std::vector<SecretCase> secretCases()
{
    return {
        {"NotANumber",
         {},
         {"set", "--file", "@FILE", "pw", "--type", "int", secret},
         {},
         secret,
         2,
         {"'pw'", "(int)", "not a decimal integer"}},
        {"OutOfRange",
         {},
         {"set", "--file", "@FILE", "pin", "--type", "uchar", "31415"},
         {},
         "31415",
         2,
         {"'pin'", "(uchar)", "out of range"}},
        {"NotABool",
         {},
         {"set", "--file", "@FILE", "pw", "--type", "bool", secret},
         {},
         secret,
         2,
         {"'pw'", "(bool)"}},
        {"NotADouble",
         {},
         {"set", "--file", "@FILE", "pw", "--type", "double", secret},
         {},
         secret,
         2,
         {"'pw'", "(double)", "not a number"}},
        {"OddHex",
         {},
         {"set", "--file", "@FILE", "key", "--type", "bytes", "5ec7e7a"},
         {},
         "5ec7e7a",
         2,
         {"'key'", "(bytes)", "odd number of digits"}},
        {"NonHex",
         {},
         {"set", "--file", "@FILE", "key", "--type", "bytes", "5ec7e7zz"},
         {},
         "5ec7e7",
         2,
         {"'key'", "(bytes)", "not hex"}},
        {"BadDefault",
         {},
         {"get", "--file", "@FILE", "pw", "--type", "int", "--default", secret},
         {},
         secret,
         2,
         {"'pw'", "(int)", "--default"}},
        {"ValueThatLooksLikeAnOption",
         {},
         {"set", "--file", "@FILE", "pw", "--type", "string", std::string("--") + secret},
         {},
         secret,
         2,
         {"VALUE that starts with '-'"}},
        {"UnquotedValueOfTwoWords",
         {},
         {"set", "--file", "@FILE", "pw", "--type", "string", "my", secret},
         {},
         secret,
         2,
         {"2 values given", "string"}},
        {"EncodeNotANumber",
         {},
         {"encode", "--type", "int", secret},
         {},
         secret,
         2,
         {"(int)", "not a decimal integer"}},
        {"EncodeOutOfRange",
         {},
         {"encode", "--type", "long", "31415926535"},
         {},
         "31415926535",
         2,
         {"(long)", "out of range"}},
        {"DecodeOfAnotherWidth",
         {},
         {"decode", "--type", "int", "5ec7e7"},
         {},
         "5ec7e7",
         2,
         {"(int)", "4 bytes needed, got 3"}},
        {"DecodeNonHex",
         {},
         {"decode", "--type", "int", "5ec7e7zz"},
         {},
         "5ec7e7",
         2,
         {"(int)", "not hex"}},
        {"StandardInputNotANumber",
         {},
         {"set", "--file", "@FILE", "pw", "--type", "int", "--stdin"},
         QByteArray(secret) + "\n",
         secret,
         2,
         {"'pw'", "(int)", "not a decimal integer"}},
        {"StandardInputNotUtf8",
         {},
         {"set", "--file", "@FILE", "pw", "--type", "string", "--stdin"},
         QByteArray(secret) + "\xff",
         secret,
         2,
         {"'pw'", "(string)", "not UTF-8"}},
        {"StoredNumberOutOfRange",
         "[General]\npin=31415926535\n",
         {"get", "--file", "@FILE", "pin", "--type", "int"},
         {},
         "31415926535",
         1,
         {"'pin'", "int", "out of range"}},
        {"StoredNumberOutOfRangeForFloat",
         "[General]\npin=3.1415926535e300\n",
         {"get", "--file", "@FILE", "pin", "--type", "float"},
         {},
         "1415926535",
         1,
         {"'pin'", "float", "out of range"}},
        {"StoredTextAsNumber",
         "[General]\npw=S3cr3tPass\n",
         {"get", "--file", "@FILE", "pw", "--type", "int"},
         {},
         secret,
         1,
         {"'pw'", "text"}},
        {"StoredTextAsBytes",
         "[General]\npw=S3cr3tPass\n",
         {"get", "--file", "@FILE", "pw", "--type", "bytes"},
         {},
         secret,
         1,
         {"'pw'", "bytes"}},
    };
}

void PrintTo(const SecretCase& row, std::ostream* os)
{
    *os << row.name;
}

class SecretValueTest : public ToolTest, public ::testing::WithParamInterface<SecretCase> {};

TEST_P(SecretValueTest, ErrorNamesKeyAndTypeButNotTheValue)
{
    const SecretCase& row = GetParam();
    if (!row.fileText.isEmpty()) {
        write(file(), row.fileText);
    }
    Arguments arguments = row.arguments;
    for (std::string& argument : arguments) {
        if (argument == "@FILE") {
            argument = file();
        }
    }
    tool::Launch launch;
    launch.input = row.input;
    const Result result = run(arguments, launch);
    EXPECT_EQ(result.exitCode, row.exitCode) << result;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(tool::contains(result.err, row.secret)) << result;
    for (const std::string& part : row.named) {
        EXPECT_TRUE(tool::contains(result.err, part)) << "missing '" << part << "': " << result;
    }
}

INSTANTIATE_TEST_SUITE_P(RefusedAndUnreadableValues, SecretValueTest,
                         ::testing::ValuesIn(secretCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
