// Files holding values of other programs' types (support/foreign_values.h): set and unset keep
// each of them exactly, or fail with exit status 1 naming the file, the key and the type and
// leave the file byte for byte; never exit 0 after losing one. get, keys and dump work on them.
// Where the tool is built with Qt GUI, colours, fonts and key sequences load and are kept.

#include "tool.h"

#include "support/foreign_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::fileManagerSettings;
using testing_support::ForeignValue;
using tool::Arguments;
using tool::Result;
using tool::run;
using tool::ToolTest;

class ForeignValueTest : public ToolTest, public ::testing::WithParamInterface<ForeignValue> {
protected:
    void SetUp() override { write(file(), fileManagerSettings + GetParam().lines); }

    // What refusing a write says about the value; empty when the tool keeps it.
    static std::string refusal()
    {
        return tool_location::loadsGuiValueTypes ? GetParam().withQtGui : GetParam().withoutQtGui;
    }

    void expectKeptOrRefused(const Result& result, const QByteArray& before) const
    {
        if (refusal().empty()) {
            EXPECT_EQ(result.exitCode, 0) << result;
            EXPECT_TRUE(lines(file()).contains(GetParam().keptLines()))
                << lines(file()).toStdString();
            return;
        }
        EXPECT_EQ(result.exitCode, 1) << result;
        EXPECT_TRUE(tool::contains(result.err, "cannot write '" + file() + "'")) << result;
        EXPECT_TRUE(tool::contains(result.err, "'" + GetParam().key + "' is " + refusal()))
            << result;
        EXPECT_EQ(contents(file()), before);
    }
};

TEST_P(ForeignValueTest, SetKeepsTheValueOrFailsLeavingTheFile)
{
    const QByteArray before = contents(file());
    expectKeptOrRefused(set("viewMode", "int", {"2"}), before);
}

TEST_P(ForeignValueTest, UnsetKeepsTheValueOrFailsLeavingTheFile)
{
    const QByteArray before = contents(file());
    expectKeptOrRefused(run({"unset", "--file", file(), "showHidden"}), before);
}

TEST_P(ForeignValueTest, UnsettingTheValueItselfIsWritten)
{
    const Result result = run({"unset", "--file", file(), GetParam().key});
    EXPECT_EQ(result.exitCode, 0) << result;
    EXPECT_FALSE(lines(file()).contains(GetParam().lines)) << lines(file()).toStdString();
    EXPECT_TRUE(lines(file()).contains("newTab=Ctrl+T\n"));
}

TEST_P(ForeignValueTest, GetKeysAndDumpWork)
{
    const QByteArray before = contents(file());
    // Qt itself prints warnings about the values it cannot load.
    const Result viewMode = get("viewMode", "int");
    EXPECT_EQ(viewMode.exitCode, 0) << viewMode;
    EXPECT_EQ(viewMode.out, "1\n");
    const Result newTab = get("Shortcuts/newTab", "string");
    EXPECT_EQ(newTab.exitCode, 0) << newTab;
    EXPECT_EQ(newTab.out, "Ctrl+T\n");
    const Result keys = run({"keys", "--file", file()});
    EXPECT_EQ(keys.exitCode, 0) << keys;
    EXPECT_TRUE(tool::contains(keys.out, GetParam().key + "\n")) << keys;
    const Result dump = run({"dump", "--file", file()});
    EXPECT_EQ(dump.exitCode, 0) << dump;
    EXPECT_TRUE(tool::contains(dump.out, GetParam().key + "\t")) << dump;
    EXPECT_EQ(contents(file()), before);
}

INSTANTIATE_TEST_SUITE_P(OtherProgramsFiles, ForeignValueTest,
                         ::testing::ValuesIn(testing_support::foreignValues()),
                         [](const ::testing::TestParamInfo<ForeignValue>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
