#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <variant>

// What a settings file holds, read with the library's own INI reader straight from the file's
// bytes: nothing of any storage's state is touched.

namespace Zelkar::App::storage {

/// Each key, as QSettings names it, with a form of its value: equal forms, equal values.
using IniValues = std::map<QString, QByteArray>;

/// The file is not there (nor a folder in its place).
struct MissingFile {};

/// Why the file cannot be read or is malformed, naming the file.
struct UnreadableFile {
    std::string reason;
};

using IniSnapshot = std::variant<IniValues, MissingFile, UnreadableFile>;

/// Reads `fileName` as QSettingsStorage reads it, refusing what it refuses. Throws
/// std::bad_alloc when memory runs out.
IniSnapshot readIniSnapshot(const QString& fileName);

/// The keys that differ between two snapshots.
struct KeyChanges {
    QStringList added;
    QStringList changed;
    QStringList removed;
    bool empty() const { return added.isEmpty() && changed.isEmpty() && removed.isEmpty(); }
};

KeyChanges changesBetween(const IniValues& before, const IniValues& after);

}  // namespace Zelkar::App::storage
