#include "file/QtLockFile_p.h"

#if defined(Q_OS_UNIX)
#include "file/Descriptor_p.h"
#endif

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#if defined(Q_OS_LINUX)
#include <sys/sysmacros.h>
#endif
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#endif

namespace Zelkar::App::storage {

#if defined(Q_OS_UNIX)

namespace {

using std::chrono::milliseconds;

// Qt locks its lock file right after creating it and writes its id a moment later; an empty
// file that nobody has locked for this long belongs to no running process.
constexpr milliseconds abandonedAfter(2000);
constexpr milliseconds pollInterval(20);

milliseconds ageOf(const QString& file)
{
    const qint64 age = QFileInfo(file).lastModified().msecsTo(QDateTime::currentDateTime());
    return milliseconds(age < 0 ? -age : age);  // a time in the future counts as old
}

enum class Verdict { LeaveToQt, Abandoned, TooYoung };

#if defined(Q_OS_LINUX)
// Whether the system lists an flock on the file of `opened`, read from /proc/locks without
// taking one: a lock taken here, even for a moment, would make a QLockFile that is locking the
// same file just then go on without its own. Nothing when the list cannot be read.
std::optional<bool> listedAsLocked(const struct stat& opened)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    const QByteArray file = QByteArray::number(static_cast<qulonglong>(major(opened.st_dev)), 16)
                                .rightJustified(2, '0')
        + ':'
        + QByteArray::number(static_cast<qulonglong>(minor(opened.st_dev)), 16)
              .rightJustified(2, '0')
        + ':' + QByteArray::number(static_cast<qulonglong>(opened.st_ino));
    // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234567 0 EOF"; waiting locks follow as "1: ->".
    for (QByteArray line = locks.readLine(); !line.isEmpty(); line = locks.readLine()) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 5 && fields.at(1) == "FLOCK" && fields.at(5) == file) {
            return true;
        }
    }
    return false;
}
#endif

// Whether a process holds the lock on the file open as `lock`: by the system's list where it
// has one, else by trying to take it.
bool heldByAProcess(const Descriptor& lock, const struct stat& opened)
{
#if defined(Q_OS_LINUX)
    if (const std::optional<bool> listed = listedAsLocked(opened)) {
        return *listed;
    }
#else
    (void)opened;
#endif
    // A holder keeps its lock until it removes the file; a failure here means it runs.
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        return true;
    }
    ::flock(lock.get(), LOCK_UN);
    return false;
}

Verdict judge(const QString& lockFile, const QByteArray& lockName, const Descriptor& lock)
{
    if (lock.get() < 0) {
        return Verdict::LeaveToQt;  // gone, or not ours to open
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(lock.get(), &opened) != 0 || opened.st_size != 0) {
        return Verdict::LeaveToQt;
    }
    // Young files are left alone before anything else is asked: the one who made it is
    // writing its id into it.
    if (ageOf(lockFile) < abandonedAfter) {
        return Verdict::TooYoung;
    }
    if (heldByAProcess(lock, opened)) {
        return Verdict::LeaveToQt;
    }
    if (::stat(lockName.constData(), &named) != 0 || named.st_ino != opened.st_ino
        || named.st_dev != opened.st_dev || named.st_size != 0) {
        return Verdict::LeaveToQt;  // replaced or written meanwhile
    }
    return Verdict::Abandoned;
}

}  // namespace

void removeAbandonedQtLock(const QString& fileName, std::chrono::steady_clock::time_point deadline)
{
    const QString lockFile = fileName + QStringLiteral(".lock");
    const QByteArray lockName = QFile::encodeName(lockFile);
    // Long enough for any lock to grow old; beyond it, whatever keeps the file young is left
    // to Qt.
    const auto end = std::min(deadline, std::chrono::steady_clock::now() + 2 * abandonedAfter);
    while (std::chrono::steady_clock::now() < end) {
        const Descriptor lock(::open(lockName.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        switch (judge(lockFile, lockName, lock)) {
        case Verdict::LeaveToQt:
            return;
        case Verdict::TooYoung:
            break;
        case Verdict::Abandoned: {
            // Qt's own removal of a stale lock runs under this second lock; so does this one,
            // so that no QSettings removes and recreates the file in between.
            QLockFile removal(lockFile + QStringLiteral(".rmlock"));
            if (removal.tryLock(0)) {
                ::unlink(lockName.constData());
            }
            return;
        }
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

#else

void removeAbandonedQtLock(const QString& /*fileName*/,
                           std::chrono::steady_clock::time_point /*deadline*/)
{
}

#endif

}  // namespace Zelkar::App::storage
