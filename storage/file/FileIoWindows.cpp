#include "file/FileIo_p.h"

#include "file/FileAccess_p.h"

#include <ZQtUtil/Utf8.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <string>

// Windows keeps what a file may be read by in its ACL, which a new file takes from its folder
// (a user's profile is the user's alone); links, FIFOs and sticky folders are no concern there.

namespace Zelkar::App::storage {

namespace {

[[noreturn]] void fail(const QString& reason)
{
    throw std::runtime_error(Zelkar::Util::QStringToUtf8(reason));
}

std::string sizeLimitText()
{
    return std::to_string(maxSettingsFileSize) + " bytes (the limit for a settings file)";
}

void requireRegular(const QFileInfo& info)
{
    if (info.isDir()) {
        throw FileRefused("it is a folder");
    }
    if (!info.isFile()) {
        throw FileRefused("it is not a regular file");
    }
    if (info.size() > maxSettingsFileSize) {
        throw FileRefused("it is larger than " + sizeLimitText());
    }
}

}  // namespace

std::optional<QByteArray> readSettingsFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists()) {
        return std::nullopt;
    }
    requireRegular(info);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists()) {
            return std::nullopt;  // removed since
        }
        fail(QString::fromStdString(readErrorReason(fileName)));
    }
    if (file.size() > maxSettingsFileSize) {
        throw FileRefused("it is larger than " + sizeLimitText());
    }
    // readAll(), not read(limit): QIODevice::read(n) allocates n bytes at once.
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        fail(file.errorString());
    }
    if (text.size() > maxSettingsFileSize) {
        throw FileRefused("it is larger than " + sizeLimitText());
    }
    return text;
}

void makeSettingsFolder(const QString& folder)
{
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error("its folder " + quotedName(folder) + " cannot be created");
    }
}

void writeSettingsFile(const QString& fileName, const QByteArray& text)
{
    if (text.size() > maxSettingsFileSize) {
        throw FileRefused("the new text would be larger than " + sizeLimitText());
    }
    const QFileInfo info(fileName);
    if (info.exists()) {
        requireRegular(info);
    }
    // QSaveFile replaces the file with MoveFileEx, which flushes the new file first.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly)) {
        fail(out.errorString());
    }
    if (out.write(text) != text.size()) {
        const QString error = out.errorString();
        out.cancelWriting();
        fail(error);
    }
    if (!out.commit()) {
        fail(out.errorString());
    }
}

}  // namespace Zelkar::App::storage
