#include "file/QtLockFile_p.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#if defined(Q_OS_UNIX)
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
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
constexpr milliseconds abandonedAfter(200);
constexpr milliseconds pollInterval(20);

milliseconds ageOf(const QString& file)
{
    const qint64 age = QFileInfo(file).lastModified().msecsTo(QDateTime::currentDateTime());
    return milliseconds(age < 0 ? -age : age);  // a time in the future counts as old
}

class Descriptor {
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor()
    {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

enum class Verdict { LeaveToQt, Abandoned, TooYoung };

Verdict judge(const QString& lockFile, const QByteArray& lockName, const Descriptor& lock)
{
    if (lock.get() < 0) {
        return Verdict::LeaveToQt;  // gone, or not ours to open
    }
    // A holder keeps its lock until it removes the file; a failure here means it runs.
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        return Verdict::LeaveToQt;
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(lock.get(), &opened) != 0 || opened.st_size != 0) {
        return Verdict::LeaveToQt;
    }
    if (::stat(lockName.constData(), &named) != 0 || named.st_ino != opened.st_ino
        || named.st_dev != opened.st_dev) {
        return Verdict::LeaveToQt;  // replaced meanwhile
    }
    return ageOf(lockFile) >= abandonedAfter ? Verdict::Abandoned : Verdict::TooYoung;
}

}  // namespace

void removeAbandonedQtLock(const QString& fileName)
{
    const QString lockFile = fileName + QStringLiteral(".lock");
    const QByteArray lockName = QFile::encodeName(lockFile);
    // Long enough for any lock to grow old; beyond it, whatever keeps the file young is left
    // to Qt.
    const auto deadline = std::chrono::steady_clock::now() + 2 * abandonedAfter;
    while (std::chrono::steady_clock::now() < deadline) {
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

void removeAbandonedQtLock(const QString& /*fileName*/) {}

#endif

}  // namespace Zelkar::App::storage
