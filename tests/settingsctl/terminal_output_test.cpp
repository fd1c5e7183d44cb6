// On a terminal, get, keys and dump show the controls that a value or key holds escaped, so a
// stored value cannot move the cursor, rewrite the window title or reorder what is shown; to a
// pipe or a file, get and keys print the value as stored, for the program that reads it.

#include "terminal.h"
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

class TerminalTest : public ToolTest {
protected:
    void SetUp() override
    {
#ifndef SETTINGSCTL_TEST_HAS_PTY
        GTEST_SKIP() << "needs a pseudo-terminal from <pty.h> (openpty), which this system lacks";
#else
        if (!tool::pseudoTerminalWorks()) {
            GTEST_SKIP() << "openpty fails here (under a user-mode emulator, for one)";
        }
#endif
    }

    static Result onTerminal(const Arguments& arguments, const tool::Typed& typed = {})
    {
#ifdef SETTINGSCTL_TEST_HAS_PTY
        return tool::runOnTerminal(arguments, typed);
#else
        static_cast<void>(arguments);
        static_cast<void>(typed);
        return {};
#endif
    }
};

struct ShownCase {
    std::string name;
    std::string type;
    Arguments stored;  // the arguments of set
    Arguments getOptions;
    std::string shown;  // what get prints on a terminal
};

// Bidirectional controls are made at run time, from their UTF-8 bytes: in the source, even in
// a literal's escapes, they would be code that shows in another order than it is.
const std::string rightToLeftOverride{'\xe2', '\x80', '\xae'};  // U+202E
const std::string leftToRightIsolate{'\xe2', '\x81', '\xa6'};   // U+2066

std::vector<ShownCase> shownCases()
{
    return {
        {"EscapeSequence", "string", {"a\x1b]0;owned\x07z"}, {}, "a\\x1b]0;owned\\x07z\n"},
        {"Backslash", "string", {"C:\\x1b"}, {}, "C:\\\\x1b\n"},
        {"TabNewlineAndReturn", "string", {"a\tb\nc\rd"}, {}, "a\\tb\\nc\\rd\n"},
        {"Delete", "string", {"a\x7fz"}, {}, "a\\x7fz\n"},
        {"C1Control", "string", {"a\u009b2Jz"}, {}, "a\\u009b2Jz\n"},
        {"RightToLeftOverride",
         "string",
         {"a" + rightToLeftOverride + "txt.exe"},
         {},
         "a\\u202etxt.exe\n"},
        {"LineSeparator", "string", {"a\u2028z"}, {}, "a\\u2028z\n"},
        {"PrintableTextAsItIs", "string", {"Grüße 😀 \"x\""}, {}, "Grüße 😀 \"x\"\n"},
        {"EachItemOnItsLine", "strings", {"a\x1b", "b\nc"}, {}, "a\\x1b\nb\\nc\n"},
        {"JsonStaysJson",
         "strings",
         {"\x1b\x7f\u009b" + rightToLeftOverride + "\\"},
         {"--json"},
         "[\"\\u001b\\u007f\\u009b\\u202e\\\\\"]\n"},
        {"BytesAsHex", "bytes", {"1b5b"}, {}, "1b5b\n"},
    };
}

void PrintTo(const ShownCase& row, std::ostream* os)
{
    *os << row.name;
}

class TerminalGetTest : public TerminalTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(TerminalGetTest, ShowsControlsEscaped)
{
    const ShownCase& row = GetParam();
    ASSERT_EQ(set("key", row.type, row.stored).exitCode, 0);
    Arguments arguments{"get", "--file", file(), "key", "--type", row.type};
    arguments.insert(arguments.end(), row.getOptions.begin(), row.getOptions.end());
    EXPECT_EQ(onTerminal(arguments), (Result{0, row.shown, ""}));
}

INSTANTIATE_TEST_SUITE_P(StoredText, TerminalGetTest, ::testing::ValuesIn(shownCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(TerminalTest, KeysAndDumpShowControlsOfKeysAndValuesEscaped)
{
    ASSERT_EQ(set("a\x1b[2Jz", "string", {"x\u009b" + rightToLeftOverride + "y"}).exitCode, 0);
    EXPECT_EQ(onTerminal({"keys", "--file", file()}), (Result{0, "a\\x1b[2Jz\n", ""}));
    EXPECT_EQ(onTerminal({"dump", "--file", file()}),
              (Result{0, "a\\x1b[2Jz\tx\\u009b\\u202ey\n", ""}));
}

TEST_F(TerminalTest, SetAsksForTheValueOnlyWhenStandardInputIsATerminal)
{
    tool::Typed typed;
    typed.inputIsTheTerminal = true;
    typed.text = "secret\n";
    const Result asked
        = onTerminal({"set", "--file", file(), "pw", "--type", "string", "--stdin"}, typed);
    EXPECT_EQ(asked.exitCode, 0) << asked;
    EXPECT_TRUE(tool::contains(asked.err, "type the value for 'pw' (string)")) << asked;
    EXPECT_EQ(get("pw", "string").out, "secret\n");
}

TEST_F(ToolTest, ToAPipeGetAndKeysPrintTheTextAsStored)
{
    const std::string text = "a\x1b]0;t\x07\\\u009b" + rightToLeftOverride + "\tz";
    ASSERT_EQ(set(text, "string", {text}).exitCode, 0);
    EXPECT_EQ(get(text, "string"), (Result{0, text + "\n", ""}));
    EXPECT_EQ(run({"keys", "--file", file()}), (Result{0, text + "\n", ""}));
}

TEST_F(ToolTest, DumpShowsTheSameEscapedFormToAPipe)
{
    ASSERT_EQ(set("k", "string", {"x\u009b" + leftToRightIsolate + "y"}).exitCode, 0);
    EXPECT_EQ(run({"dump", "--file", file()}), (Result{0, "k\tx\\u009b\\u2066y\n", ""}));
}

TEST_F(ToolTest, ErrorMessagesShowTheKeyEscaped)
{
    ASSERT_EQ(set("a\x1b[2Jz", "string", {"text"}).exitCode, 0);
    const Result result = get("a\x1b[2Jz", "int");
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_TRUE(tool::contains(result.err, "'a\\x1b[2Jz'")) << result;
    EXPECT_FALSE(tool::contains(result.err, "\x1b")) << result;
}

}  // namespace
