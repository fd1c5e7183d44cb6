#include "file/WriteLock_p.h"

#include "file/FileAccess_p.h"
#include "file/QtLockFile_p.h"

#include <ZQtUtil/Utf8.h>

#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <string>
#include <thread>

#if defined(Q_OS_UNIX)
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

namespace Zelkar::App::storage {

namespace {

// QLockFile's own wait doubles its pause up to five seconds, while writers of one settings
// file hold it for moments: this one looks again every few milliseconds.
constexpr std::chrono::milliseconds pause{5};

std::string utf8(const QString& text)
{
    return Zelkar::Util::QStringToUtf8(text);
}

#if defined(Q_OS_UNIX)
// The lock file's owner, by name where the system has one for them.
std::string ownerOf(const QString& lockFile)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(lockFile).constData(), &status) != 0) {
        return {};
    }
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(status.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0
        && found != nullptr) {
        return "user '" + std::string(found->pw_name) + "'";
    }
    return "uid " + std::to_string(status.st_uid);
}
#else
std::string ownerOf(const QString& /*lockFile*/)
{
    return {};
}
#endif

// Who holds the lock, as far as the lock file tells: what it says of its process, and whose
// file it is.
std::string holderOf(const QLockFile& lock, const QString& lockFile)
{
    qint64 pid = 0;
    QString host;
    QString program;
    std::string holder;
    if (lock.getLockInfo(&pid, &host, &program)) {
        holder = "process " + std::to_string(pid);
        if (!program.isEmpty()) {
            holder += " ('" + utf8(program) + "')";
        }
        if (!host.isEmpty()) {
            holder += " on host '" + utf8(host) + "'";
        }
    } else if (QFileInfo::exists(lockFile)) {
        holder = "no process named in it";
    }
    const std::string owner = ownerOf(lockFile);
    if (!owner.empty()) {
        holder += (holder.empty() ? "" : ", ") + std::string("a file of ") + owner;
    }
    return holder.empty() ? std::string() : " (" + holder + ")";
}

}  // namespace

WriteLock::WriteLock(const QString& fileName, std::chrono::milliseconds timeout)
    : m_lock(fileName + QStringLiteral(".lock"))
{
    const QString lockFile = fileName + QStringLiteral(".lock");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    removeAbandonedQtLock(fileName, deadline);
    while (!m_lock.tryLock(0)) {
        if (m_lock.error() != QLockFile::LockFailedError) {
            throw std::runtime_error(writeErrorReason(
                fileName, QStringLiteral("its lock file '%1' cannot be made").arg(lockFile)));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("its lock file '" + utf8(lockFile) + "' is still held after "
                                     + std::to_string(timeout.count()) + " ms"
                                     + holderOf(m_lock, lockFile));
        }
        std::this_thread::sleep_for(pause);
    }
}

}  // namespace Zelkar::App::storage
