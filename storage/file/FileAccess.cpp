#include "file/FileAccess_p.h"

#include <ZQtUtil/Utf8.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#if defined(Q_OS_UNIX)
#include <sys/statvfs.h>
#endif

namespace Zelkar::App::storage {

namespace {

// The smallest piece of a disk that a new file takes.
constexpr qint64 block = 4096;

// Free bytes on the disk that holds `folder`; `anyUser` counts the blocks kept for the
// administrator too. Nothing when the system does not say.
std::optional<qint64> freeBytes(const QString& folder, bool anyUser)
{
#if defined(Q_OS_UNIX)
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0) {
        return std::nullopt;
    }
    return static_cast<qint64>(anyUser ? disk.f_bfree : disk.f_bavail)
        * static_cast<qint64>(disk.f_frsize);
#else
    const QStorageInfo disk(folder);
    if (!disk.isValid()) {
        return std::nullopt;
    }
    return anyUser ? disk.bytesFree() : disk.bytesAvailable();
#endif
}

// Qt writes the new file beside the old one before it replaces it: on a disk with less room
// than the old file and one block, the new one does not fit.
std::optional<std::string> diskFull(const QFileInfo& file, bool anyUser)
{
    const std::optional<qint64> room = freeBytes(file.absolutePath(), anyUser);
    const qint64 needed = (file.exists() ? file.size() : 0) + block;
    if (!room || *room >= needed) {
        return std::nullopt;
    }
    return "its disk is full (" + QByteArray::number(*room).toStdString() + " bytes free)";
}

}  // namespace

std::string quotedName(const QString& fileName)
{
    return "'" + Zelkar::Util::QStringToUtf8(fileName) + "'";
}

std::string readErrorReason(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.isDir()) {
        return "it is a folder";
    }
    if (!info.isReadable()) {
        return "permission denied";
    }
    return "Qt reports an access error";
}

namespace {

// What keeps a write that Qt has tried from working, as far as can be told from outside.
std::optional<std::string> lastingWriteError(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QFileInfo folder(info.absolutePath());
    if (info.exists() && !info.isWritable()) {
        return "the file is read-only";
    }
    if (!folder.isDir()) {
        return "its folder " + quotedName(folder.filePath()) + " cannot be created";
    }
    if (!folder.isWritable()) {
        return "its folder " + quotedName(folder.filePath()) + " is not writable";
    }
    return diskFull(info, false);
}

}  // namespace

std::string writeErrorReason(const QString& fileName, const QString& error)
{
    return lastingWriteError(fileName).value_or(Zelkar::Util::QStringToUtf8(error));
}

bool writeMayPassSoon(const QString& fileName)
{
#ifdef Q_OS_WIN
    return !lastingWriteError(fileName).has_value();
#else
    (void)fileName;
    return false;
#endif
}

}  // namespace Zelkar::App::storage
