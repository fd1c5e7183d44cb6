#include <SettingsWrapper/QSettingsStorage.h>

#include "support/emulator.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

// What keeps a settings file safe in a folder that other local users share or can write into:
// the modes of new files and folders, what a rewrite keeps, special and oversized files, the
// bounded wait for the lock, links of other users, and durable writes. The cases of another
// user run storage_probe as that user, which takes root; without it they are skipped.

namespace {

using Zelkar::App::QSettingsStorage;
using namespace std::chrono_literals;

constexpr const char* probePath = SETTINGSWRAPPER_STORAGE_PROBE;
constexpr int processTimeoutMs = 60000;
// Users of no account on the machine: the kernel needs none to run a process as them.
constexpr uid_t victim = 64701;
constexpr uid_t attacker = 64702;

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

struct stat statusOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(local(path).constData(), &status), 0) << path.toStdString();
    return status;
}

mode_t modeOf(const QString& path)
{
    return statusOf(path).st_mode & 07777;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_old); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_old;
};

struct ProbeResult {
    bool ran = false;
    int exitCode = -1;
    std::string output;
};

// Runs storage_probe as `user` (and a group of the same number), with the lock timeout given.
ProbeResult runProbeAs(uid_t user, const QStringList& arguments, int lockTimeoutMs = 5000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SETTINGSWRAPPER_PROBE_LOCK_TIMEOUT_MS"),
                       QString::number(lockTimeoutMs));
    process.setProcessEnvironment(environment);
    QStringList command{QStringLiteral("--reuid=%1").arg(user),
                        QStringLiteral("--regid=%1").arg(user), QStringLiteral("--clear-groups")};
    for (const char* const* item = testing_support::emulator; *item != nullptr; ++item) {
        command << QString::fromUtf8(*item);
    }
    command << QString::fromUtf8(probePath) << arguments;
    process.start(QStringLiteral("setpriv"), command);
    ProbeResult result;
    if (!process.waitForStarted(processTimeoutMs) || !process.waitForFinished(processTimeoutMs)) {
        result.output = process.errorString().toStdString();
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.ran = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAll().toStdString();
    return result;
}

class FileSafetyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Root's case of other users: a folder that everyone may enter, to hold their folders.
    void requireOtherUsers()
    {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "running processes as other users takes root";
        }
        ASSERT_EQ(::chmod(local(m_dir.path()).constData(), 0755), 0);
        const ProbeResult probe = runProbeAs(victim, {QStringLiteral("noop")});
        if (!probe.ran || probe.exitCode != 0) {
            GTEST_SKIP() << "cannot run a process as another user: " << probe.output;
        }
    }

    // A folder like /tmp: everyone may write into it, and only an entry's owner may remove it.
    QString stickyFolder()
    {
        QString folder = path(QStringLiteral("shared"));
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_EQ(::chmod(local(folder).constData(), 01777), 0);
        return folder;
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(FileSafetyTest, NewFilesAndFoldersAreTheUsersAloneWhateverTheUmask)
{
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0277}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        const UmaskScope scope(mask);
        const QString top = path(QStringLiteral("app-%1").arg(mask));
        const QString file = top + QStringLiteral("/inner/settings.ini");
        {
            QSettingsStorage storage(file);
            storage.setString("token", "S3cr3t");
            storage.sync();
        }
        EXPECT_EQ(modeOf(file), 0600U);
        EXPECT_EQ(modeOf(top), 0700U);
        EXPECT_EQ(modeOf(top + QStringLiteral("/inner")), 0700U);
    }
}

TEST_F(FileSafetyTest, ARewriteKeepsModeAndExtendedAttributesAndLeavesNoCopy)
{
    const QString file = path(QStringLiteral("settings.ini"));
    writeFile(file, "[General]\nkept=1\n");
    ASSERT_EQ(::chmod(local(file).constData(), 0640), 0);
    const bool attributes
        = ::setxattr(local(file).constData(), "user.origin", "installer", 9, 0) == 0;
    {
        QSettingsStorage storage(file);
        storage.setInt("changed", 2);
        storage.sync();
    }
    EXPECT_EQ(modeOf(file), 0640U);
    if (attributes) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(local(file).constData(), "user.origin", value, sizeof value), 9);
        EXPECT_STREQ(value, "installer");
    }
    EXPECT_EQ(
        QDir(path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("settings.ini")});
}

// An access ACL in the form the kernel keeps it (system.posix_acl_access): the owner may read
// and write, user `reader` may read, nobody else anything.
QByteArray aclGrantingReadTo(uid_t reader)
{
    QByteArray acl;
    const auto add32 = [&acl](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            acl += static_cast<char>((value >> shift) & 0xFF);
        }
    };
    const auto entry = [&](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        add32(tag | (std::uint32_t{permissions} << 16));
        add32(id);
    };
    constexpr std::uint32_t undefined = 0xFFFFFFFF;
    add32(2);                   // version
    entry(0x01, 6, undefined);  // owner rw-
    entry(0x02, 4, reader);     // user reader r--
    entry(0x04, 0, undefined);  // owning group ---
    entry(0x10, 4, undefined);  // mask r--
    entry(0x20, 0, undefined);  // others ---
    return acl;
}

TEST_F(FileSafetyTest, ARewriteKeepsOwnerGroupAndAcl)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a file another owner and group takes root";
    }
    const QString file = path(QStringLiteral("settings.ini"));
    writeFile(file, "[General]\nkept=1\n");
    ASSERT_EQ(::chown(local(file).constData(), victim, attacker), 0);
    ASSERT_EQ(::chmod(local(file).constData(), 0600), 0);
    const QByteArray acl = aclGrantingReadTo(attacker);
    const bool aclKept = ::setxattr(local(file).constData(), "system.posix_acl_access",
                                    acl.constData(), static_cast<std::size_t>(acl.size()), 0)
        == 0;
    const mode_t mode = modeOf(file);
    {
        QSettingsStorage storage(file);
        storage.setInt("changed", 2);
        storage.sync();
    }
    const struct stat status = statusOf(file);
    EXPECT_EQ(status.st_uid, victim);
    EXPECT_EQ(status.st_gid, attacker);
    EXPECT_EQ(status.st_mode & 07777, mode);
    if (aclKept) {
        QByteArray now(acl.size(), '\0');
        EXPECT_EQ(::getxattr(local(file).constData(), "system.posix_acl_access", now.data(),
                             static_cast<std::size_t>(now.size())),
                  acl.size());
        EXPECT_EQ(now, acl);
    }
}

TEST_F(FileSafetyTest, AHardLinkedFileIsRewrittenInPlaceSoBothNamesSeeTheChange)
{
    const QString file = path(QStringLiteral("settings.ini"));
    const QString other = path(QStringLiteral("linked.ini"));
    writeFile(file, "[General]\nkept=1\n");
    ASSERT_EQ(::link(local(file).constData(), local(other).constData()), 0);
    const ino_t inode = statusOf(file).st_ino;
    {
        QSettingsStorage storage(file);
        storage.setInt("changed", 2);
        storage.sync();
    }
    EXPECT_EQ(statusOf(file).st_ino, inode);
    EXPECT_EQ(statusOf(file).st_nlink, 2U);
    EXPECT_EQ(contentOf(other), "[General]\nkept=1\nchanged=2\n");
}

TEST_F(FileSafetyTest, WhatIsNoRegularFileIsRefusedAtOnceAndLeftAlone)
{
    const QString fifo = path(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(local(fifo).constData(), 0600), 0);
    struct Case {
        const char* name;
        QString target;  // what the settings file is, or links to
        const char* kind;
    };
    const std::vector<Case> cases{
        {"a FIFO", fifo, "(a FIFO)"},
        {"a link to a device", QStringLiteral("/dev/zero"), "(a device)"},
        {"a link to a FIFO", fifo, "(a FIFO)"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        QString file = cases[i].target;
        if (i > 0) {
            file = path(QStringLiteral("link%1.ini").arg(i));
            ASSERT_EQ(::symlink(local(cases[i].target).constData(), local(file).constData()), 0);
        }
        const std::string opened = messageOf([&file] { QSettingsStorage storage(file); });
        EXPECT_NE(opened.find(std::string("it is not a regular file ") + cases[i].kind),
                  std::string::npos)
            << opened;
        // One that becomes such a file after it was opened is not written either.
        const QString later = path(QStringLiteral("later%1.ini").arg(i));
        QSettingsStorage storage(later);
        storage.setInt("key", 1);
        ASSERT_EQ(::symlink(local(cases[i].target).constData(), local(later).constData()), 0);
        const std::string written = messageOf([&storage] { storage.sync(); });
        EXPECT_NE(written.find("it is not a regular file"), std::string::npos) << written;
    }
    EXPECT_TRUE(S_ISFIFO(statusOf(fifo).st_mode));
}

TEST_F(FileSafetyTest, AFileAboveTheSizeLimitIsRefusedNeverReadAsEmptyOrReplaced)
{
    const QString file = path(QStringLiteral("settings.ini"));
    writeFile(file, "[General]\nkept=1\n");
    QSettingsStorage storage(file);
    storage.setInt("changed", 2);
    // Sparse: no disk space is taken.
    constexpr off_t aboveLimit = off_t{256} * 1024 * 1024 + 1;
    ASSERT_EQ(::truncate(local(file).constData(), aboveLimit), 0);
    const std::string written = messageOf([&storage] { storage.sync(); });
    EXPECT_NE(written.find("it is larger than 268435456 bytes"), std::string::npos) << written;
    EXPECT_EQ(statusOf(file).st_size, aboveLimit);
    const std::string opened = messageOf([&file] { QSettingsStorage other(file); });
    EXPECT_NE(opened.find("it is larger than 268435456 bytes"), std::string::npos) << opened;
}

TEST_F(FileSafetyTest, TheWaitForAHeldLockEndsNamingTheLockFileAndItsHolder)
{
    const QString file = path(QStringLiteral("settings.ini"));
    auto lock = std::make_unique<QLockFile>(file + QStringLiteral(".lock"));
    ASSERT_TRUE(lock->tryLock(0));
    QSettingsStorage storage(file);
    EXPECT_EQ(storage.lockTimeout(), 5000ms);
    storage.setLockTimeout(100ms);
    storage.setInt("key", 1);
    const std::string message = messageOf([&storage] { storage.sync(); });
    EXPECT_NE(message.find("its lock file '" + local(file).toStdString()
                           + ".lock' is still held after 100 ms (process "
                           + std::to_string(::getpid())),
              std::string::npos)
        << message;
    lock.reset();
    storage.sync();  // the change stayed pending
    EXPECT_EQ(contentOf(file), "[General]\nkey=1\n");
    EXPECT_THROW(storage.setLockTimeout(-1ms), std::invalid_argument);
}

TEST_F(FileSafetyTest, AnotherProgramsLockOnTheFolderStopsNoWrite)
{
    const QString file = path(QStringLiteral("app/settings.ini"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("app"))));
    const int folder = ::open(local(path(QStringLiteral("app"))).constData(), O_RDONLY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_SH), 0);
    QSettingsStorage storage(file);
    storage.setLockTimeout(1000ms);
    storage.setInt("key", 1);
    EXPECT_NO_THROW(storage.sync());
    ::close(folder);
}

TEST_F(FileSafetyTest, AnotherUsersEmptyLockFileInASharedFolderEndsTheWaitNamingItsOwner)
{
    requireOtherUsers();
    if (IsSkipped()) {
        return;
    }
    const QString file = stickyFolder() + QStringLiteral("/settings.ini");
    writeFile(file + QStringLiteral(".lock"), {});
    ASSERT_EQ(::chown(local(file + QStringLiteral(".lock")).constData(), attacker, attacker), 0);
    const ProbeResult result
        = runProbeAs(victim, {QStringLiteral("set-and-sync"), file}, /*lockTimeoutMs=*/300);
    ASSERT_TRUE(result.ran) << result.output;
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_NE(result.output.find(".lock' is still held after 300 ms"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find(std::to_string(attacker)), std::string::npos) << result.output;
}

TEST_F(FileSafetyTest, AWriteFollowsNoLinkThatAnotherUserOwnsInASharedFolder)
{
    requireOtherUsers();
    if (IsSkipped()) {
        return;
    }
    // The victim's own file, which a link of the attacker's in the shared folder points at.
    const QString home = path(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_EQ(::chown(local(home).constData(), victim, victim), 0);
    const QString own = home + QStringLiteral("/own.ini");
    writeFile(own, "[General]\nmine=1\n");
    ASSERT_EQ(::chown(local(own).constData(), victim, victim), 0);
    const QString shared = stickyFolder();
    struct Case {
        uid_t linkOwner;
        bool followed;
    };
    for (const Case& c : {Case{attacker, false}, Case{victim, true}}) {
        SCOPED_TRACE("link of uid " + std::to_string(c.linkOwner));
        const QString link = shared + QStringLiteral("/settings-%1.ini").arg(c.linkOwner);
        ASSERT_EQ(::symlink(local(own).constData(), local(link).constData()), 0);
        ASSERT_EQ(::lchown(local(link).constData(), c.linkOwner, c.linkOwner), 0);
        const ProbeResult result = runProbeAs(victim, {QStringLiteral("set-and-sync"), link});
        ASSERT_TRUE(result.ran) << result.output;
        if (c.followed) {
            EXPECT_EQ(result.exitCode, 0) << result.output;
            EXPECT_EQ(contentOf(own), "[General]\nmine=1\nwritten%20by%20the%20probe=1\n");
        } else {
            EXPECT_EQ(result.exitCode, 3) << result.output;
            EXPECT_NE(result.output.find("it is a link that another user (uid "
                                         + std::to_string(attacker) + ") owns"),
                      std::string::npos)
                << result.output;
            EXPECT_EQ(contentOf(own), "[General]\nmine=1\n");
        }
        EXPECT_TRUE(S_ISLNK(statusOf(link).st_mode));
    }
}

TEST_F(FileSafetyTest, AWriteChangesNoFileThatAnotherUserPutInASharedFolder)
{
    requireOtherUsers();
    if (IsSkipped()) {
        return;
    }
    // Made before the user's program first writes its file there, and open to everyone.
    const QString file = stickyFolder() + QStringLiteral("/settings.ini");
    writeFile(file, "[General]\nplanted=1\n");
    ASSERT_EQ(::chown(local(file).constData(), attacker, attacker), 0);
    ASSERT_EQ(::chmod(local(file).constData(), 0666), 0);
    const ProbeResult result = runProbeAs(victim, {QStringLiteral("set-and-sync"), file});
    ASSERT_TRUE(result.ran) << result.output;
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_NE(result.output.find("it is a file that another user (uid " + std::to_string(attacker)
                                 + ") owns in the shared folder"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(contentOf(file), "[General]\nplanted=1\n");
}

TEST_F(FileSafetyTest, AFolderThatTheUserMayWriteButNotReadStillTakesTheWrite)
{
    requireOtherUsers();
    if (IsSkipped()) {
        return;
    }
    // A drop box: the folder cannot be opened to sync it after the rename.
    const QString box = path(QStringLiteral("box"));
    ASSERT_TRUE(QDir().mkpath(box));
    ASSERT_EQ(::chown(local(box).constData(), victim, victim), 0);
    ASSERT_EQ(::chmod(local(box).constData(), 0300), 0);
    const QString file = box + QStringLiteral("/settings.ini");
    const ProbeResult result = runProbeAs(victim, {QStringLiteral("set-and-sync"), file});
    ASSERT_TRUE(result.ran) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(contentOf(file), "[General]\nwritten%20by%20the%20probe=1\n");
}

// The order of the system calls of one write, as strace shows them: the new file made with
// its final mode, its data synced, the rename, and the folder synced after it.
TEST_F(FileSafetyTest, AWriteSyncsTheDataBeforeTheRenameAndTheFolderAfterIt)
{
    if (*testing_support::emulator != nullptr) {
        GTEST_SKIP() << "strace cannot follow a program under an emulator";
    }
    const QString file = path(QStringLiteral("settings.ini"));
    const QString log = path(QStringLiteral("calls.log"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("strace"),
                  {QStringLiteral("-f"), QStringLiteral("-o"), log, QStringLiteral("-e"),
                   QStringLiteral("trace=openat,fsync,rename,renameat,renameat2"),
                   QString::fromUtf8(probePath), QStringLiteral("set-and-sync"), file});
    if (!process.waitForStarted(processTimeoutMs)) {
        GTEST_SKIP() << "strace is not installed";
    }
    ASSERT_TRUE(process.waitForFinished(processTimeoutMs));
    if (process.exitCode() != 0 && !QFile::exists(file)) {
        GTEST_SKIP() << "strace cannot trace here: " << process.readAll().toStdString();
    }
    QStringList calls = QString::fromUtf8(contentOf(log)).split(QLatin1Char('\n'));
    const QString name = QFile::decodeName(local(file));
    int made = -1;
    int synced = -1;
    int renamed = -1;
    int folderSynced = -1;
    QString tempFd;
    QString folderFd;
    for (int i = 0; i < calls.size(); ++i) {
        const QString& call = calls[i];
        if (made < 0 && call.contains(name + QLatin1Char('.'))
            && !call.contains(QLatin1String(".lock")) && call.contains(QLatin1String("O_CREAT"))) {
            made = i;
            EXPECT_TRUE(call.contains(QLatin1String(", 0600)"))) << call.toStdString();
            tempFd = call.section(QLatin1String("= "), -1).trimmed();
        } else if (made >= 0 && synced < 0
                   && call.contains(QLatin1String("fsync(") + tempFd + QLatin1Char(')'))) {
            synced = i;
        } else if (synced >= 0 && renamed < 0 && call.contains(QLatin1String("rename"))
                   && call.contains(name)) {
            renamed = i;
        } else if (renamed >= 0 && folderFd.isEmpty()
                   && call.contains(QLatin1String("O_DIRECTORY"))) {
            folderFd = call.section(QLatin1String("= "), -1).trimmed();
        } else if (!folderFd.isEmpty()
                   && call.contains(QLatin1String("fsync(") + folderFd + QLatin1Char(')'))) {
            folderSynced = i;
            break;
        }
    }
    EXPECT_GE(made, 0);
    EXPECT_GT(synced, made);
    EXPECT_GT(renamed, synced);
    EXPECT_GT(folderSynced, renamed) << contentOf(log).toStdString();
}

}  // namespace
