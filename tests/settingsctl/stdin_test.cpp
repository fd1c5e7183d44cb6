// set --stdin: the value comes from standard input instead of the command line, where every
// user of the machine could read it in the process list.

#include "tool.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using tool::Arguments;
using tool::Result;
using tool::run;
using tool::ToolTest;

struct InputCase {
    std::string name;
    std::string type;
    QByteArray input;
    Arguments getOptions;
    std::string printed;  // what get prints to a pipe afterwards, before its final newline
};

std::vector<InputCase> inputCases()
{
    return {
        {"TextWithTheLineEndOfEcho", "string", "secret\n", {}, "secret"},
        {"TextWithoutLineEnd", "string", "secret", {}, "secret"},
        {"TextWithAWindowsLineEnd", "string", "secret\r\n", {}, "secret"},
        {"OnlyOneLineEndIsTaken", "string", "line\n\n", {}, "line\n"},
        {"SpacesAreKept", "string", "  pass word \n", {}, "  pass word "},
        {"NonAsciiText", "string", "Grüße 😀\n", {}, "Grüße 😀"},
        {"EmptyText", "string", "", {}, ""},
        {"NegativeNumberNeedsNoDashDash", "int", "-42\n", {}, "-42"},
        {"Double", "double", "0.1\n", {}, "0.1"},
        {"Bool", "bool", "true", {}, "true"},
        {"BytesAsTheyAreLineEndIncluded", "bytes", QByteArray("\x00\xff\n", 3), {}, "00ff0a"},
        {"BytesThatAreNotUtf8", "bytes", "\xc3\x28\x80", {}, "c32880"},
        {"NoBytes", "bytes", "", {}, ""},
        {"OneItemPerLine", "strings", "a b\n\nc\n", {"--json"}, R"(["a b","","c"])"},
        {"ItemsWithWindowsLineEnds", "strings", "a\r\nb", {"--json"}, R"(["a","b"])"},
        {"TwoEmptyItems", "strings", "\n\n", {"--json"}, R"(["",""])"},
        {"EmptyList", "strings", "", {"--json"}, "[]"},
    };
}

void PrintTo(const InputCase& row, std::ostream* os)
{
    *os << row.name;
}

class StandardInputTest : public ToolTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(StandardInputTest, SetStoresWhatStandardInputHoldsWithoutAPrompt)
{
    const InputCase& row = GetParam();
    tool::Launch launch;
    launch.input = row.input;
    // A pipe, not a terminal: nothing may be printed, so scripts see clean output.
    EXPECT_EQ(run({"set", "--file", file(), "key", "--type", row.type, "--stdin"}, launch),
              (Result{0, "", ""}));
    EXPECT_EQ(get("key", row.type, row.getOptions), (Result{0, row.printed + "\n", ""}));
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfType, StandardInputTest, ::testing::ValuesIn(inputCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ToolTest, StandardInputFromDevNullIsEmpty)
{
    tool::Launch launch;
    launch.standardInputFile = QProcess::nullDevice();
    EXPECT_EQ(run({"set", "--file", file(), "name", "--type", "string", "--stdin"}, launch),
              (Result{0, "", ""}));
    EXPECT_EQ(get("name", "string", {"--default", "x"}).out, "\n");
    const Result number = run({"set", "--file", file(), "n", "--type", "int", "--stdin"}, launch);
    EXPECT_EQ(number.exitCode, 2) << number;
    EXPECT_TRUE(tool::contains(number.err, "the value for 'n' (int): not a decimal integer"))
        << number;
}

TEST_F(ToolTest, ClosedStandardInputFailsTheSet)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sh"));
    if (shell.isEmpty()) {
        GTEST_SKIP() << "no sh to start the tool with its standard input closed";
    }
    tool::Launch launch;
    launch.wrapper = {tool::utf8(shell), "-c", "exec \"$@\" <&-", "sh"};
    const Result result
        = run({"set", "--file", file(), "name", "--type", "string", "--stdin"}, launch);
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_TRUE(tool::contains(result.err, "cannot read standard input for the value for 'name'"))
        << result;
    EXPECT_FALSE(exists(file()));
}

TEST_F(ToolTest, StandardInputThatIsNotUtf8TextIsRefused)
{
    ASSERT_EQ(set("name", "string", {"old"}).exitCode, 0);
    const QByteArray before = contents(file());
    tool::Launch launch;
    launch.input = "caf\xe9\n";  // Latin-1
    const Result result
        = run({"set", "--file", file(), "name", "--type", "string", "--stdin"}, launch);
    EXPECT_EQ(result.exitCode, 2) << result;
    EXPECT_TRUE(tool::contains(result.err,
                               "the value for 'name' (string): standard input is not "
                               "UTF-8 text"))
        << result;
    EXPECT_EQ(contents(file()), before);
}

}  // namespace
