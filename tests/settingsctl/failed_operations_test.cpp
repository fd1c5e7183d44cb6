// Operations that fail on the file or on what it holds: exit status 1, a message naming the
// file or the key, and the file exactly as it was.

#include "tool.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using tool::Arguments;
using tool::Result;
using tool::run;
using tool::ToolTest;

struct CommandCase {
    std::string name;
    Arguments arguments;  // the file comes after these, then "--type int" where needed
};

void PrintTo(const CommandCase& row, std::ostream* os)
{
    *os << row.name;
}

class CorruptFileTest : public ToolTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CorruptFileTest, IsRefusedAndLeftUntouched)
{
    const QByteArray corrupt("[General\nvolume=1\nnot a setting\n");
    write(file(), corrupt);
    Arguments arguments = GetParam().arguments;
    arguments.insert(arguments.begin() + 1, {"--file", file()});

    const Result result = run(arguments);
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_TRUE(tool::contains(result.err, file())) << result;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(contents(file()), corrupt);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFileCommand, CorruptFileTest,
    ::testing::Values(CommandCase{"Get", {"get", "volume", "--type", "int"}},
                      CommandCase{"Set", {"set", "volume", "--type", "int", "2"}},
                      CommandCase{"Unset", {"unset", "volume"}}, CommandCase{"Keys", {"keys"}},
                      CommandCase{"Dump", {"dump"}}),
    [](const auto& info) { return info.param.name; });

struct StoredCase {
    std::string name;
    QByteArray fileText;
    std::string type;
};

void PrintTo(const StoredCase& row, std::ostream* os)
{
    *os << row.name;
}

class StoredValueTest : public ToolTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValueTest, NotOfTheTypeFailsNamingTheKey)
{
    write(file(), GetParam().fileText);
    const Result result = get("value", GetParam().type);
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_TRUE(tool::contains(result.err, "'value'")) << result;
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    HandEditedFiles, StoredValueTest,
    ::testing::Values(StoredCase{"TextAsInt", "[General]\nvalue=abc\n", "int"},
                      StoredCase{"TooLargeForUChar", "[General]\nvalue=300\n", "uchar"},
                      StoredCase{"NegativeAsUInt", "[General]\nvalue=-1\n", "uint"},
                      StoredCase{"TooLargeForFloat", "[General]\nvalue=1e300\n", "float"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ToolTest, FolderThatCannotBeCreatedFailsTheSet)
{
    write(path("plain"), "not a folder");
    const std::string inside = path("plain/sub/settings.ini");
    const Result result = run({"set", "--file", inside, "k", "--type", "int", "1"});
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_TRUE(tool::contains(result.err, inside)) << result;
    EXPECT_EQ(contents(path("plain")), "not a folder");
}

TEST_F(ToolTest, OutputThatCannotBeWrittenFails)
{
    if (!QFile::exists(QStringLiteral("/dev/full"))) {
        GTEST_SKIP() << "no /dev/full to write to";
    }
    ASSERT_EQ(set("k", "int", {"1"}).exitCode, 0);
    tool::Launch launch;
    launch.standardOutputFile = QStringLiteral("/dev/full");
    const Result result = run({"dump", "--file", file()}, launch);
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_TRUE(tool::contains(result.err, "cannot write to standard output")) << result;
}

// Root reads and writes files whatever their mode; Windows has no such user.
bool runsAsRoot()
{
#ifdef _WIN32
    return false;
#else
    return geteuid() == 0;
#endif
}

// Permissions stop the owner only without CAP_DAC_OVERRIDE; root (as in CI) keeps it unless
// the tool runs with an empty capability bounding set.
class PermissionTest : public ToolTest {
protected:
    void SetUp() override
    {
        if (!runsAsRoot()) {
            return;
        }
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) {
            GTEST_SKIP() << "running as root without setpriv: permissions cannot be tested";
        }
        m_launch.wrapper = {tool::utf8(setpriv), "--inh-caps=-all", "--bounding-set=-all", "--"};
        // The wrapper must really take the capabilities away, or the test proves nothing.
        write(path("probe"), "x");
        QFile::setPermissions(tool::qt(path("probe")), QFileDevice::Permissions());
        if (run({"get", "--file", path("probe"), "k", "--type", "int"}, m_launch).exitCode != 1) {
            GTEST_SKIP() << "setpriv cannot drop root's capabilities here";
        }
    }

    tool::Launch m_launch;
};

TEST_F(PermissionTest, UnreadableFileFailsAndIsLeftAlone)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows only an access control list keeps a file's owner from reading "
                    "it; a file's mode is its read-only attribute";
#endif
    write(file(), "[General]\nvolume=1\n");
    ASSERT_TRUE(QFile::setPermissions(tool::qt(file()), QFileDevice::Permissions()));
    for (const Arguments& arguments :
         {Arguments{"get", "--file", file(), "volume", "--type", "int"},
          Arguments{"set", "--file", file(), "volume", "--type", "int", "2"}}) {
        const Result result = run(arguments, m_launch);
        EXPECT_EQ(result.exitCode, 1) << result;
        EXPECT_TRUE(tool::contains(result.err, file())) << result;
    }
    ASSERT_TRUE(QFile::setPermissions(tool::qt(file()), QFileDevice::ReadOwner));
    EXPECT_EQ(contents(file()), "[General]\nvolume=1\n");
}

TEST_F(PermissionTest, ReadOnlyFileFailsTheSetAndIsLeftAlone)
{
    write(file(), "[General]\nvolume=1\n");
    ASSERT_TRUE(QFile::setPermissions(tool::qt(file()), QFileDevice::ReadOwner));
    const Result result = run({"set", "--file", file(), "volume", "--type", "int", "2"}, m_launch);
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_TRUE(tool::contains(result.err, file())) << result;
    EXPECT_EQ(contents(file()), "[General]\nvolume=1\n");
    // Reading a read-only file is fine.
    EXPECT_EQ(run({"get", "--file", file(), "volume", "--type", "int"}, m_launch).out, "1\n");
}

}  // namespace
