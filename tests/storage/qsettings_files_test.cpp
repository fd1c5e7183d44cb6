#include <SettingsWrapper/QSettingsStorage.h>

#include "stored_values.h"
#include "support/emulator.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// QSettingsStorage and the files it works on: what another process reads back, files that it
// must refuse and leave alone, and files and folders that it cannot write.

namespace {

using testing_support::KeyedValue;
using Zelkar::App::QSettingsStorage;

constexpr const char* probePath = SETTINGSWRAPPER_STORAGE_PROBE;
constexpr int processTimeoutMs = 60000;

struct ProbeResult {
    bool ran = false;
    int exitCode = -1;
    std::string output;
};

// Root reads and writes files whatever their mode; Windows has no such user.
bool runsAsRoot()
{
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

// Runs storage_probe. `withoutPrivileges`: as root, through setpriv with every capability
// dropped, so that root is held to the file modes like any other owner (root otherwise reads
// and writes files whatever their mode).
// In a cross build the probe runs through the build's emulator, as the tests themselves do.
ProbeResult runProbe(const QStringList& arguments, bool withoutPrivileges = false)
{
    QStringList command;
    if (withoutPrivileges && runsAsRoot()) {
        command << QStringLiteral("setpriv") << QStringLiteral("--inh-caps=-all")
                << QStringLiteral("--bounding-set=-all") << QStringLiteral("--no-new-privs");
    }
    for (const char* const* item = testing_support::emulator; *item != nullptr; ++item) {
        command << QString::fromUtf8(*item);
    }
    command << QString::fromUtf8(probePath) << arguments;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = command.takeFirst();
    process.start(program, command);
    ProbeResult result;
    if (!process.waitForStarted(processTimeoutMs) || !process.waitForFinished(processTimeoutMs)) {
        result.output = process.errorString().toStdString();
        return result;
    }
    result.ran = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAll().toStdString();
    return result;
}

// Empty when the probe can run without privileges, else why not.
std::string whyNotUnprivileged()
{
    const ProbeResult result = runProbe({QStringLiteral("noop")}, true);
    if (result.ran && result.exitCode == 0) {
        return {};
    }
    return "cannot run a process without root's capabilities (setpriv: " + result.output + ")";
}

// A file's bytes and modification time, to show that nothing touched it.
struct FileState {
    QByteArray bytes;
    QDateTime modified;
    bool operator==(const FileState& other) const
    {
        return bytes == other.bytes && modified == other.modified;
    }
};

FileState stateOf(const QString& path)
{
    QFile file(path);
    FileState state;
    if (file.open(QIODevice::ReadOnly)) {
        state.bytes = file.readAll();
    }
    state.modified = QFileInfo(path).lastModified();
    return state;
}

// The file's lines, each ended by '\n' whatever line end the platform's Qt writes ("\r\n" on
// Windows).
QByteArray linesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? file.readAll() : QByteArray();
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class QSettingsFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Gives the test's folders and files back their rights, so that the folder can be removed.
    void TearDown() override
    {
        for (const QString& path : restricted) {
            QFile::setPermissions(
                path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    void restrict(const QString& path, QFileDevice::Permissions permissions)
    {
        restricted.push_back(path);
        ASSERT_TRUE(QFile::setPermissions(path, permissions)) << path.toStdString();
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));
    std::vector<QString> restricted;
};

TEST_F(QSettingsFilesTest, ValuesWrittenHereReadBackInAnotherProcess)
{
    {
        QSettingsStorage storage(path);
        for (const KeyedValue& entry : testing_support::exactValues()) {
            store(storage, entry);
        }
    }  // the destructor writes the file
    const ProbeResult result = runProbe({QStringLiteral("check-values"), path});
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST_F(QSettingsFilesTest, ValuesWrittenByAnotherProcessReadBackHere)
{
    const ProbeResult result = runProbe({QStringLiteral("write-values"), path});
    ASSERT_TRUE(result.ran && result.exitCode == 0) << result.output;

    const QSettingsStorage storage(path);
    for (const KeyedValue& entry : testing_support::exactValues()) {
        const testing_support::StoredValue read
            = testing_support::load(storage, entry.key, entry.value);
        EXPECT_TRUE(testing_support::sameStoredValue(read, entry.value))
            << entry.key << ": wrote " << testing_support::describeStoredValue(entry.value)
            << ", read " << testing_support::describeStoredValue(read);
    }
}

// The file that release 1.0 of this library wrote for every kind of value (Qt 5, no INI codec:
// every character that is not ASCII as a \x escape): it reads back exactly.
TEST_F(QSettingsFilesTest, ReadsTheFileOfRelease1_0Exactly)
{
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(SETTINGSWRAPPER_STORAGE_TEST_DATA "/written_by_1.0.ini"), path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const ProbeResult result = runProbe({QStringLiteral("check-values-of-release-1.0"), path});
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

struct CorruptFile {
    const char* name;
    QByteArray bytes;
    const char* reason;
    friend void PrintTo(const CorruptFile& file, std::ostream* out) { *out << file.name; }
};

class CorruptFileTest : public QSettingsFilesTest,
                        public ::testing::WithParamInterface<CorruptFile> {};

// QSettings would rewrite such a file from the part it could parse on its next write.
TEST_P(CorruptFileTest, IsRefusedAndLeftUntouched)
{
    writeFile(path, GetParam().bytes);
    const FileState before = stateOf(path);

    for (int attempt = 1; attempt <= 2; ++attempt) {  // Qt caches files within a process
        try {
            const QSettingsStorage storage(path);
            ADD_FAILURE() << "attempt " << attempt << ": the file was accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(contains(error.what(), "'" + path.toStdString() + "'")) << error.what();
            EXPECT_TRUE(contains(error.what(), GetParam().reason)) << error.what();
        }
    }
    EXPECT_TRUE(stateOf(path) == before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("settings.ini")});
}

// The same files, made by another program after the file was opened: the write is refused
// before Qt could write them back mangled.
TEST_P(CorruptFileTest, MadeAfterOpeningIsNotWritten)
{
    writeFile(path, "[General]\nvolume=42\n");
    QSettingsStorage storage(path);
    writeFile(path, GetParam().bytes);
    const FileState before = stateOf(path);
    storage.setInt("volume", 43);
    try {
        storage.sync();
        ADD_FAILURE() << "the file was written";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(contains(error.what(), "cannot write '" + path.toStdString() + "'"))
            << error.what();
        EXPECT_TRUE(contains(error.what(), GetParam().reason)) << error.what();
    }
    EXPECT_TRUE(stateOf(path) == before);
}

INSTANTIATE_TEST_SUITE_P(
    QSettingsStorage, CorruptFileTest,
    ::testing::Values(CorruptFile{"HashComment", "[General]\nvolume=42\n# set by hand\nname=x\n",
                                  "line 3 is neither a section, a key nor a comment"},
                      CorruptFile{"UnclosedGroup", "volume=42\n[window\nwidth=640\n",
                                  "line 2 has a section name without its closing ']'"},
                      CorruptFile{"LineWithoutEquals", "volume=42\njust some words\n",
                                  "line 2 is neither a section, a key nor a comment"},
                      CorruptFile{"LineWithoutEqualsAfterCrLf", "volume=42\r\n\r\n[a]\r\nwords\r\n",
                                  "line 4 is neither a section, a key nor a comment"},
                      CorruptFile{"ByteOrderMarkBeforeAGroup", "\xEF\xBB\xBF[General]\nvolume=42\n",
                                  "line 1 is neither a section, a key nor a comment"},
                      CorruptFile{"BinaryJunk", QByteArray("volume=42\n\x00\x01\x02\xFF", 14),
                                  "line 2 is neither a section, a key nor a comment"}),
    [](const ::testing::TestParamInfo<CorruptFile>& info) { return std::string(info.param.name); });

struct KeptFile {
    const char* name;
    QByteArray bytes;
    const char* key;  // a key the file holds
    std::string value;
    friend void PrintTo(const KeptFile& file, std::ostream* out) { *out << file.name; }
};

class KeptFileTest : public QSettingsFilesTest, public ::testing::WithParamInterface<KeptFile> {};

// Files that QSettings reads without an error, with what it reads of them: a write of another
// key leaves every byte of them as it was and adds its own line.
TEST_P(KeptFileTest, AWriteOfAnotherKeyKeepsEveryByte)
{
    writeFile(path, GetParam().bytes);
    {
        QSettingsStorage storage(path);
        EXPECT_EQ(storage.getString(GetParam().key, "absent"), GetParam().value);
        storage.setInt("zz/added", 7);
        storage.sync();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.startsWith(GetParam().bytes)) << written.toStdString();
    const QSettingsStorage reopened(path);
    EXPECT_EQ(reopened.getString(GetParam().key, "absent"), GetParam().value);
    EXPECT_EQ(reopened.getInt("zz/added", 0), 7);
}

INSTANTIATE_TEST_SUITE_P(
    QSettingsStorage, KeptFileTest,
    ::testing::Values(
        // Qt reads a `#` line with `=` as a key whose name starts with `#`.
        KeptFile{"CommentedOutKey", "[a]\nx=1\n[b]\n#y=2\nz=3\n", "b/#y", "2"},
        KeptFile{"SemicolonComments", "; written by hand\n[a]\nx=1 ; the first\n\n", "a/x", "1"},
        // A UTF-8 byte-order mark before a key drops out of its name, as in Qt 6 (Qt 5 reads it
        // into the name); before a section header QSettings reads it with a format error.
        KeptFile{"ByteOrderMark", "\xEF\xBB\xBFvolume=42\n", "volume", "42"},
        // Escapes that no UTF-8 text can hold are kept, not written back.
        KeptFile{"UnpairedSurrogateEscape", "[General]\ntext=a\\xd800\nname=x\n", "name", "x"},
        KeptFile{"CrLfLineEnds", "[a]\r\nx=1\r\n", "a/x", "1"}),
    [](const ::testing::TestParamInfo<KeptFile>& info) { return std::string(info.param.name); });

TEST_F(QSettingsFilesTest, AFolderInPlaceOfTheFileIsRefused)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("settings.ini")));
    try {
        const QSettingsStorage storage(path);
        FAIL() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(contains(error.what(), "'" + path.toStdString() + "': it is a folder"))
            << error.what();
    }
}

TEST_F(QSettingsFilesTest, AnUnreadableFileIsRefusedAndLeftUntouched)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows only an access control list keeps a file's owner from reading "
                    "it; a file's mode is its read-only attribute";
#endif
    if (const std::string why = whyNotUnprivileged(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    writeFile(path, "[General]\nvolume=42\n");
    const FileState before = stateOf(path);
    restrict(path, {});

    const ProbeResult result = runProbe({QStringLiteral("open"), path}, true);
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_TRUE(contains(result.output, "'" + path.toStdString() + "': permission denied"))
        << result.output;

    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(stateOf(path) == before);
}

TEST_F(QSettingsFilesTest, SyncReportsAReadOnlyFile)
{
    if (const std::string why = whyNotUnprivileged(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    writeFile(path, "[General]\nvolume=42\n");
    const FileState before = stateOf(path);
    restrict(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    restrict(dir.path(),
             QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                 | QFileDevice::ExeOther);

    const ProbeResult result = runProbe({QStringLiteral("set-and-sync"), path}, true);
    EXPECT_TRUE(result.ran) << "the destructor must not throw after a failed sync";
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_TRUE(contains(result.output, "cannot write '" + path.toStdString() + "'"))
        << result.output;
    EXPECT_TRUE(contains(result.output, "the file is read-only")) << result.output;
    EXPECT_TRUE(stateOf(path) == before);
}

TEST_F(QSettingsFilesTest, SyncReportsAFolderThatCannotBeCreated)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows a read-only folder still takes new entries; only an access "
                    "control list keeps them out";
#endif
    if (const std::string why = whyNotUnprivileged(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    restrict(locked,
             QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                 | QFileDevice::ExeOther);
    const QString inside = locked + QStringLiteral("/sub/settings.ini");

    const ProbeResult result = runProbe({QStringLiteral("set-and-sync"), inside}, true);
    EXPECT_TRUE(result.ran) << "the destructor must not throw after a failed sync";
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_TRUE(contains(result.output, "cannot write '" + inside.toStdString() + "'"))
        << result.output;
    EXPECT_TRUE(contains(result.output, "cannot be created")) << result.output;
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/sub")));
}

// A full disk is said to be full. The disk is a small memory file system, mounted in a mount
// namespace of the test's own (as root, or as the root of a user namespace).
TEST_F(QSettingsFilesTest, SyncReportsAFullDisk)
{
#ifdef _WIN32
    GTEST_SKIP() << "the small disk is mounted with unshare and mount, which Windows does not "
                    "have";
#endif
    const QStringList probe = [] {
        QStringList command;
        for (const char* const* item = testing_support::emulator; *item != nullptr; ++item) {
            command << QString::fromUtf8(*item);
        }
        return command << QString::fromUtf8(probePath);
    }();
    const QString script = QStringLiteral(R"sh(
folder=$1; shift
mount -t tmpfs -o size=64k tmpfs "$folder" || exit 90
printf '[General]\nname=x\n' > "$folder/settings.ini"
dd if=/dev/zero of="$folder/filler" bs=4096 2>/dev/null
"$@" set-and-sync "$folder/settings.ini" volume 42
echo "status $?"
cat "$folder/settings.ini"
)sh");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("unshare"),
                  QStringList{QStringLiteral("--mount"), QStringLiteral("--map-root-user"),
                              QStringLiteral("sh"), QStringLiteral("-c"), script,
                              QStringLiteral("sh"), dir.path()}
                      + probe);
    if (!process.waitForStarted(processTimeoutMs) || !process.waitForFinished(processTimeoutMs)
        || process.exitCode() != 0) {
        GTEST_SKIP() << "cannot mount a small file system here: "
                     << process.readAll().toStdString();
    }
    const std::string output = process.readAll().toStdString();
    EXPECT_TRUE(contains(output, "cannot write '" + dir.path().toStdString() + "/settings.ini'"))
        << output;
    EXPECT_TRUE(contains(output, "its disk is full (")) << output;
    EXPECT_TRUE(contains(output, "status 3\n[General]\nname=x\n")) << output;
}

// Qt keeps the first error of a QSettings object for good; a sync that works again must say
// so, and the values set meanwhile must reach the file.
TEST_F(QSettingsFilesTest, SyncWorksAgainOnceTheFolderCanBeCreated)
{
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    writeFile(blocker, "a file where the folder should be");
    const QString blocked = blocker + QStringLiteral("/settings.ini");

    {
        QSettingsStorage unsynced(blocked);
        unsynced.setInt("lost", 1);
    }  // must not throw

    QSettingsStorage storage(blocked);
    storage.setInt("volume", 42);
    try {
        storage.sync();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(contains(error.what(), "cannot write '" + blocked.toStdString() + "'"))
            << error.what();
        EXPECT_TRUE(contains(error.what(), "cannot be created")) << error.what();
    }
    EXPECT_EQ(storage.getInt("volume", 0), 42);

    ASSERT_TRUE(QFile::remove(blocker));
    storage.setInt("later", 7);
    EXPECT_NO_THROW(storage.sync());
    const QByteArray text = linesOf(blocked);
    EXPECT_TRUE(text.contains("volume=42\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("later=7\n")) << text.toStdString();
}

// Windows does not replace a file that another handle holds open without delete sharing, as
// every reader that Qt opens does, for a moment: a write at that moment waits it out instead of
// failing (and, from the destructor, of being lost).
TEST_F(QSettingsFilesTest, AWriteWaitsOutAReaderThatHoldsTheFileOpen)
{
    writeFile(path, "[General]\nname=old\n");
    QSettingsStorage storage(path);
    storage.setString("name", "written");
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    std::thread closer([&reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        reader.close();
    });
    EXPECT_NO_THROW(storage.sync());
    closer.join();
    EXPECT_EQ(linesOf(path), QByteArray("[General]\nname=written\n"));
}

}  // namespace
