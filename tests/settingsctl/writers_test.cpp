// The tool as one of several writers of a file: Qt's lock file left by a killed process, and
// many short-lived runs beside a long-lived writer.

#include "tool.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using tool::Arguments;
using tool::Result;
using tool::run;
using tool::ToolTest;

// Left by a process killed between creating the lock and writing its id into it. Qt takes such
// a lock for stale only after 30 seconds; the tool must not wait for that.
TEST_F(ToolTest, AnEmptyLockThatNobodyHoldsDoesNotHoldUpASet)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the storage leaves an abandoned lock file to Qt, which waits for "
                    "its stale time";
#endif
    ASSERT_EQ(set("a", "int", {"1"}).exitCode, 0);
    {
        QFile lock(tool::qt(file() + ".lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    }
    tool::Launch launch;
    launch.waitMs = 20000;
    const Result result = run({"set", "--file", file(), "k", "--type", "int", "2"}, launch);
    EXPECT_EQ(result.exitCode, 0) << result;
    EXPECT_EQ(get("k", "int").out, "2\n");
    EXPECT_FALSE(exists(file() + ".lock"));
}

std::unique_ptr<QProcess> start(const char* program, const Arguments& arguments)
{
    QStringList command = tool::commandLine(program, arguments);
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setProgram(command.takeFirst());
    process->setArguments(command);
    process->start();
    return process;
}

void expectSucceeded(QProcess& process, const std::string& what)
{
    EXPECT_TRUE(process.waitForFinished(120000)) << what << " did not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << what;
    EXPECT_EQ(process.exitCode(), 0) << what;
}

// 150 runs of `set`, 4 at a time, each its own key, while an application's process writes 50
// keys of its own with a sync after each: every key is there in the end, in every round.
TEST_F(ToolTest, ShortLivedRunsBesideALongLivedWriterLoseNoKey)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows short-lived writers have been seen to race Qt's lock file";
#endif
    if (testing_support::emulator[0] != nullptr) {
        GTEST_SKIP() << "under an emulator QLockFile takes another process's live lock for stale:"
                        " it judges the holder by its executable's name, which the emulator shows"
                        " the holder as the program's own and others as its own";
    }
    constexpr int rounds = 4;
    constexpr int runs = 150;
    constexpr int applicationKeys = 50;
    constexpr std::size_t atOnce = 4;
    for (int round = 0; round < rounds; ++round) {
        const std::string settings = path("round" + std::to_string(round) + ".ini");
        std::set<std::string> expected;
        auto application
            = start(tool_location::storageProbe,
                    {"write-keys", settings, "application", std::to_string(applicationKeys)});
        for (int i = 0; i < applicationKeys; ++i) {
            expected.insert("application/" + std::to_string(i));
        }
        std::vector<std::unique_ptr<QProcess>> running;
        for (int i = 0; i < runs; ++i) {
            if (running.size() == atOnce) {
                expectSucceeded(*running.front(), "a set");
                running.erase(running.begin());
            }
            const std::string key = "tool/" + std::to_string(i);
            running.push_back(
                start(tool_location::program,
                      {"set", "--file", settings, key, "--type", "int", std::to_string(i)}));
            expected.insert(key);
        }
        for (const auto& process : running) {
            expectSucceeded(*process, "a set");
        }
        expectSucceeded(*application, "the application's writer");

        const Result keys = run({"keys", "--file", settings});
        ASSERT_EQ(keys.exitCode, 0) << keys;
        std::set<std::string> stored;
        std::string::size_type start = 0;
        for (std::string::size_type end; (end = keys.out.find('\n', start)) != std::string::npos;
             start = end + 1) {
            stored.insert(keys.out.substr(start, end - start));
        }
        std::vector<std::string> lost;
        std::set_difference(expected.begin(), expected.end(), stored.begin(), stored.end(),
                            std::back_inserter(lost));
        std::string lostText;
        for (const std::string& key : lost) {
            lostText += " " + key;
        }
        EXPECT_TRUE(lost.empty()) << "round " << round << " lost" << lostText;
    }
}

}  // namespace
