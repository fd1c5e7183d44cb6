#include "file/FileIo_p.h"

#include "file/Descriptor_p.h"
#include "file/FileAccess_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if defined(__linux__)
#include <sys/xattr.h>
#endif

namespace Zelkar::App::storage {

namespace {

constexpr mode_t privateFile = 0600;
constexpr mode_t privateFolder = 0700;
constexpr mode_t permissionBits = 07777;
constexpr int maxLinkHops = 40;  // as the kernel allows

[[noreturn]] void fail(const std::string& reason)
{
    throw std::runtime_error(reason);
}
[[noreturn]] void refuse(const std::string& reason)
{
    throw FileRefused(reason);
}

std::string systemError(int error)
{
    return std::strerror(error);
}

std::string sizeLimitText()
{
    return std::to_string(maxSettingsFileSize) + " bytes (the limit for a settings file)";
}

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

// A folder is the only kind the messages have always named plainly.
void requireRegular(const struct stat& status)
{
    if (S_ISDIR(status.st_mode)) {
        refuse("it is a folder");
    }
    if (!S_ISREG(status.st_mode)) {
        refuse(std::string("it is not a regular file (") + kindOf(status.st_mode) + ")");
    }
}

void requireSize(qint64 size)
{
    if (size > maxSettingsFileSize) {
        refuse("it is larger than " + sizeLimitText());
    }
}

QByteArray folderOf(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Whether `owner`'s entry in `folder` is one that a user must not trust there: the folder is
// sticky and world-writable (/tmp), and neither the user nor the folder's owner owns the entry.
bool plantedByAnotherUser(uid_t owner, const struct stat& folder)
{
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0
        && owner != ::geteuid() && owner != folder.st_uid;
}

// The file that a write of `path` changes: the end of its chain of links, except that a link
// in a sticky world-writable folder (/tmp) is followed only when the user or the folder's
// owner owns it, as the kernel's protected_symlinks rule does; another user could otherwise
// point the write at any file of this user's.
QByteArray writeTarget(QByteArray path)
{
    for (int hops = 0;; ++hops) {
        struct stat link {};
        if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            return path;
        }
        if (hops == maxLinkHops) {
            refuse("it is a chain of more than " + std::to_string(maxLinkHops) + " links");
        }
        const QByteArray folder = folderOf(path);
        struct stat folderStatus {};
        if (::stat(folder.constData(), &folderStatus) == 0 && (folderStatus.st_mode & S_ISVTX) != 0
            && (folderStatus.st_mode & S_IWOTH) != 0 && link.st_uid != ::geteuid()
            && link.st_uid != folderStatus.st_uid) {
            refuse("it is a link that another user (uid " + std::to_string(link.st_uid)
                   + ") owns in the shared folder '" + folder.toStdString()
                   + "', which a write does not follow");
        }
        std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
        const ssize_t length = ::readlink(path.constData(), target.data(), target.size() - 1);
        if (length < 0) {
            fail(systemError(errno));
        }
        QByteArray next(target.data(), static_cast<int>(length));
        path = QFile::encodeName(QDir::cleanPath(next.startsWith('/')
                                                     ? QFile::decodeName(next)
                                                     : QFile::decodeName(folder + '/' + next)));
    }
}

void writeAll(int descriptor, const QByteArray& text)
{
    const char* data = text.constData();
    qint64 left = text.size();
    off_t at = 0;
    while (left > 0) {
        const ssize_t written = ::pwrite(descriptor, data, static_cast<std::size_t>(left), at);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(systemError(errno));
        }
        data += written;
        left -= written;
        at += written;
    }
}

void syncOrFail(int descriptor)
{
    if (::fsync(descriptor) != 0) {
        fail(systemError(errno));
    }
}

// The folder's own record of the new name, so that a power loss soon after the write brings
// back neither the old file nor, after a first write, no file. Filesystems that cannot sync a
// folder say so with EINVAL; their renames are as durable as they get.
void syncFolder(const QByteArray& folder)
{
    const Descriptor descriptor(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.valid()) {
        // A folder the user may write but not read (a drop box) cannot be opened to sync it;
        // the new file is in place, as durable as the filesystem makes a rename by itself.
        return;
    }
    if (::fsync(descriptor.get()) != 0 && errno != EINVAL && errno != EROFS) {
        fail("its folder cannot be synced: " + systemError(errno));
    }
}

#if defined(__linux__)
std::vector<QByteArray> attributeNames(const QByteArray& path, int descriptor)
{
    for (;;) {
        const ssize_t size = descriptor >= 0 ? ::flistxattr(descriptor, nullptr, 0)
                                             : ::llistxattr(path.constData(), nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP) {
                return {};
            }
            fail(systemError(errno));
        }
        QByteArray list(static_cast<int>(size), '\0');
        const ssize_t got = descriptor >= 0
            ? ::flistxattr(descriptor, list.data(), list.size())
            : ::llistxattr(path.constData(), list.data(), list.size());
        if (got < 0 && errno == ERANGE) {
            continue;  // an attribute was added meanwhile
        }
        if (got < 0) {
            fail(systemError(errno));
        }
        std::vector<QByteArray> names;
        for (const QByteArray& name : list.left(static_cast<int>(got)).split('\0')) {
            if (!name.isEmpty()) {
                names.push_back(name);
            }
        }
        return names;
    }
}

// Gives the new file the old one's extended attributes (its ACL, system.posix_acl_access,
// among them) and takes away those it got from elsewhere (a folder's default ACL): false when
// the system refuses one of them, and the file is then rewritten in place instead.
bool copyAttributes(const QByteArray& from, int to)
{
    try {
        const std::vector<QByteArray> names = attributeNames(from, -1);
        for (const QByteArray& name : names) {
            const ssize_t size = ::lgetxattr(from.constData(), name.constData(), nullptr, 0);
            if (size < 0) {
                return false;
            }
            QByteArray value(static_cast<int>(size), '\0');
            const ssize_t got
                = ::lgetxattr(from.constData(), name.constData(), value.data(), value.size());
            if (got < 0
                || ::fsetxattr(to, name.constData(), value.constData(),
                               static_cast<std::size_t>(got), 0)
                    != 0) {
                return false;
            }
        }
        const std::vector<QByteArray> got = attributeNames(QByteArray(), to);
        return std::all_of(got.begin(), got.end(), [&names, to](const QByteArray& name) {
            return std::find(names.begin(), names.end(), name) != names.end()
                || ::fremovexattr(to, name.constData()) == 0;
        });
    } catch (const std::runtime_error&) {
        return false;
    }
}
#else
bool copyAttributes(const QByteArray& /*from*/, int /*to*/)
{
    return true;
}
#endif

// The group a file made now in `folder` gets: the folder's in a set-group-ID folder, else the
// user's.
gid_t groupOfNewFile(const struct stat& folder)
{
    return (folder.st_mode & S_ISGID) != 0 ? folder.st_gid : ::getegid();
}

// Rewrites the file in place: what keeps its inode, and so its links and everything the inode
// carries. The room is taken before a byte changes, so that a full disk leaves it whole.
void writeInPlace(const QByteArray& path, const struct stat& status, const QByteArray& text)
{
    const Descriptor file(
        ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!file.valid()) {
        fail(systemError(errno));
    }
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0) {
        fail(systemError(errno));
    }
    if (opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
        fail("it was replaced while it was being written");
    }
    requireRegular(opened);
    if (text.size() > opened.st_size) {
        const int error = ::posix_fallocate(file.get(), 0, text.size());
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
            fail(systemError(error));
        }
    }
    writeAll(file.get(), text);
    if (::ftruncate(file.get(), text.size()) != 0) {
        fail(systemError(errno));
    }
    syncOrFail(file.get());
}

QByteArray temporaryName(const QByteArray& path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = path + '.';
    for (int i = 0; i < 6; ++i) {
        name += letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)];
    }
    return name;
}

// The new file beside the old one, with the final mode from the start (the group's bits
// wait until the file has the old one's group, so that nobody of the wrong group can open
// it meanwhile).
int createTemporary(const QByteArray& path, QByteArray& name, mode_t mode)
{
    for (int attempt = 0;; ++attempt) {
        name = temporaryName(path);
        const int file
            = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (file >= 0 || errno != EEXIST || attempt == 100) {
            return file;
        }
    }
}

class RemovedUnlessKept {
public:
    explicit RemovedUnlessKept(const QByteArray& name) : m_name(name) {}
    ~RemovedUnlessKept()
    {
        if (!m_kept) {
            ::unlink(m_name.constData());
        }
    }
    RemovedUnlessKept(const RemovedUnlessKept&) = delete;
    RemovedUnlessKept& operator=(const RemovedUnlessKept&) = delete;
    void keep() { m_kept = true; }

private:
    const QByteArray& m_name;
    bool m_kept = false;
};

enum class Replaced { Yes, NotWithoutLoss };

// Writes the new text beside the file and puts it in the file's place at once.
Replaced replace(const QByteArray& path, const struct stat* old, const QByteArray& text)
{
    const QByteArray folder = folderOf(path);
    struct stat folderStatus {};
    if (::stat(folder.constData(), &folderStatus) != 0) {
        fail(systemError(errno));
    }
    const mode_t finalMode = old != nullptr ? (old->st_mode & permissionBits) : privateFile;
    const bool sameGroup = old == nullptr || groupOfNewFile(folderStatus) == old->st_gid;
    const mode_t startMode
        = sameGroup ? (finalMode & 0777) : (finalMode & 0777 & ~static_cast<mode_t>(S_IRWXG));

    QByteArray name;
    Descriptor file(createTemporary(path, name, startMode));
    if (!file.valid()) {
        if (old != nullptr && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            return Replaced::NotWithoutLoss;  // a folder the user may not write, a file they may
        }
        fail(systemError(errno));
    }
    RemovedUnlessKept temporary(name);
    writeAll(file.get(), text);
    if (old != nullptr) {
        const bool sameOwner = old->st_uid == ::geteuid();
        if ((!sameOwner || !sameGroup)
            && ::fchown(file.get(), sameOwner ? static_cast<uid_t>(-1) : old->st_uid, old->st_gid)
                != 0) {
            return Replaced::NotWithoutLoss;
        }
    }
    // After the owner: a change of owner clears the set-ID bits.
    if (::fchmod(file.get(), finalMode) != 0) {
        fail(systemError(errno));
    }
    if (old != nullptr ? !copyAttributes(path, file.get()) : false) {
        return Replaced::NotWithoutLoss;
    }
    syncOrFail(file.get());
    if (file.close() != 0) {
        fail(systemError(errno));
    }
    if (::rename(name.constData(), path.constData()) != 0) {
        fail(systemError(errno));
    }
    temporary.keep();
    syncFolder(folder);
    return Replaced::Yes;
}

// Why replacing the file would lose what it has, when it would.
bool replacingLoses(const struct stat& status)
{
    const uid_t user = ::geteuid();
    return status.st_nlink > 1 || (status.st_uid != user && user != 0);
}

}  // namespace

std::optional<QByteArray> readSettingsFile(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat named {};
    if (::stat(path.constData(), &named) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;  // a file in the place of a folder on the way: no such file
        }
        fail(errno == EACCES ? std::string("permission denied") : systemError(errno));
    }
    // Judged before the file is opened: opening a FIFO waits for a writer, a device may do
    // anything.
    requireRegular(named);
    requireSize(named.st_size);
    const Descriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.valid()) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;  // removed since
        }
        fail(errno == EACCES ? std::string("permission denied") : systemError(errno));
    }
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0) {
        fail(systemError(errno));
    }
    requireRegular(opened);  // replaced since it was looked at
    requireSize(opened.st_size);
    QByteArray text;
    text.resize(static_cast<int>(opened.st_size));
    qint64 got = 0;
    // Read until the end, which a file that grows meanwhile moves: up to the limit.
    for (;;) {
        if (got == text.size()) {
            if (text.size() > maxSettingsFileSize) {
                refuse("it is larger than " + sizeLimitText());
            }
            text.resize(static_cast<int>(std::min<qint64>(
                std::max<qint64>(qint64{2} * text.size(), 4096), maxSettingsFileSize + 1)));
        }
        const ssize_t read
            = ::read(file.get(), text.data() + got, static_cast<std::size_t>(text.size() - got));
        if (read < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(systemError(errno));
        }
        if (read == 0) {
            break;
        }
        got += read;
    }
    text.resize(static_cast<int>(got));
    return text;
}

void makeSettingsFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(clean).isDir()) {
        return;
    }
    const QString parent = QFileInfo(clean).path();
    if (parent != clean) {
        makeSettingsFolder(parent);
    }
    const QByteArray path = QFile::encodeName(clean);
    if (::mkdir(path.constData(), privateFolder) != 0) {
        if (errno == EEXIST && QFileInfo(clean).isDir()) {
            return;  // made meanwhile
        }
        fail("its folder " + quotedName(clean) + " cannot be created: " + systemError(errno));
    }
    // The umask may have taken more than the group's and others' bits.
    ::chmod(path.constData(), privateFolder);
}

void writeSettingsFile(const QString& fileName, const QByteArray& text)
{
    if (text.size() > maxSettingsFileSize) {
        refuse("the new text would be larger than " + sizeLimitText());
    }
    const QByteArray path = writeTarget(QFile::encodeName(fileName));
    struct stat status {};
    const bool exists = ::lstat(path.constData(), &status) == 0;
    if (!exists && errno != ENOENT && errno != ENOTDIR) {
        fail(systemError(errno));
    }
    if (exists) {
        requireRegular(status);
        // As the kernel's protected_regular rule: a file that another user has put where the
        // user's file would be made is theirs to read, and would receive the user's settings.
        struct stat folderStatus {};
        if (::stat(folderOf(path).constData(), &folderStatus) == 0
            && plantedByAnotherUser(status.st_uid, folderStatus)) {
            refuse("it is a file that another user (uid " + std::to_string(status.st_uid)
                   + ") owns in the shared folder '" + folderOf(path).toStdString()
                   + "', which a write does not change");
        }
        // As QSaveFile and QSettings do: a read-only file stays as it is.
        if (::access(path.constData(), W_OK) != 0) {
            refuse("the file is read-only");
        }
        if (replacingLoses(status)) {
            writeInPlace(path, status, text);
            return;
        }
    }
    if (replace(path, exists ? &status : nullptr, text) == Replaced::NotWithoutLoss) {
        writeInPlace(path, status, text);
    }
}

}  // namespace Zelkar::App::storage
