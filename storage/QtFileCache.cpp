#include "QtFileCache_p.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace Zelkar::App::storage {

// Only the owner may set the time; for anyone else Qt goes by size and time alone. (macOS names
// the time of a file otherwise, so it takes the way through Qt.)
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)

void makeQtReadAgain(const QString& fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        return;  // Qt creates it and has nothing to read
    }
    constexpr long nanosecondsPerSecond = 1000000000;
    constexpr long millisecond = 1000000;
    struct timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    times[1].tv_nsec += millisecond;
    if (times[1].tv_nsec >= nanosecondsPerSecond) {
        times[1].tv_nsec -= nanosecondsPerSecond;
        ++times[1].tv_sec;
    }
    ::utimensat(AT_FDCWD, name.constData(), times, 0);
}

#else

void makeQtReadAgain(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists()) {
        return;
    }
    QFile file(fileName);
    if (file.open(QIODevice::ReadWrite)) {
        file.setFileTime(info.lastModified().addMSecs(1), QFileDevice::FileModificationTime);
    }
}

#endif

}  // namespace Zelkar::App::storage
