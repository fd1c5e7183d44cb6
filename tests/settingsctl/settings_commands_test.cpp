// get, set, unset, keys and dump on real INI files, one process per call.

#include "tool.h"

#include <QSettings>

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

template <typename T>
std::string lowest()
{
    return std::to_string(std::numeric_limits<T>::lowest());
}

template <typename T>
std::string highest()
{
    return std::to_string(std::numeric_limits<T>::max());
}

struct RoundTrip {
    std::string type;
    std::string written;
    std::string printed;  // what get prints, without the newline
};

// Every type at its limits and special values; the printed form reads back as the same value.
std::vector<RoundTrip> roundTrips()
{
    return {
        {"bool", "true", "true"},
        {"bool", "false", "false"},
        {"bool", "1", "true"},
        {"bool", "0", "false"},
        {"char", lowest<char>(), lowest<char>()},
        {"char", highest<char>(), highest<char>()},
        {"schar", "-128", "-128"},
        {"schar", "127", "127"},
        {"uchar", "255", "255"},
        {"short", "-32768", "-32768"},
        {"ushort", "65535", "65535"},
        {"int", "-2147483648", "-2147483648"},
        {"int", "2147483647", "2147483647"},
        {"uint", "4294967295", "4294967295"},
        {"uint", "-0", "0"},
        {"long", lowest<long>(), lowest<long>()},
        {"long", highest<long>(), highest<long>()},
        {"ulong", highest<unsigned long>(), highest<unsigned long>()},
        {"longlong", "-9223372036854775808", "-9223372036854775808"},
        {"longlong", "9223372036854775807", "9223372036854775807"},
        {"ulonglong", "18446744073709551615", "18446744073709551615"},
        {"float", "0.1", "0.1"},
        {"float", "-0", "-0"},
        {"float", "3.4028235e+38", "3.4028235e+38"},
        {"float", "1e-45", "1e-45"},
        {"float", "inf", "inf"},
        {"float", "-inf", "-inf"},
        {"float", "nan", "nan"},
        {"double", "0.1", "0.1"},
        {"double", "-2.5", "-2.5"},
        {"double", "-0", "-0"},
        {"double", "0", "0"},
        {"double", "1e100", "1e+100"},
        {"double", "5e-324", "5e-324"},
        {"double", "1.7976931348623157e308", "1.7976931348623157e+308"},
        {"double", "inf", "inf"},
        {"double", "-inf", "-inf"},
        {"double", "nan", "nan"},
        {"string", "Zoë Ångström", "Zoë Ångström"},
        {"string", "a😀b", "a😀b"},
        {"string", "", ""},
        {"string", "  spaced  out  ", "  spaced  out  "},
        {"string", "-dash", "-dash"},
        {"bytes", "00ff00", "00ff00"},
        {"bytes", "CAFE", "cafe"},
        {"bytes", "", ""},
    };
}

void PrintTo(const RoundTrip& row, std::ostream* os)
{
    *os << row.type << " '" << row.written << "'";
}

class RoundTripTest : public ToolTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, GetPrintsWhatSetWrote)
{
    const RoundTrip& row = GetParam();
    const Result written = set("key", row.type, {row.written});
    ASSERT_EQ(written.exitCode, 0) << written;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(get("key", row.type), (Result{0, row.printed + "\n", ""}));
}

INSTANTIATE_TEST_SUITE_P(EveryType, RoundTripTest, ::testing::ValuesIn(roundTrips()),
                         [](const auto& info) {
                             return info.param.type + std::to_string(info.index);
                         });

struct ListCase {
    std::string name;
    Arguments items;
    std::string lines;
    std::string json;
};

void PrintTo(const ListCase& row, std::ostream* os)
{
    *os << row.name;
}

class StringsTest : public ToolTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(StringsTest, SetTakesOneArgumentPerItemAndGetPrintsThem)
{
    const ListCase& row = GetParam();
    ASSERT_EQ(set("list", "strings", row.items).exitCode, 0);
    EXPECT_EQ(get("list", "strings"), (Result{0, row.lines, ""}));
    EXPECT_EQ(get("list", "strings", {"--json"}), (Result{0, row.json + "\n", ""}));
}

INSTANTIATE_TEST_SUITE_P(Lists, StringsTest,
                         ::testing::Values(ListCase{"SpacesAndAnEmptyItem",
                                                    {"first item", "", "last item"},
                                                    "first item\n\nlast item\n",
                                                    R"(["first item","","last item"])"},
                                           ListCase{"Empty", {}, "", "[]"},
                                           ListCase{"NewlineAndNonAscii",
                                                    {"two\nlines", "Grüße 😀", "-x"},
                                                    "two\nlines\nGrüße 😀\n-x\n",
                                                    R"(["two\nlines","Grüße 😀","-x"])"}),
                         [](const auto& info) { return info.param.name; });

struct DefaultCase {
    std::string name;
    std::string type;
    Arguments options;
    std::string printed;
};

void PrintTo(const DefaultCase& row, std::ostream* os)
{
    *os << row.name;
}

class DefaultTest : public ToolTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultTest, KeyThatHoldsNothingPrintsTheDefault)
{
    const DefaultCase& row = GetParam();
    ASSERT_EQ(set("other", "int", {"1"}).exitCode, 0);
    EXPECT_EQ(get("key", row.type, row.options), (Result{0, row.printed, ""}));
}

TEST_P(DefaultTest, FileThatDoesNotExistHoldsNothingAndStaysAbsent)
{
    const DefaultCase& row = GetParam();
    EXPECT_EQ(get("key", row.type, row.options), (Result{0, row.printed, ""}));
    EXPECT_FALSE(exists(file()));
}

INSTANTIATE_TEST_SUITE_P(
    EmptyValuesAndGivenDefaults, DefaultTest,
    ::testing::Values(
        DefaultCase{"Bool", "bool", {}, "false\n"}, DefaultCase{"Int", "int", {}, "0\n"},
        DefaultCase{"Double", "double", {}, "0\n"}, DefaultCase{"String", "string", {}, "\n"},
        DefaultCase{"Bytes", "bytes", {}, "\n"}, DefaultCase{"Strings", "strings", {}, ""},
        DefaultCase{"StringsJson", "strings", {"--json"}, "[]\n"},
        DefaultCase{"GivenBool", "bool", {"--default", "1"}, "true\n"},
        DefaultCase{"GivenNegative", "int", {"--default=-7"}, "-7\n"},
        DefaultCase{"GivenNegativeAsNextArgument", "int", {"--default", "-7"}, "-7\n"},
        DefaultCase{"GivenFloat", "float", {"--default", "-inf"}, "-inf\n"},
        DefaultCase{"GivenString", "string", {"--default", "Grüße"}, "Grüße\n"},
        DefaultCase{"GivenBytes", "bytes", {"--default", "00FF"}, "00ff\n"},
        DefaultCase{"GivenItems", "strings", {"-d", "a b", "-d", "", "-d", "c"}, "a b\n\nc\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ToolTest, StoredValueWinsOverTheDefault)
{
    ASSERT_EQ(set("volume", "int", {"5"}).exitCode, 0);
    EXPECT_EQ(get("volume", "int", {"--default", "7"}).out, "5\n");
}

TEST_F(ToolTest, EmptyListIsNotTheDefault)
{
    ASSERT_EQ(set("list", "strings", {}).exitCode, 0);
    EXPECT_EQ(get("list", "strings", {"--json", "--default", "x"}).out, "[]\n");
    ASSERT_EQ(run({"unset", "--file", file(), "list"}).exitCode, 0);
    EXPECT_EQ(get("list", "strings", {"--json", "--default", "x"}).out, "[\"x\"]\n");
}

TEST_F(ToolTest, SetOverwritesAndWritesNumbersAsQtDoes)
{
    ASSERT_EQ(set("volume", "int", {"1"}).exitCode, 0);
    ASSERT_EQ(set("volume", "int", {"-42"}).exitCode, 0);
    ASSERT_EQ(set("window/visible", "bool", {"true"}).exitCode, 0);
    EXPECT_EQ(get("volume", "int").out, "-42\n");
    const QByteArray text = lines(file());
    EXPECT_TRUE(text.contains("volume=-42\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[window]\nvisible=true\n")) << text.toStdString();
}

TEST_F(ToolTest, SetCreatesMissingFolders)
{
    const std::string nested = path("a/b/settings.ini");
    ASSERT_EQ(run({"set", "--file", nested, "k", "--type", "uchar", "7"}).exitCode, 0);
    EXPECT_EQ(run({"get", "--file", nested, "k", "--type", "uchar"}).out, "7\n");
}

TEST_F(ToolTest, UnsetRemovesTheKeyOnly)
{
    ASSERT_EQ(set("volume", "int", {"5"}).exitCode, 0);
    ASSERT_EQ(set("name", "string", {"x"}).exitCode, 0);
    EXPECT_EQ(run({"unset", "--file", file(), "volume"}), (Result{0, "", ""}));
    EXPECT_EQ(get("volume", "int", {"--default", "9"}).out, "9\n");
    EXPECT_EQ(run({"keys", "--file", file()}).out, "name\n");
}

TEST_F(ToolTest, UnsetOfAbsentKeySucceedsAndCreatesNoFile)
{
    EXPECT_EQ(run({"unset", "--file", file(), "volume"}), (Result{0, "", ""}));
    EXPECT_FALSE(exists(file()));
}

TEST_F(ToolTest, KeysAreSortedOnePerLine)
{
    for (const char* key : {"zoom", "b", "window/width", "A", "window/height", "é"}) {
        ASSERT_EQ(set(key, "int", {"1"}).exitCode, 0);
    }
    EXPECT_EQ(run({"keys", "--file", file()}),
              (Result{0, "A\nb\nwindow/height\nwindow/width\nzoom\né\n", ""}));
}

TEST_F(ToolTest, KeysOfMissingFileIsEmpty)
{
    EXPECT_EQ(run({"keys", "--file", file()}), (Result{0, "", ""}));
    EXPECT_EQ(run({"dump", "--file", file()}), (Result{0, "", ""}));
    EXPECT_FALSE(exists(file()));
}

TEST_F(ToolTest, DumpShowsStoredTextAndBytesAsHex)
{
    ASSERT_EQ(set("flag", "bool", {"true"}).exitCode, 0);
    ASSERT_EQ(set("volume", "ulonglong", {"18446744073709551615"}).exitCode, 0);
    ASSERT_EQ(set("name", "string", {"Zoë\tand\\\nnext\x01"}).exitCode, 0);
    ASSERT_EQ(set("blob", "bytes", {"00ff0041"}).exitCode, 0);
    ASSERT_EQ(set("text/blob", "bytes", {"616263"}).exitCode, 0);
    ASSERT_EQ(set("list", "strings", {"a", "", "c"}).exitCode, 0);
    EXPECT_EQ(run({"dump", "--file", file()}),
              (Result{0,
                      "blob\thex:00ff0041\n"
                      "flag\ttrue\n"
                      "list\tYQ==  Yw==\n"
                      "name\tZoë\\tand\\\\\\nnext\\x01\n"
                      "text/blob\thex:616263\n"
                      "volume\t18446744073709551615\n",
                      ""}));
}

TEST_F(ToolTest, DumpShowsValuesOfOtherKindsWithoutStopping)
{
    write(file(), "[General]\nlist=a, b\nname=x\n");
    EXPECT_EQ(run({"dump", "--file", file()}),
              (Result{0, "list\t(neither text nor bytes)\nname\tx\n", ""}));
}

TEST_F(ToolTest, OrganizationAndApplicationUseTheStandardLocation)
{
    tool::Launch launch;
    launch.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), tool::qt(path("config")));
    const Arguments where{"--organization", "Zelkar Test", "--application", "Demo"};
    Arguments setVolume{"set", "volume", "--type", "int", "42"};
    setVolume.insert(setVolume.end(), where.begin(), where.end());
    ASSERT_EQ(run(setVolume, launch), (Result{0, "", ""}));

    Arguments getVolume{"get", "volume", "--type", "int"};
    getVolume.insert(getVolume.end(), where.begin(), where.end());
    EXPECT_EQ(run(getVolume, launch).out, "42\n");
#ifdef Q_OS_WIN
    // The user's part of the registry.
    QSettings native(QStringLiteral("Zelkar Test"), QStringLiteral("Demo"));
    EXPECT_EQ(native.value(QStringLiteral("volume")).toLongLong(), 42);
    native.clear();
#else
    EXPECT_TRUE(contents(path("config/Zelkar Test/Demo.conf")).contains("volume=42"));
#endif
}

}  // namespace
