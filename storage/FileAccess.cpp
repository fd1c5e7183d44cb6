#include "FileAccess_p.h"

#include <ZQtUtil/Utf8.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace Zelkar::App::detail {

namespace {

// The smallest piece of a disk that a new file takes.
constexpr qint64 block = 4096;

// Qt writes the new file beside the old one before it replaces it: on a disk with less room
// than the old file and one block, the new one does not fit. `bytesFree` counts the blocks kept
// for the administrator too, so it says "full" only when nobody could write.
std::optional<std::string> diskFull(const QFileInfo& file, bool anyUser)
{
    QStorageInfo disk(file.absolutePath());
    if (!disk.isValid()) {
        return std::nullopt;
    }
    const qint64 room = anyUser ? disk.bytesFree() : disk.bytesAvailable();
    const qint64 needed = (file.exists() ? file.size() : 0) + block;
    if (room < 0 || room >= needed) {
        return std::nullopt;
    }
    return "its disk is full (" + QByteArray::number(room).toStdString() + " bytes free on "
        + quotedName(disk.rootPath()) + ")";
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

std::optional<std::string> writeBlocker(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QFileInfo folder(info.absolutePath());
    // What Qt checks before it writes: the file opens for writing, or its folder can be made.
    if (info.exists()) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadWrite)) {
            return std::string("the file is read-only");
        }
    } else if (!folder.isDir() && !QDir().mkpath(folder.filePath())) {
        return "its folder " + quotedName(folder.filePath()) + " cannot be created";
    }
    if (!QFileInfo(folder.filePath()).isWritable()) {
        // Qt writes a new file beside the old one and renames it over the old one.
        return "its folder " + quotedName(folder.filePath()) + " is not writable";
    }
    return diskFull(info, true);
}

std::string writeErrorReason(const QString& fileName)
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
    if (const std::optional<std::string> full = diskFull(info, false)) {
        return *full;
    }
    return "Qt reports an access error";
}

}  // namespace Zelkar::App::detail
