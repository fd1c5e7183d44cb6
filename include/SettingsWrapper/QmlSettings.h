#pragma once

#include <SettingsWrapper/Setting.h>
#include <SettingsWrapper/SettingsGroup.h>
#include <SettingsWrapper/settingswrapper_qml_export.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlPropertyMap>
#include <QString>
#include <QVariant>

namespace Zelkar::App {

/// The declared settings of a SettingsGroup as the properties of one QML object, so that QML
/// binds to them by name: `settings.viewZoom` reads the setting "view/zoom" and follows its
/// changes, `settings.viewZoom = 150` writes it. CMake target `SettingsWrapper::Qml`; the QML
/// module `import Zelkar.Settings 1.0` registers its type (docs/qml.md).
///
/// ```cpp
/// QmlSettings settings(group);
/// engine.rootContext()->setContextProperty(QStringLiteral("settings"), &settings);
/// ```
///
/// Names: propertyNameOf() turns each key into its property's name ("view/zoom" is
/// "viewZoom"). The settings are those that the group holds when this object is made.
///
/// Changes: a property changes (and bindings to it are evaluated again) on each
/// Setting::valueChanged() of its setting: this program's writes, reset() and
/// SettingsGroup::restoreDefaults(), and, through the group's watcher, another program's.
///
/// Writes: a QML assignment goes through Setting::setValue(). A value that the setting refuses
/// writes nothing, is reported by writeRefused() (and the setting's own writeRefused()), and the
/// property keeps the stored value.
///
/// Thread safety: a QObject of the group's thread; use it there. The group may be destroyed
/// first: its properties then keep their last values and writes to them are dropped.
class SETTINGSWRAPPER_QML_EXPORT QmlSettings final : public QQmlPropertyMap {
    Q_OBJECT

public:
    /// Throws std::invalid_argument naming the keys when two of the group's settings have one
    /// property name, or a key's name is one that this object uses itself (`keys`, `setting`,
    /// `valueChanged`, `objectName`, …) or none at all (a key without letters or digits).
    explicit QmlSettings(SettingsGroup& group, QObject* parent = nullptr);
    ~QmlSettings() override;
    QmlSettings(const QmlSettings&) = delete;
    QmlSettings& operator=(const QmlSettings&) = delete;

    /// The property name of `key`: its parts between characters other than ASCII letters,
    /// digits and `_`, joined in camel case with the first letter in lower case
    /// ("view/zoom" → "viewZoom", "Editor/font-size" → "editorFontSize"), with a leading `_`
    /// where it would start with a digit ("3d/quality" → "_3dQuality"); empty for a key
    /// without letters, digits or `_`.
    static QString propertyNameOf(const QString& key);

    /// The setting of property `nameOrKey` (a name or the key itself), or nullptr: for its
    /// default, range, description, enumerator names and reset() in QML.
    Q_INVOKABLE Zelkar::App::Setting* setting(const QString& nameOrKey) const;

Q_SIGNALS:
    /// A write of property `name`'s setting through Setting::setValue() (a QML assignment to
    /// the property or to the setting's `value`) was refused for `reason`; nothing was written.
    void writeRefused(const QString& name, const QString& reason);

protected:
    QVariant updateValue(const QString& key, const QVariant& input) override;

private:
    QHash<QString, QPointer<Setting>> m_byName;
};

}  // namespace Zelkar::App
