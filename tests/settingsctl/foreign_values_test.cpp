// Files holding values of other programs' types (support/foreign_values.h), which the tool never
// decodes: set and unset of other keys keep each of them byte for byte and succeed; get of such
// a key fails with exit status 1, naming the key and the value's type but not printing the
// value; keys and dump list it; replacing or removing it is written.

#include "tool.h"

#include "support/foreign_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::fileManagerSettings;
using testing_support::ForeignValue;
using tool::Result;
using tool::run;
using tool::ToolTest;

// Every type that get takes: none of them reads a foreign value.
const char* const getTypes[]
    = {"bool",  "char",     "schar",     "uchar", "short",  "ushort", "int",     "uint", "long",
       "ulong", "longlong", "ulonglong", "float", "double", "string", "strings", "bytes"};

// The name of the stored value's type, which a failed get names, for each row of
// foreignValues(): a list of values is a QVariantList, whatever its items are.
struct StoredType {
    const char* row;
    const char* type;
};
const StoredType storedTypes[] = {
    {"Colour", "QColor"},
    {"Font", "QFont"},
    {"ListOfColours", "QVariantList"},
    {"KeySequencesInAMap", "QVariantMap"},
    {"Pixmap", "QPixmap"},
    {"TypeOfTheProgramThatWroteIt", "DockLayout"},
};

class ForeignValueTest : public ToolTest, public ::testing::WithParamInterface<ForeignValue> {
protected:
    void SetUp() override { write(file(), fileManagerSettings + GetParam().lines); }

    // The value's line as the other program wrote it, without its line end: the second line of
    // the group.
    static QByteArray valueLine()
    {
        const QByteArray& group = GetParam().lines;
        const int start = group.indexOf('\n') + 1;
        return group.mid(start, group.indexOf('\n', start) - start);
    }

    static std::string storedType()
    {
        for (const StoredType& entry : storedTypes) {
            if (std::string(entry.row) == GetParam().name) {
                return entry.type;
            }
        }
        ADD_FAILURE() << "no stored type for row " << GetParam().name;
        return "?";
    }

    // After a write of other keys: the value's line is there byte for byte, in its group.
    void expectValueKept(const Result& result) const
    {
        EXPECT_EQ(result.exitCode, 0) << result;
        // Qt warns of every value it fails to load; nothing here is loaded.
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(contents(file()).contains(valueLine())) << contents(file()).toStdString();
        EXPECT_TRUE(lines(file()).contains(GetParam().lines)) << lines(file()).toStdString();
    }
};

TEST_P(ForeignValueTest, SetOfAnotherKeyKeepsTheValueByteForByte)
{
    expectValueKept(set("viewMode", "int", {"2"}));
    const Result viewMode = get("viewMode", "int");
    EXPECT_EQ(viewMode.exitCode, 0) << viewMode;
    EXPECT_EQ(viewMode.out, "2\n");
}

TEST_P(ForeignValueTest, SetOfANewGroupKeepsTheValueByteForByte)
{
    expectValueKept(set("Session/restored", "bool", {"true"}));
    EXPECT_TRUE(lines(file()).contains("[Session]\nrestored=true\n"))
        << lines(file()).toStdString();
}

TEST_P(ForeignValueTest, UnsetOfAnotherKeyKeepsTheValueByteForByte)
{
    expectValueKept(run({"unset", "--file", file(), "showHidden"}));
    EXPECT_FALSE(lines(file()).contains("showHidden")) << lines(file()).toStdString();
}

TEST_P(ForeignValueTest, GetOfTheValueFailsAsEveryTypeWithoutPrintingIt)
{
    const QByteArray before = contents(file());
    const std::string storedText = valueLine().mid(valueLine().indexOf('=') + 1).toStdString();
    for (const char* type : getTypes) {
        SCOPED_TRACE(type);
        const Result result = get(GetParam().key, type);
        EXPECT_EQ(result.exitCode, 1) << result;
        EXPECT_EQ(result.out, "");
        // The tool's one line and nothing else: no warning from Qt failing to load the value.
        ASSERT_TRUE(result.err.rfind("settingsctl: ", 0) == 0) << result;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result;
        EXPECT_TRUE(tool::contains(result.err, "'" + GetParam().key + "'")) << result;
        EXPECT_TRUE(tool::contains(result.err, storedType())) << result;
        EXPECT_FALSE(tool::contains(result.err, storedText)) << result;
        EXPECT_FALSE(tool::contains(result.err, "@Variant(")) << result;
    }
    EXPECT_EQ(contents(file()), before);
}

TEST_P(ForeignValueTest, SettingTheValueItselfReplacesIt)
{
    const Result result = set(GetParam().key, "int", {"7"});
    EXPECT_EQ(result.exitCode, 0) << result;
    EXPECT_FALSE(contents(file()).contains(valueLine())) << contents(file()).toStdString();
    const Result replaced = get(GetParam().key, "int");
    EXPECT_EQ(replaced.exitCode, 0) << replaced;
    EXPECT_EQ(replaced.out, "7\n");
}

TEST_P(ForeignValueTest, UnsettingTheValueItselfIsWritten)
{
    const Result result = run({"unset", "--file", file(), GetParam().key});
    EXPECT_EQ(result.exitCode, 0) << result;
    EXPECT_FALSE(lines(file()).contains(GetParam().lines)) << lines(file()).toStdString();
    EXPECT_TRUE(lines(file()).contains("newTab=Ctrl+T\n"));
}

TEST_P(ForeignValueTest, GetOfOtherKeysKeysAndDumpWork)
{
    const QByteArray before = contents(file());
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
