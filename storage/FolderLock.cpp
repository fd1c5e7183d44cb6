#include "FolderLock_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace Zelkar::App::storage {

#if defined(Q_OS_UNIX)

namespace {

// Qt replaces the target of a symbolic link, so the folder that changes is the target's.
QString folderOf(const QString& fileName)
{
    const QFileInfo file(fileName);
    const QString target = file.canonicalFilePath();
    return target.isEmpty() ? file.absolutePath() : QFileInfo(target).absolutePath();
}

}  // namespace

FolderLock::FolderLock(const QString& fileName, Kind kind)
{
    const QString folder = folderOf(fileName);
    if (kind == Kind::Exclusive && !QFileInfo::exists(folder)) {
        QDir().mkpath(folder);  // when it cannot be made, the write fails and says why
    }
    const int descriptor
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    const int operation = kind == Kind::Exclusive ? LOCK_EX : LOCK_SH;
    int result = 0;
    do {
        result = ::flock(descriptor, operation);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(descriptor);
        return;
    }
    m_descriptor = descriptor;
}

FolderLock::~FolderLock()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);  // releases the lock
    }
}

#else

FolderLock::FolderLock(const QString& /*fileName*/, Kind /*kind*/) {}

FolderLock::~FolderLock() = default;

#endif

}  // namespace Zelkar::App::storage
