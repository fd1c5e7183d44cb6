#include "IniSnapshot_p.h"

#include "IniProblems_p.h"

#include <ZQtUtil/Utf8.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QVariant>

#include <new>

namespace Zelkar::App::storage {

namespace {

UnreadableFile unreadable(const QString& fileName, const std::string& reason)
{
    return {"cannot read '" + Zelkar::Util::QStringToUtf8(fileName) + "': " + reason};
}

QByteArray serialised(const QVariant& value)
{
    QByteArray form;
    QDataStream stream(&form, QIODevice::WriteOnly);
    stream << value;
    return form;
}

// Parses the text with Qt's own INI reader, from a file of its own: every copy gets a new name,
// as Qt's per-process cache would take an unchanged name, size and time for an unchanged file.
IniSnapshot parsed(const QString& fileName, const QByteArray& text, const QString& scratchFolder)
{
    QTemporaryFile copy(QDir(scratchFolder).filePath(QStringLiteral("copy-XXXXXX.ini")));
    if (!copy.open() || copy.write(text) != text.size() || !copy.flush()) {
        return unreadable(fileName,
                          "cannot copy it to " + Zelkar::Util::QStringToUtf8(scratchFolder)
                              + " to parse it");
    }
    copy.close();
    IniValues values;
    try {
        const QSettings settings(copy.fileName(), QSettings::IniFormat);
        const QStringList keys = settings.allKeys();
        if (settings.status() != QSettings::NoError) {
            return unreadable(fileName, "Qt cannot parse it (QSettings::FormatError)");
        }
        for (const QString& key : keys) {
            values.emplace(key, serialised(settings.value(key)));
        }
    } catch (const std::bad_alloc&) {
        // A corrupt @Variant value makes Qt reserve what its length claims (QSettingsStorage
        // refuses such a file for the same reason).
        return unreadable(fileName,
                          "Qt ran out of memory parsing it (a corrupt @Variant value,"
                          " or memory is short)");
    }
    return values;
}

}  // namespace

IniSnapshot readIniSnapshot(const QString& fileName, const QString& scratchFolder)
{
    const QFileInfo info(fileName);
    if (info.isDir()) {
        return unreadable(fileName, "it is a folder");
    }
    if (!info.exists()) {
        return MissingFile{};
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(fileName)) {
            return MissingFile{};  // removed since it was looked at
        }
        return unreadable(fileName,
                          info.isReadable() ? Zelkar::Util::QStringToUtf8(file.errorString())
                                            : "permission denied");
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return unreadable(fileName, Zelkar::Util::QStringToUtf8(file.errorString()));
    }
    if (const std::optional<std::string> problem = iniTextProblem(text)) {
        return unreadable(fileName, *problem);
    }
    return parsed(fileName, text, scratchFolder);
}

KeyChanges changesBetween(const IniValues& before, const IniValues& after)
{
    KeyChanges changes;
    auto old = before.begin();
    auto now = after.begin();
    // Both maps are sorted by key: one pass over the two.
    while (old != before.end() || now != after.end()) {
        if (now == after.end() || (old != before.end() && old->first < now->first)) {
            changes.removed.append(old->first);
            ++old;
        } else if (old == before.end() || now->first < old->first) {
            changes.added.append(now->first);
            ++now;
        } else {
            if (old->second != now->second) {
                changes.changed.append(now->first);
            }
            ++old;
            ++now;
        }
    }
    return changes;
}

}  // namespace Zelkar::App::storage
