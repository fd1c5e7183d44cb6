#pragma once

#include <SettingsWrapper/ReadResult.h>
#include <SettingsWrapper/detail/SettingAccess.h>
#include <SettingsWrapper/settingswrapper_objects_export.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

namespace Zelkar::App {

/// What a declared setting accepts beyond its type: a range for numbers (either end may be
/// left out) and a list of allowed values (for any type). Empty: anything of the type.
struct SettingConstraint {
    QVariant minimum;
    QVariant maximum;
    QVariantList allowed;
};

/// One declared setting as a QObject, for property bindings, widgets and QML: its key, type,
/// default, description and constraint, its value as a QVariant property, and a signal on
/// every real change of the stored value. Made by SettingsGroup::add(), which owns it. CMake
/// target `SettingsWrapper::Objects`.
///
/// Values: numbers are held as `qlonglong` (signed integer types), `qulonglong` (unsigned)
/// and `double`; text as `QString`, lists as `QStringList`, bytes as `QByteArray`; an
/// enumeration registered with Qt (Q_ENUM, Q_ENUM_NS) as its enumerator's name, another
/// as its number. A write converts what it is given (a double without a fraction to an
/// integer, as QML numbers are doubles; a name or number to an enumerator) and refuses what
/// does not convert exactly, is outside the range or not allowed.
///
/// Reads: `value()` (the property) never fails on a stored value: one that does not convert,
/// or that breaks the constraint (another program wrote it), yields the default, and
/// `tryGet()` says why; `get()` throws std::invalid_argument naming the key instead.
///
/// Changes: `changed(value, source)` (and `valueChanged()`, the property's) is emitted once
/// for each change of the value read: after a write through this object (ThisProgram) or
/// through `reset()`/SettingsGroup::restoreDefaults(), and when the group's watcher sees that
/// another program changed the file (OtherProgram). A write of the value already there emits
/// nothing. Writes through other objects on the same storage (a SettingsWrapper of this key)
/// are seen once they reach the file, as OtherProgram.
///
/// Thread safety: a QObject of the thread that made the group; use it there.
class SETTINGSWRAPPER_OBJECTS_EXPORT Setting final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QVariant defaultValue READ defaultValue CONSTANT)
    Q_PROPERTY(bool isDefault READ isDefault NOTIFY valueChanged)
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString typeName READ typeName CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QVariant minimum READ minimum CONSTANT)
    Q_PROPERTY(QVariant maximum READ maximum CONSTANT)
    Q_PROPERTY(QVariantList allowedValues READ allowedValues CONSTANT)
    Q_PROPERTY(QStringList enumeratorNames READ enumeratorNames CONSTANT)

public:
    /// Who made a change.
    enum class Source { ThisProgram, OtherProgram };
    Q_ENUM(Source)

    /// Only SettingsGroup makes settings.
    class Passkey {
        friend class SettingsGroup;
        explicit Passkey() = default;
    };
    Setting(Passkey passkey, std::unique_ptr<detail::SettingAccess> access, QString description,
            SettingConstraint constraint, QObject* parent);
    ~Setting() override;
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    /// The stored value, or the default when nothing usable is stored. Never throws for the
    /// stored value (std::bad_alloc and the backend's own failures pass through).
    QVariant value() const;
    /// The stored value, or the default when nothing is stored; throws std::invalid_argument
    /// naming the key (and not the value) when the stored value does not convert or breaks
    /// the constraint.
    QVariant get() const;
    /// As value(), with the reason when the stored value was not used.
    ReadResult<QVariant> tryGet() const;
    /// Writes `value` (converted to the setting's type); throws std::invalid_argument naming
    /// the key and the reason, and writes nothing, when it does not convert, is out of range or
    /// not allowed.
    void set(const QVariant& value);
    /// The property's write: as set(), but a refused value emits writeRefused() instead of
    /// throwing (a QML binding cannot catch).
    void setValue(const QVariant& value);
    /// Why `value` would be refused by set(); nothing when it would be written.
    std::optional<QString> whyRefused(const QVariant& value) const;
    /// Removes the stored value, so the default applies.
    Q_INVOKABLE void reset();

    QVariant defaultValue() const;
    /// Whether the value read is the default (nothing stored, or the default stored).
    bool isDefault() const;
    QString key() const;
    /// "bool", "int", "uint", "double", "string", "strings", "bytes", or an enumeration's name.
    QString typeName() const;
    QString description() const;
    QVariant minimum() const;
    QVariant maximum() const;
    QVariantList allowedValues() const;
    /// An enumeration's names in order (empty for other types): what a combo box offers.
    QStringList enumeratorNames() const;

Q_SIGNALS:
    void valueChanged();
    void changed(const QVariant& value, Zelkar::App::Setting::Source source);
    /// A write through setValue() was refused; nothing was written.
    void writeRefused(const QString& reason);

private:
    friend class SettingsGroup;
    /// Reads the value again and emits the change, if it changed since last seen.
    void refresh(Source source);
    std::optional<QString> constraintBrokenBy(const QVariant& converted) const;

    std::unique_ptr<detail::SettingAccess> m_access;
    QString m_key;
    QString m_description;
    SettingConstraint m_constraint;
    // The limits as numbers, worked out once: a read checks them every time.
    std::optional<long double> m_minimum;
    std::optional<long double> m_maximum;
    QVariant m_default;
    QVariant m_lastSeen;
};

}  // namespace Zelkar::App
