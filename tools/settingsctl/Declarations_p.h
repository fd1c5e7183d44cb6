#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The settings that a program declared (SettingsGroup) and described beside its settings file
// (SettingsGroup::writeDescription()). The description is advice from that program, and the
// file may come from anywhere: it is read with a size limit, checked whole, and a description
// that is not of the form SettingsGroup writes counts as none.

namespace settingsctl {

/// One declared setting, as its description gives it. Absent members are null or empty.
struct DeclaredSetting {
    std::string key;  // UTF-8
    QString type;     // "bool", "int", "uint", "double", "string", "strings", "bytes" or an
                      // enumeration's name (then `names` is not empty)
    QJsonValue defaultValue;
    QString description;
    QJsonValue minimum;
    QJsonValue maximum;
    QJsonArray allowed;
    QStringList names;
};

/// What the description beside a settings file says.
struct Declarations {
    enum class Status {
        Absent,     // there is no description file
        Malformed,  // there is one, but it is not a description: `problem` says why
        Read,
    };

    Status status = Status::Absent;
    QString file;         // the description file's path
    std::string problem;  // Malformed: why, naming neither values nor the file
    std::vector<DeclaredSetting> settings;

    /// The setting declared under `key`, or nullptr.
    const DeclaredSetting* find(const std::string& key) const;
};

/// The most bytes of a description file that are read; a larger one is malformed.
constexpr std::int64_t maxDescriptionBytes = std::int64_t{4} * 1024 * 1024;

/// Where a program keeps the description of `settingsFile`: `<file>.settings.json`, as
/// SettingsGroup::descriptionFileOf() names it.
QString descriptionFileOf(const QString& settingsFile);

/// Reads the description of the settings in `settingsFile`. Never throws for what the file
/// holds; a file that cannot be read (no permission, not a regular file) is Malformed too.
Declarations readDeclarations(const QString& settingsFile);

/// `settingsctl declared` on settings without a description: exit status 3.
class NoDescription : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace settingsctl
