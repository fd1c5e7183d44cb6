// --help and --version.

#include "tool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tool::contains;

TEST(HelpTest, DescribesCommandsTypesNegativeNumbersAndExitStatus)
{
    for (const char* option : {"--help", "-h"}) {
        const tool::Result result = tool::run({option});
        EXPECT_EQ(result.exitCode, 0) << result;
        EXPECT_EQ(result.err, "");
        for (const char* part : {"Usage:",
                                 "get KEY --type TYPE [--default VALUE]...",
                                 "set KEY --type TYPE VALUE...",
                                 "unset KEY",
                                 "keys",
                                 "dump",
                                 "encode --type TYPE VALUE",
                                 "decode --type TYPE HEX",
                                 "--file <PATH>",
                                 "--organization <ORG>",
                                 "--json",
                                 "ulonglong",
                                 "strings",
                                 "settingsctl set --file app.ini volume --type int -- -5",
                                 "--stdin",
                                 "set KEY --type TYPE --stdin",
                                 "Standard input",
                                 "Terminals",
                                 "\\x1b",
                                 "Exit status"}) {
            EXPECT_TRUE(contains(result.out, part)) << "missing '" << part << "'";
        }
    }
}

TEST(HelpTest, WinsOverTheRestOfTheCommandLine)
{
    const tool::Result result = tool::run({"set", "k", "--type", "int", "--help"});
    EXPECT_EQ(result.exitCode, 0) << result;
    EXPECT_TRUE(contains(result.out, "Usage:"));
}

TEST(VersionTest, PrintsNameAndVersion)
{
    for (const char* option : {"--version", "-v"}) {
        const tool::Result result = tool::run({option});
        EXPECT_EQ(result.exitCode, 0) << result;
        EXPECT_EQ(result.out.rfind("settingsctl 1.", 0), 0U) << result;
        EXPECT_EQ(result.out.back(), '\n');
    }
}

}  // namespace
