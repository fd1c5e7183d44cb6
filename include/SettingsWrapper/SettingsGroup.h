#pragma once

#include <SettingsWrapper/Setting.h>
#include <SettingsWrapper/SettingKey.h>
#include <SettingsWrapper/SettingsStorage.h>
#include <SettingsWrapper/settingswrapper_objects_export.h>

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace Zelkar::App {

class SettingsWatcher;

/// The declared settings of a program over one storage: each with its key, type, default,
/// description and constraint, as a Setting it owns. CMake target `SettingsWrapper::Objects`.
///
/// ```cpp
/// auto group = std::make_unique<SettingsGroup>(storage);
/// Setting* zoom = group->add<int>("view/zoom", 100, "Zoom in percent", {10, 400});
/// QObject::connect(zoom, &Setting::changed, [](const QVariant& value, Setting::Source) {...});
/// ```
///
/// Over a QSettingsStorage the group watches the file (a SettingsWatcher), so that a change
/// that another program makes reaches each setting it touched as `changed(…, OtherProgram)`:
/// the work is in proportion to the keys that changed, not to the settings declared. It also
/// relays the storage's failed writes from the event loop as writeFailed().
///
/// Description file: describe() gives the settings as JSON, writeDescription() writes it
/// beside the settings file (descriptionFileOf()), where `settingsctl declared` shows it and
/// `settingsctl set` refuses what it would refuse (docs/declared-settings.md).
///
/// Thread safety: a QObject of the thread that made it; use it and its settings there.
class SETTINGSWRAPPER_OBJECTS_EXPORT SettingsGroup final : public QObject {
    Q_OBJECT

public:
    explicit SettingsGroup(std::shared_ptr<SettingsStorage> storage, QObject* parent = nullptr);
    ~SettingsGroup() override;
    SettingsGroup(const SettingsGroup&) = delete;
    SettingsGroup& operator=(const SettingsGroup&) = delete;

    /// Declares a setting of type `T` (any type SettingsWrapper takes). Throws
    /// std::invalid_argument when the key is declared already, or the default breaks the
    /// constraint (or is not allowed).
    template <typename T>
    Setting* add(SettingKey key, T defaultValue, const QString& description = QString(),
                 const SettingConstraint& constraint = {})
    {
        return adopt(std::make_unique<detail::TypedSettingAccess<T>>(
                         SettingsWrapper<T>(m_storage, std::move(key), std::move(defaultValue))),
                     description, constraint);
    }

    /// The setting declared under `key`, or nullptr.
    Q_INVOKABLE Zelkar::App::Setting* setting(const QString& key) const;
    /// Every setting, in the order declared.
    QList<Setting*> settings() const;
    /// Removes every stored value of the declared settings, so their defaults apply.
    Q_INVOKABLE void restoreDefaults();
    /// Whether every declared setting reads its default.
    Q_INVOKABLE bool isDefault() const;

    /// The declared settings as JSON: {"settings": [{"key", "type", "default", "description",
    /// "minimum", "maximum", "allowed", "names"}, …]} (absent members are left out).
    QJsonObject describe() const;
    /// Writes describe() to `path` (by default descriptionFileOf() the storage's file), at once;
    /// throws std::runtime_error naming the file and the reason.
    void writeDescription(const QString& path = QString()) const;
    /// Where the description of the settings in `settingsFile` is kept: `<file>.settings.json`.
    static QString descriptionFileOf(const QString& settingsFile);

    const std::shared_ptr<SettingsStorage>& storage() const { return m_storage; }

Q_SIGNALS:
    /// A write that the storage's event loop made failed (QSettingsStorage: the reason that
    /// deferredWriteError() also gives); its changes stay pending.
    void writeFailed(const QString& reason);

private:
    Setting* adopt(std::unique_ptr<detail::SettingAccess> access, const QString& description,
                   const SettingConstraint& constraint);
    void fileChanged(const QStringList& added, const QStringList& changed,
                     const QStringList& removed);

    std::shared_ptr<SettingsStorage> m_storage;
    std::unique_ptr<SettingsWatcher> m_watcher;
    // Children of this object too, so that QML leaves them to C++; destroyed before it.
    std::vector<std::unique_ptr<Setting>> m_settings;
    QHash<QString, Setting*> m_byKey;
};

}  // namespace Zelkar::App
