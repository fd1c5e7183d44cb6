#include <SettingsWrapper/QSettingsStorage.h>

#include "support/emulator.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Several writers of one file, each a process of its own: Qt's lock file left behind by a killed
// process, a lock held by a live one, a file that another writer replaces in the moments when
// Qt cannot tell that it changed, and plain QSettings writing beside the storage.

namespace {

using Zelkar::App::QSettingsStorage;

constexpr const char* probePath = SETTINGSWRAPPER_STORAGE_PROBE;
constexpr const char* plainQSettingsPath = SETTINGSWRAPPER_PLAIN_QSETTINGS;
constexpr int processTimeoutMs = 60000;

// Starts one of the test programs (through the cross build's emulator, if any).
void startProgram(QProcess& process, const char* program, const QStringList& arguments,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QStringList command;
    for (const char* const* item = testing_support::emulator; *item != nullptr; ++item) {
        command << QString::fromUtf8(*item);
    }
    command << QString::fromUtf8(program) << arguments;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setProcessEnvironment(environment);
    process.setProgram(command.takeFirst());
    process.setArguments(command);
    process.start();
}

// Starts storage_probe.
void startProbe(QProcess& process, const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    startProgram(process, probePath, arguments, environment);
}

struct Outcome {
    bool finished = false;
    int exitCode = -1;
    std::string output;
};

Outcome finish(QProcess& process, int timeoutMs = processTimeoutMs)
{
    Outcome outcome;
    outcome.finished = process.waitForFinished(timeoutMs);
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished();
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.output = process.readAllStandardOutput().toStdString();
    return outcome;
}

// Starts a probe that takes a lock and waits until it says that it holds it.
void startHolder(QProcess& holder, const char* command, const QString& file)
{
    startProbe(holder, {QString::fromUtf8(command), file});
    ASSERT_TRUE(holder.waitForStarted(processTimeoutMs));
    while (!holder.canReadLine()) {
        ASSERT_TRUE(holder.waitForReadyRead(processTimeoutMs))
            << "the holder did not take the lock";
    }
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("holding"));  // "\r\n" on Windows
}

class WritersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void writeFile(const QByteArray& text) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }

    // The file's lines, each ended by '\n' whatever line end the platform's Qt writes ("\r\n" on
    // Windows).
    QByteArray fileText() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly | QIODevice::Text) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));
    QString lockPath = path + QStringLiteral(".lock");
};

struct AbandonedLock {
    const char* name;
    void (*leave)(const QString& file);
    friend void PrintTo(const AbandonedLock& lock, std::ostream* out) { *out << lock.name; }
};

class AbandonedLockTest : public WritersTest,
                          public ::testing::WithParamInterface<AbandonedLock> {};

// Qt takes an empty lock file for stale only after 30 seconds; the write must not wait for that.
TEST_P(AbandonedLockTest, DoesNotHoldUpAWrite)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the storage leaves an abandoned lock file to Qt, which waits for "
                    "its stale time";
#endif
    writeFile("[General]\nname=x\n");
    GetParam().leave(path);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(QFileInfo::exists(lockPath));
    ASSERT_EQ(QFileInfo(lockPath).size(), 0);

    QProcess writer;
    startProbe(
        writer,
        {QStringLiteral("set-and-sync"), path, QStringLiteral("volume"), QStringLiteral("42")});
    const Outcome outcome = finish(writer, 20000);
    ASSERT_TRUE(outcome.finished) << "the write waited for Qt's stale time";
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_TRUE(fileText().contains("volume=42\n")) << fileText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(lockPath));
}

INSTANTIATE_TEST_SUITE_P(
    QSettingsStorage, AbandonedLockTest,
    ::testing::Values(
        // Killed between creating the lock file and writing its process id into it.
        AbandonedLock{"LeftByAKilledProcess",
                      [](const QString& file) {
                          QProcess holder;
                          startHolder(holder, "hold-empty-lock", file);
                          holder.kill();
                          ASSERT_TRUE(holder.waitForFinished(processTimeoutMs));
                      }},
        AbandonedLock{"MadeByHand",
                      [](const QString& file) {
                          QFile lock(file + QStringLiteral(".lock"));
                          ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
                      }}),
    [](const ::testing::TestParamInfo<AbandonedLock>& info) {
        return std::string(info.param.name);
    });

class LiveLockTest : public WritersTest, public ::testing::WithParamInterface<const char*> {};

// The writer waits while the holder runs: the file does not change, however long that is (the
// second below only gives a wrong writer the time to show itself).
TEST_P(LiveLockTest, IsWaitedFor)
{
#ifdef _WIN32
    if (std::string(GetParam()) == "hold-empty-lock") {
        GTEST_SKIP() << "the probe holds an empty lock file with flock, which Windows does not "
                        "have";
    }
#endif
    writeFile("[General]\nname=x\n");
    QProcess holder;
    startHolder(holder, GetParam(), path);
    if (HasFatalFailure()) {
        return;
    }
    QProcess writer;
    startProbe(
        writer,
        {QStringLiteral("set-and-sync"), path, QStringLiteral("volume"), QStringLiteral("42")});
    EXPECT_FALSE(writer.waitForFinished(1000)) << "wrote while the lock was held";
    EXPECT_EQ(fileText(), QByteArray("[General]\nname=x\n"));

    holder.closeWriteChannel();
    EXPECT_EQ(finish(holder).exitCode, 0);
    const Outcome outcome = finish(writer);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_TRUE(fileText().contains("volume=42\n")) << fileText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(QSettingsStorage, LiveLockTest,
                         // As QSettings holds it while it writes, and in the moment after
                         // creating it, before its process id is in it.
                         ::testing::Values("hold-qt-lock", "hold-empty-lock"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "hold-qt-lock" ? "QtLock"
                                                                              : "EmptyButLocked";
                         });

// Qt notes a file's size and time after reading it: another writer that replaces the file in
// between leaves Qt with the old contents under the new file's size and time. The probe is held
// right after its read while another one writes.
TEST_F(WritersTest, AChangeMadeWhileAnotherWriterReadsTheFileIsKept)
{
#ifndef SETTINGSWRAPPER_HOLD_FIRST_READ
    GTEST_SKIP() << "the probe is held by a library preloaded with LD_PRELOAD, which Windows does "
                    "not have";
#else
    const char* const holdFirstReadPath = SETTINGSWRAPPER_HOLD_FIRST_READ;
    writeFile("[General]\nbase=0\n");
    const QString signal = dir.filePath(QStringLiteral("signal"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOLD_FIRST_READ_OF"), QFileInfo(path).canonicalFilePath());
    environment.insert(QStringLiteral("HOLD_SIGNAL"), signal);
    const QString preloaded = environment.value(QStringLiteral("LD_PRELOAD"));
    environment.insert(QStringLiteral("LD_PRELOAD"),
                       QString::fromUtf8(holdFirstReadPath)
                           + (preloaded.isEmpty() ? QString() : QLatin1Char(':') + preloaded));
    // AddressSanitizer wants its runtime loaded before any other library.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":verify_asan_link_order=0"));

    QProcess held;
    startProbe(held,
               {QStringLiteral("set-and-sync"), path, QStringLiteral("a"), QStringLiteral("1")},
               environment);
    const QString heldFile = signal + QStringLiteral(".held");
    while (!QFileInfo::exists(heldFile) && !held.waitForFinished(10)) {
    }
    if (!QFileInfo::exists(heldFile)) {
        finish(held);
        GTEST_SKIP() << "the probe could not be held after its read (the preloaded library does"
                        " not reach it here)";
    }
    QProcess other;
    startProbe(other,
               {QStringLiteral("set-and-sync"), path, QStringLiteral("b"), QStringLiteral("2")});
    const Outcome otherOutcome = finish(other);
    EXPECT_EQ(otherOutcome.exitCode, 0) << otherOutcome.output;
    QFile go(signal + QStringLiteral(".go"));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    const Outcome heldOutcome = finish(held);
    EXPECT_EQ(heldOutcome.exitCode, 0) << heldOutcome.output;

    const QByteArray text = fileText();
    EXPECT_TRUE(text.contains("a=1\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("b=2\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("base=0\n")) << text.toStdString();
#endif
}

// Qt compares sizes and times to the millisecond: a file of the same size, replaced within the
// millisecond (or given back its old time), looks unchanged to it.
TEST_F(WritersTest, AFileReplacedWithTheSameSizeAndTimeIsReadAgainBeforeAWrite)
{
    writeFile("[General]\ncount=1\n");
    QSettingsStorage storage(path);
    ASSERT_EQ(storage.getInt("count", 0), 1);
    const QDateTime modified = QFileInfo(path).lastModified();
    {
        QSaveFile replacement(path);
        ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
        replacement.write("[General]\ncount=2\n");
        ASSERT_TRUE(replacement.commit());
    }
    {
        QFile replaced(path);
        ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
        ASSERT_TRUE(replaced.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    storage.setInt("other", 7);
    storage.sync();
    EXPECT_EQ(fileText(), QByteArray("[General]\ncount=2\nother=7\n"));
    EXPECT_EQ(storage.getInt("count", 0), 2);
}

// Plain QSettings of this build's Qt version writes the file beside two of the storage's writers,
// each its own keys with a sync after each. All of them take Qt's lock file for a write and read
// the file again under it, so no key of any of them may be lost. As the writers' keys differ,
// each write changes the file's size, and plain QSettings, which reads the file again only when
// its size or time changed, sees each write of the others.
TEST_F(WritersTest, WritersBesidePlainQSettingsLoseNoKey)
{
    if (testing_support::emulator[0] != nullptr) {
        GTEST_SKIP() << "under an emulator QLockFile takes another process's live lock for stale:"
                        " it judges the holder by its executable's name, which the emulator shows"
                        " the holder as the program's own and others as its own";
    }
    constexpr int keysEach = 150;
    struct Writer {
        const char* program;
        const char* prefix;
    };
    const Writer writers[] = {
        {probePath, "ours"},
        {probePath, "also_ours"},
        {plainQSettingsPath, "plain"},
    };
    // The test is of lost keys, not of waits: three writers in turn, each syncing after every
    // key, can keep one waiting for the lock longer than the default timeout on a slow host
    // (Windows under wine on two cores).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SETTINGSWRAPPER_PROBE_LOCK_TIMEOUT_MS"),
                       QStringLiteral("120000"));
    std::vector<std::unique_ptr<QProcess>> running;
    for (const Writer& writer : writers) {
        running.push_back(std::make_unique<QProcess>());
        startProgram(*running.back(), writer.program,
                     {QStringLiteral("write-keys"), path, QString::fromUtf8(writer.prefix),
                      QString::number(keysEach)},
                     environment);
    }
    for (std::size_t i = 0; i < running.size(); ++i) {
        const Outcome outcome = finish(*running[i], 4 * processTimeoutMs);
        EXPECT_TRUE(outcome.finished) << writers[i].prefix << " did not end";
        EXPECT_EQ(outcome.exitCode, 0) << writers[i].prefix << ": " << outcome.output;
    }

    const QSettingsStorage storage(path);
    std::string lost;
    for (const Writer& writer : writers) {
        for (int i = 0; i < keysEach; ++i) {
            const std::string key = std::string(writer.prefix) + "/" + std::to_string(i);
            if (storage.getInt(key, -1) != i) {
                lost += " " + key;
            }
        }
    }
    EXPECT_TRUE(lost.empty()) << "missing or changed:" << lost;
}

}  // namespace
