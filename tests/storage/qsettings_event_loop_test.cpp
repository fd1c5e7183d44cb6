#include <SettingsWrapper/QSettingsStorage.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

// A program with an event loop: QSettings would write the file by itself soon after a change,
// without the storage's checks and without reporting a failure. The storage writes from the
// event loop instead, through the same checks, and keeps the failure for the program to read.

namespace {

using Zelkar::App::QSettingsStorage;

class EventLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        application = std::make_unique<QCoreApplication>(argc, argv);
    }

    void TearDown() override { application.reset(); }

    // Runs the event loop until it has nothing left to do at once.
    static void runEventLoop()
    {
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
    }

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

    static bool contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    int argc = 1;
    char name[16] = "event_loop_test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));
};

TEST_F(EventLoopTest, ChangesAreWrittenSoonAfterTheyAreMade)
{
    QSettingsStorage storage(path);
    storage.setInt("volume", 42);
    storage.setString("name", "x");
    EXPECT_FALSE(QFile::exists(path));
    runEventLoop();
    EXPECT_EQ(fileText(), QByteArray("[General]\nname=x\nvolume=42\n"));
    EXPECT_EQ(storage.deferredWriteError(), "");
}

struct LaterChange {
    const char* name;
    QByteArray appended;
    const char* reason;
    friend void PrintTo(const LaterChange& change, std::ostream* out) { *out << change.name; }
};

class LaterChangeTest : public EventLoopTest, public ::testing::WithParamInterface<LaterChange> {};

// Another program changes the file after it was opened into one that QSettings reads with a
// format error; the write from the event loop is refused like sync(), and leaves the file as it
// is.
TEST_P(LaterChangeTest, RefusesTheWriteFromTheEventLoopAndReportsIt)
{
    writeFile("[General]\nname=x\n");
    {
        QSettingsStorage storage(path);
        const QByteArray changed = "[General]\nname=x\n" + GetParam().appended;
        writeFile(changed);
        storage.setInt("volume", 42);
        runEventLoop();
        EXPECT_EQ(fileText(), changed);
        const std::string error = storage.deferredWriteError();
        EXPECT_TRUE(contains(error, "cannot write '" + path.toStdString() + "'")) << error;
        EXPECT_TRUE(contains(error, GetParam().reason)) << error;
        EXPECT_EQ(storage.getInt("volume", 0), 42);  // still pending
        try {
            storage.sync();
            ADD_FAILURE() << "sync() wrote the file";
        } catch (const std::runtime_error& thrown) {
            EXPECT_EQ(thrown.what(), error);
        }
        runEventLoop();
        EXPECT_EQ(fileText(), changed);
    }
    runEventLoop();
    EXPECT_EQ(fileText(), "[General]\nname=x\n" + GetParam().appended);
}

INSTANTIATE_TEST_SUITE_P(
    QSettingsStorage, LaterChangeTest,
    ::testing::Values(LaterChange{"HashComment", "# edited by hand\n",
                                  "line 3 is neither a section, a key nor a comment"},
                      LaterChange{"UnparsableLine", "not a setting\n",
                                  "line 3 is neither a section, a key nor a comment"},
                      LaterChange{"UnclosedSection", "[State\ndocks=1\n",
                                  "line 3 has a section name without its closing ']'"}),
    [](const ::testing::TestParamInfo<LaterChange>& info) { return std::string(info.param.name); });

// What another program added meanwhile, a value of its own type among it, is kept.
TEST_F(EventLoopTest, TheWriteKeepsWhatAnotherProgramAddedMeanwhile)
{
    writeFile("[General]\nname=x\n");
    QSettingsStorage storage(path);
    const QByteArray added
        = "[State]\ndocks=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\vDockLayout\\0\\0\\0\\0\\x2)\n";
    writeFile("[General]\nname=x\n; by hand\n" + added);
    storage.setInt("volume", 42);
    runEventLoop();
    EXPECT_EQ(storage.deferredWriteError(), "");
    EXPECT_EQ(fileText(), "[General]\nname=x\nvolume=42\n; by hand\n" + added);
}

TEST_F(EventLoopTest, AFailedWriteIsKeptForTheProgramAndTriedAgainWithTheNextChange)
{
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    path = blocker + QStringLiteral("/settings.ini");
    QSettingsStorage storage(path);
    storage.setInt("volume", 42);
    runEventLoop();
    const std::string error = storage.deferredWriteError();
    EXPECT_TRUE(contains(error, "cannot write '" + path.toStdString() + "'")) << error;
    EXPECT_TRUE(contains(error, "cannot be created")) << error;

    ASSERT_TRUE(QFile::remove(blocker));
    storage.setInt("later", 7);
    runEventLoop();
    EXPECT_EQ(storage.deferredWriteError(), "");
    EXPECT_EQ(fileText(), QByteArray("[General]\nlater=7\nvolume=42\n"));
}

// A lock that another program keeps (or another user made) holds the event loop for no longer
// than the storage's lock timeout; the write then fails like any other and is tried again.
TEST_F(EventLoopTest, AHeldLockStopsTheEventLoopsWriteOnlyForTheLockTimeout)
{
    path = dir.filePath(QStringLiteral("settings.ini"));
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    ASSERT_TRUE(lock->tryLock(0));
    QSettingsStorage storage(path);
    storage.setLockTimeout(std::chrono::milliseconds(50));
    storage.setInt("volume", 42);
    runEventLoop();
    const std::string error = storage.deferredWriteError();
    EXPECT_TRUE(contains(error, ".lock' is still held after 50 ms")) << error;

    lock.reset();
    storage.setInt("later", 7);
    runEventLoop();
    EXPECT_EQ(storage.deferredWriteError(), "");
    EXPECT_EQ(fileText(), QByteArray("[General]\nlater=7\nvolume=42\n"));
}

}  // namespace
