#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWatcher.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include "support/emulator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// SettingsWatcher in a real event loop, with other processes (storage_probe, settingsctl, a
// watcher of its own) changing the file.

namespace {

using Zelkar::App::QSettingsStorage;
using Zelkar::App::SettingsWatcher;
using Zelkar::App::SettingsWrapper;

constexpr int processTimeoutMs = 60000;
// How long a signal may take at most before a test gives up on it; far more than the watcher
// needs, also under an emulator.
constexpr int signalTimeoutMs = 20000;
constexpr int testDelayMs = 50;
// The delay for tests whose writes pause in the event loop: long enough that a pause of a
// fraction of it stays shorter than the delay also on a busy machine.
constexpr int pausingDelayMs = 500;

std::string utf8(const QString& text)
{
    return text.toStdString();
}

bool contains(const QString& text, const char* part)
{
    return text.contains(QString::fromUtf8(part));
}

// Runs the event loop until `done` holds or the time is up; tells whether it holds.
bool waitFor(const std::function<bool()>& done, int timeoutMs = signalTimeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake;  // so that waiting for events never outlasts the deadline
    wake.start(20);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

// Runs the event loop for a while, to give a signal that must not come the time to come.
void runEventLoopFor(int milliseconds)
{
    waitFor([] { return false; }, milliseconds);
}

struct Result {
    int exitCode = -1;
    std::string output;
};

// Runs a program of this build to its end (through the cross build's emulator, if any).
Result runProgram(const char* program, const QStringList& arguments, const QStringList& prefix = {})
{
    QStringList command = prefix;
    for (const char* const* item = testing_support::emulator; *item != nullptr; ++item) {
        command << QString::fromUtf8(*item);
    }
    command << QString::fromUtf8(program) << arguments;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.takeFirst(), command);
    Result result;
    if (!process.waitForStarted(processTimeoutMs) || !process.waitForFinished(processTimeoutMs)) {
        result.output = utf8(process.errorString());
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAll().toStdString();
    return result;
}

struct Changes {
    QStringList added;
    QStringList changed;
    QStringList removed;
    bool operator==(const Changes& other) const
    {
        return added == other.added && changed == other.changed && removed == other.removed;
    }
};

void PrintTo(const Changes& changes, std::ostream* out)
{
    const auto print = [out](const char* name, const QStringList& keys) {
        *out << name << " [" << utf8(keys.join(QStringLiteral(", "))) << "] ";
    };
    print("added", changes.added);
    print("changed", changes.changed);
    print("removed", changes.removed);
}

QStringList keys(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names) {
        list.append(QString::fromUtf8(name));
    }
    return list;
}

class SettingsWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The storage and its watcher, recording every signal.
    void startWatching()
    {
        storage = std::make_shared<QSettingsStorage>(path);
        watcher = std::make_unique<SettingsWatcher>(storage);
        watcher->setDelay(testDelayMs);
        QObject::connect(watcher.get(), &SettingsWatcher::settingsChanged,
                         [this](const QStringList& added, const QStringList& changed,
                                const QStringList& removed) {
                             changes.push_back({added, changed, removed});
                         });
        QObject::connect(watcher.get(), &SettingsWatcher::problemChanged,
                         [this](const QString& problem) { problems.push_back(problem); });
    }

    // storage_probe edit: the changes in one write, by another process.
    void edit(const QStringList& changesToMake) const
    {
        const Result result = runProgram(SETTINGSWRAPPER_STORAGE_PROBE,
                                         QStringList{QStringLiteral("edit"), path} + changesToMake);
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }

    // Writes the file as another program would: a new file renamed over the old one.
    void replaceFile(const QByteArray& text) const { replaceFileAt(path, text); }

    static void replaceFileAt(const QString& file, const QByteArray& text)
    {
        QSaveFile save(file);
        ASSERT_TRUE(save.open(QIODevice::WriteOnly));
        ASSERT_EQ(save.write(text), text.size());
        ASSERT_TRUE(save.commit());
    }

    // Writes the file as a program that rewrites it in place does: cut to nothing, then written.
    void writeInPlace(const QByteArray& text) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }

    QByteArray fileText() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool waitForChanges(std::size_t count) const
    {
        return waitFor([&] { return changes.size() >= count; });
    }

    bool waitForProblems(std::size_t count) const
    {
        return waitFor([&] { return problems.size() >= count; });
    }

    QString folderPath(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

private:
    QTemporaryDir m_dir;

protected:
    QString path = m_dir.filePath(QStringLiteral("settings.ini"));
    std::shared_ptr<QSettingsStorage> storage;
    std::unique_ptr<SettingsWatcher> watcher;
    std::vector<Changes> changes;
    std::vector<QString> problems;
};

TEST_F(SettingsWatcherTest, ReportsExactlyTheKeysThatAnotherProcessChanged)
{
    edit({QStringLiteral("kept=1"), QStringLiteral("group/changed=1"), QStringLiteral("gone=1")});
    startWatching();

    edit({QStringLiteral("group/changed=2"), QStringLiteral("group/new=3"), QStringLiteral("-gone"),
          QStringLiteral("kept=1")});
    ASSERT_TRUE(waitForChanges(1));
    EXPECT_EQ(changes.front(),
              (Changes{keys({"group/new"}), keys({"group/changed"}), keys({"gone"})}));
    // The storage returns the new values by the time the signal arrives.
    EXPECT_EQ(storage->getInt("group/changed", 0), 2);
    EXPECT_EQ(storage->getInt("group/new", 0), 3);
    EXPECT_FALSE(storage->contains("gone"));
    EXPECT_EQ(storage->getInt("kept", 0), 1);
    EXPECT_TRUE(problems.empty());
}

#if defined(SETTINGSWRAPPER_SETTINGSCTL)  // built with the tool
TEST_F(SettingsWatcherTest, ReportsEachChangeMadeWithSettingsctl)
{
    startWatching();  // the file does not exist yet
    EXPECT_TRUE(watcher->problem().isEmpty());
    const auto settingsctl = [this](const QStringList& arguments) {
        const Result result = runProgram(
            SETTINGSWRAPPER_SETTINGSCTL,
            QStringList{arguments.front(), QStringLiteral("--file"), path} + arguments.mid(1));
        ASSERT_EQ(result.exitCode, 0) << result.output;
    };

    // Each write renames a new file over the old one; every one of them is seen.
    settingsctl({QStringLiteral("set"), QStringLiteral("prefs/zoom"), QStringLiteral("--type"),
                 QStringLiteral("int"), QStringLiteral("3")});
    ASSERT_TRUE(waitForChanges(1));
    EXPECT_EQ(changes[0], (Changes{keys({"prefs/zoom"}), {}, {}}));
    EXPECT_EQ(SettingsWrapper<int>(storage, QStringLiteral("prefs/zoom")).get(), 3);

    settingsctl({QStringLiteral("set"), QStringLiteral("prefs/zoom"), QStringLiteral("--type"),
                 QStringLiteral("int"), QStringLiteral("4")});
    ASSERT_TRUE(waitForChanges(2));
    EXPECT_EQ(changes[1], (Changes{{}, keys({"prefs/zoom"}), {}}));
    EXPECT_EQ(SettingsWrapper<int>(storage, QStringLiteral("prefs/zoom")).get(), 4);

    settingsctl({QStringLiteral("set"), QStringLiteral("prefs/name"), QStringLiteral("--type"),
                 QStringLiteral("string"), QString::fromUtf8("Zo\xc3\xab")});
    ASSERT_TRUE(waitForChanges(3));
    EXPECT_EQ(changes[2], (Changes{keys({"prefs/name"}), {}, {}}));
    EXPECT_EQ(SettingsWrapper<QString>(storage, QStringLiteral("prefs/name")).get(),
              QString::fromUtf8("Zo\xc3\xab"));

    settingsctl({QStringLiteral("unset"), QStringLiteral("prefs/zoom")});
    ASSERT_TRUE(waitForChanges(4));
    EXPECT_EQ(changes[3], (Changes{{}, {}, keys({"prefs/zoom"})}));
    EXPECT_FALSE(SettingsWrapper<int>(storage, QStringLiteral("prefs/zoom")).isSet());
    EXPECT_TRUE(problems.empty());
}
#endif

TEST_F(SettingsWatcherTest, ReportsWritesThroughTheSameStorageOnceTheyReachTheFile)
{
    startWatching();
    SettingsWrapper<int> zoom(storage, "prefs/zoom", 1);
    zoom.forceSet(2);
    storage->sync();
    ASSERT_TRUE(waitForChanges(1));
    EXPECT_EQ(changes[0], (Changes{keys({"prefs/zoom"}), {}, {}}));
    zoom.forceSet(5);
    storage->sync();
    ASSERT_TRUE(waitForChanges(2));
    EXPECT_EQ(changes[1], (Changes{{}, keys({"prefs/zoom"}), {}}));
}

TEST_F(SettingsWatcherTest, AFileWrittenAgainWithTheSameValuesIsNoChange)
{
    replaceFile("[General]\na=1\nb=two\n");
    startWatching();

    replaceFile("[General]\na=1\nb=two\n");
    replaceFile("[General]\nb = two\na=1\n");  // other order, spaces that Qt drops
    edit({});                                  // a process that syncs nothing
    runEventLoopFor(20 * testDelayMs);
    edit({QStringLiteral("c=3")});
    ASSERT_TRUE(waitForChanges(1));
    runEventLoopFor(4 * testDelayMs);
    ASSERT_EQ(changes.size(), 1U) << "a change signal without a change";
    EXPECT_EQ(changes[0], (Changes{keys({"c"}), {}, {}}));
}

// A program that rewrites the file in place, in parts: it cuts the file to nothing, then pauses
// before each part. Each pause is shorter than the delay, both together longer, so that a read
// a delay after the first sign of the rewrite would fall between the parts.
struct InPlaceRewrite {
    const char* name;
    std::vector<QByteArray> parts;
    friend void PrintTo(const InPlaceRewrite& rewrite, std::ostream* out) { *out << rewrite.name; }
};

class InPlaceRewriteTest : public SettingsWatcherTest,
                           public ::testing::WithParamInterface<InPlaceRewrite> {};

TEST_P(InPlaceRewriteTest, IsReportedOnlyOnceWhole)
{
    replaceFile("[General]\na=1\nb=1\nc=1\n");
    startWatching();
    watcher->setDelay(pausingDelayMs);
    // What a slot sees in the storage: never the default of a key that the file still holds.
    std::vector<int> seen;
    QObject::connect(watcher.get(), &SettingsWatcher::settingsChanged, [this, &seen] {
        seen.push_back(storage->getInt("a", -1));
        seen.push_back(storage->getInt("c", -1));
    });

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QByteArray& part : GetParam().parts) {
        runEventLoopFor(pausingDelayMs * 3 / 5);
        ASSERT_EQ(file.write(part), part.size());
        ASSERT_TRUE(file.flush());
    }
    file.close();
    ASSERT_EQ(fileText(), QByteArray("[General]\na=1\nb=2\nc=1\n"));

    ASSERT_TRUE(waitForChanges(1));
    runEventLoopFor(4 * pausingDelayMs);
    ASSERT_EQ(changes.size(), 1U) << "a part of the file was reported";
    EXPECT_EQ(changes[0], (Changes{{}, keys({"b"}), {}}));
    EXPECT_EQ(seen, (std::vector<int>{1, 1}));
    EXPECT_EQ(storage->getInt("b", -1), 2);
    EXPECT_TRUE(problems.empty()) << utf8(problems.front());
}

INSTANTIATE_TEST_SUITE_P(SettingsWatcher, InPlaceRewriteTest,
                         ::testing::Values(InPlaceRewrite{"PartsEndingAtALineEnd",
                                                          {"[General]\na=1\nb=2\n", "c=1\n"}},
                                           // The first part alone would be a file that is refused.
                                           InPlaceRewrite{"PartsSplittingAGroupName",
                                                          {"[Gen", "eral]\na=1\nb=2\nc=1\n"}}),
                         [](const ::testing::TestParamInfo<InPlaceRewrite>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SettingsWatcherTest, ABurstOfWritesIsReportedOnce)
{
    replaceFile("[General]\na=0\n");
    startWatching();
    watcher->setDelay(pausingDelayMs);

    // Longer than the delay as a whole, never resting for a whole delay; renames and
    // rewrites in place mixed.
    for (int value = 1; value <= 10; ++value) {
        const QByteArray text = "[General]\na=" + QByteArray::number(value) + "\n";
        if (value % 2 == 0) {
            replaceFile(text);
        } else {
            writeInPlace(text);
        }
        runEventLoopFor(pausingDelayMs / 5);
    }
    ASSERT_TRUE(waitForChanges(1));
    runEventLoopFor(4 * pausingDelayMs);
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0], (Changes{{}, keys({"a"}), {}}));
    EXPECT_EQ(storage->getInt("a", 0), 10);
}

// Waiting for the file to rest has an end: a file that is written again and again is still
// read, once it held still while it was read (here every write is between two reads).
TEST_F(SettingsWatcherTest, AFileThatNeverRestsIsStillRead)
{
    replaceFile("[General]\na=0\n");
    startWatching();
    int seen = -1;
    QObject::connect(watcher.get(), &SettingsWatcher::settingsChanged,
                     [this, &seen] { seen = storage->getInt("a", -1); });

    const QDeadlineTimer deadline(signalTimeoutMs);
    int written = 0;
    while (changes.empty() && !deadline.hasExpired()) {
        writeInPlace("[General]\na=" + QByteArray::number(++written) + "\n");
        runEventLoopFor(testDelayMs / 5);
    }
    ASSERT_FALSE(changes.empty()) << "not read while it was written " << written << " times";
    EXPECT_EQ(changes[0], (Changes{{}, keys({"a"}), {}}));
    EXPECT_GT(seen, 0);
}

// Sets an environment variable for the life of the object.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentVariable()
    {
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST_F(SettingsWatcherTest, LeavesNothingInTheTemporaryFolder)
{
    const QString temporary = folderPath("tmp");
    ASSERT_TRUE(QDir().mkdir(temporary));
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const EnvironmentVariable unixTemporary("TMPDIR", temporaryName);
    const EnvironmentVariable windowsTemporary("TMP", temporaryName);
    const EnvironmentVariable windowsFallback("TEMP", temporaryName);
    if (QFileInfo(QDir::tempPath()) != QFileInfo(temporary)) {
        GTEST_SKIP() << "the temporary folder stays " << utf8(QDir::tempPath());
    }

    replaceFile("[General]\na=1\n");
    startWatching();
    replaceFile("[General]\na=2\n");
    ASSERT_TRUE(waitForChanges(1));
    writeInPlace("[General]\na=3\n");
    ASSERT_TRUE(waitForChanges(2));
    EXPECT_EQ(storage->getInt("a", 0), 3);
    EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                        | QDir::System),
              QStringList());
}

struct BrokenFile {
    const char* name;
    QByteArray text;
    const char* reason;
    friend void PrintTo(const BrokenFile& file, std::ostream* out) { *out << file.name; }
};

class BrokenFileTest : public SettingsWatcherTest,
                       public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenFileTest, IsReportedLeftAloneAndReadAgainOnceMended)
{
    replaceFile("[General]\nvolume=1\nname=x\n");
    startWatching();

    replaceFile(GetParam().text);
    ASSERT_TRUE(waitForProblems(1));
    EXPECT_TRUE(contains(problems[0], GetParam().reason)) << utf8(problems[0]);
    EXPECT_TRUE(contains(problems[0], utf8(path).c_str())) << utf8(problems[0]);
    EXPECT_EQ(watcher->problem(), problems[0]);
    runEventLoopFor(10 * testDelayMs);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(fileText(), GetParam().text) << "the watcher wrote the file";
    // The storage keeps what it held.
    EXPECT_EQ(storage->getInt("volume", 0), 1);
    EXPECT_EQ(storage->keys().size(), 2U);

    replaceFile("[General]\nvolume=2\nname=x\n");
    ASSERT_TRUE(waitForChanges(1));
    ASSERT_EQ(problems.size(), 2U);
    EXPECT_EQ(problems[1], QString());
    EXPECT_TRUE(watcher->problem().isEmpty());
    EXPECT_EQ(changes[0], (Changes{{}, keys({"volume"}), {}}));
    EXPECT_EQ(storage->getInt("volume", 0), 2);
}

INSTANTIATE_TEST_SUITE_P(
    SettingsWatcher, BrokenFileTest,
    ::testing::Values(BrokenFile{"UnclosedGroup", "[General\nvolume=3\n",
                                 "line 1 has a section name without its closing ']'"},
                      BrokenFile{"LineWithoutEquals", "volume=3\njust words\n",
                                 "line 2 is neither a section, a key nor a comment"},
                      BrokenFile{"HashComment", "[General]\n# volume is 3\n",
                                 "line 2 is neither a section, a key nor a comment"}),
    [](const ::testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

TEST_F(SettingsWatcherTest, AVanishedFileIsReportedAndReadAgainWhenItIsBack)
{
    edit({QStringLiteral("a=1"), QStringLiteral("b=1")});
    startWatching();

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(waitForProblems(1));
    EXPECT_TRUE(contains(problems[0], "no longer exists")) << utf8(problems[0]);
    EXPECT_EQ(storage->getInt("a", 0), 1) << "the storage keeps what it held";
    EXPECT_FALSE(QFileInfo::exists(path)) << "the watcher wrote the file";

    replaceFile("[General]\na=1\nb=2\n");
    ASSERT_TRUE(waitForChanges(1));
    EXPECT_EQ(problems.back(), QString());
    EXPECT_EQ(changes[0], (Changes{{}, keys({"b"}), {}}));
    EXPECT_EQ(storage->getInt("b", 0), 2);
}

TEST_F(SettingsWatcherTest, AFolderInPlaceOfTheFileIsReportedUntilTheFileIsBack)
{
    edit({QStringLiteral("a=1")});
    startWatching();

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    ASSERT_TRUE(waitFor([&] { return contains(watcher->problem(), "it is a folder"); }))
        << utf8(watcher->problem());
    EXPECT_TRUE(changes.empty());

    ASSERT_TRUE(QDir().rmdir(path));
    edit({QStringLiteral("a=1"), QStringLiteral("c=1")});
    ASSERT_TRUE(waitForChanges(1));
    EXPECT_TRUE(watcher->problem().isEmpty());
    EXPECT_EQ(changes[0], (Changes{keys({"c"}), {}, {}}));
}

TEST_F(SettingsWatcherTest, AFileInFoldersThatDoNotExistYetIsSeenOnceWritten)
{
    path = folderPath("not/there/yet/settings.ini");
    startWatching();
    EXPECT_TRUE(watcher->problem().isEmpty());

    edit({QStringLiteral("a=1")});  // makes the folders and the file
    ASSERT_TRUE(waitForChanges(1));
    EXPECT_EQ(changes[0], (Changes{keys({"a"}), {}, {}}));
    EXPECT_EQ(storage->getInt("a", 0), 1);
}

TEST_F(SettingsWatcherTest, AFileBrokenBeforeTheWatchBeginsIsItsProblemFromTheStart)
{
    replaceFile("[General]\na=1\n");
    storage = std::make_shared<QSettingsStorage>(path);
    replaceFile("[General\na=1\n");
    const SettingsWatcher early(storage);
    EXPECT_TRUE(contains(early.problem(), "FormatError")) << utf8(early.problem());
}

TEST(SettingsWatcher, NeedsAStorage)
{
    EXPECT_THROW(SettingsWatcher(nullptr), std::invalid_argument);
}

// Root reads a file whatever its mode: the watcher runs in a process without root's
// capabilities, and reports on its standard output.
TEST_F(SettingsWatcherTest, AnUnreadableFileIsReportedUntilItCanBeReadAgain)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows only an access control list keeps a file's owner from reading "
                    "it; a file's mode is its read-only attribute";
#else
    edit({QStringLiteral("a=1")});
    QStringList command;
    if (::geteuid() == 0) {
        command << QStringLiteral("setpriv") << QStringLiteral("--inh-caps=-all")
                << QStringLiteral("--bounding-set=-all") << QStringLiteral("--no-new-privs");
    }
    for (const char* const* item = testing_support::emulator; *item != nullptr; ++item) {
        command << QString::fromUtf8(*item);
    }
    command << QString::fromUtf8(SETTINGSWRAPPER_WATCH_PROBE) << path;
    QProcess probe;
    probe.start(command.takeFirst(), command);
    ASSERT_TRUE(probe.waitForStarted(processTimeoutMs)) << utf8(probe.errorString());
    QStringList lines;
    const auto nextLine = [&]() -> QString {
        while (!probe.canReadLine()) {
            if (!probe.waitForReadyRead(signalTimeoutMs)) {
                return QStringLiteral("(nothing: %1)")
                    .arg(QString::fromLocal8Bit(probe.readAllStandardError()));
            }
        }
        QString line = QString::fromUtf8(probe.readLine()).trimmed();
        lines.append(line);
        return line;
    };
    const QString ready = nextLine();
    if (ready != QStringLiteral("ready")) {
        probe.kill();
        probe.waitForFinished();
        GTEST_SKIP() << "the watcher cannot run without root's capabilities: " << utf8(ready);
    }

    ASSERT_TRUE(QFile::setPermissions(path, {}));
    const QString problem = nextLine();
    EXPECT_TRUE(problem.startsWith(QStringLiteral("problem cannot read")));
    EXPECT_TRUE(contains(problem, "permission denied")) << utf8(problem);

    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(nextLine(), QStringLiteral("problem"));
    edit({QStringLiteral("a=2")});
    EXPECT_EQ(nextLine(), QStringLiteral("changed - a -"));

    probe.closeWriteChannel();
    EXPECT_TRUE(probe.waitForFinished(processTimeoutMs));
    EXPECT_EQ(probe.exitCode(), 0) << utf8(lines.join(QLatin1Char('\n')));
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    const QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
