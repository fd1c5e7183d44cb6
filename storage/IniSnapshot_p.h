#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>
#include <variant>

// What a settings file holds, read the way Qt reads it but apart from Qt's own copy: Qt keeps
// one parsed copy of each file per process, which every QSettings on that file shares and
// which a read of a broken file overwrites. So the file's bytes are read once and parsed from a
// private copy; the application's settings are not touched.

namespace Zelkar::App::storage {

/// Each key, as QSettings names it, with its value's serialised form: equal forms, equal values.
using IniValues = std::map<QString, QByteArray>;

/// The file is not there (nor a folder in its place).
struct MissingFile {};

/// Why the file cannot be read or parsed, naming the file.
struct UnreadableFile {
    std::string reason;
};

using IniSnapshot = std::variant<IniValues, MissingFile, UnreadableFile>;

/// Reads `fileName` as Qt would, through a copy in `scratchFolder`, refusing what
/// QSettingsStorage refuses. Throws std::bad_alloc when memory runs out.
IniSnapshot readIniSnapshot(const QString& fileName, const QString& scratchFolder);

/// The keys that differ between two snapshots.
struct KeyChanges {
    QStringList added;
    QStringList changed;
    QStringList removed;
    bool empty() const { return added.isEmpty() && changed.isEmpty() && removed.isEmpty(); }
};

KeyChanges changesBetween(const IniValues& before, const IniValues& after);

}  // namespace Zelkar::App::storage
