#include <SettingsWrapper/QmlSettings.h>

#include <QByteArray>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QSet>

#include <stdexcept>
#include <string>

namespace Zelkar::App {

namespace {

bool isNameCharacter(QChar character)
{
    return (character >= QLatin1Char('a') && character <= QLatin1Char('z'))
        || (character >= QLatin1Char('A') && character <= QLatin1Char('Z'))
        || (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
        || character == QLatin1Char('_');
}

// The names that a property of the map cannot have: its own members (which a property of that
// name would hide from QML, or QQmlPropertyMap refuses) and the words QQmlPropertyMap keeps.
QSet<QString> reservedNames(const QMetaObject& meta)
{
    QSet<QString> names{QStringLiteral("keys"), QStringLiteral("QObject")};
    for (int index = 0; index < meta.methodCount(); ++index) {
        names.insert(QString::fromLatin1(meta.method(index).name()));
    }
    for (int index = 0; index < meta.propertyCount(); ++index) {
        names.insert(QString::fromLatin1(meta.property(index).name()));
    }
    return names;
}

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

}  // namespace

QString QmlSettings::propertyNameOf(const QString& key)
{
    QString name;
    bool partStarts = true;
    for (const QChar character : key) {
        if (!isNameCharacter(character)) {
            partStarts = true;
            continue;
        }
        if (name.isEmpty()) {
            name.append(character.toLower());
        } else {
            name.append(partStarts ? character.toUpper() : character);
        }
        partStarts = false;
    }
    if (!name.isEmpty() && name.front().isDigit()) {
        name.prepend(QLatin1Char('_'));
    }
    return name;
}

QmlSettings::QmlSettings(SettingsGroup& group, QObject* parent) : QQmlPropertyMap(this, parent)
{
    const QSet<QString> reserved = reservedNames(staticMetaObject);
    for (Setting* const setting : group.settings()) {
        const QString name = propertyNameOf(setting->key());
        if (name.isEmpty() || reserved.contains(name)) {
            throw std::invalid_argument("QmlSettings: the key '" + utf8(setting->key())
                                        + "' has no property name of its own");
        }
        if (const Setting* const other = m_byName.value(name)) {
            throw std::invalid_argument("QmlSettings: the keys '" + utf8(other->key()) + "' and '"
                                        + utf8(setting->key()) + "' both have the name '"
                                        + utf8(name) + "'");
        }
        m_byName.insert(name, setting);
        insert(name, setting->value());
        connect(setting, &Setting::valueChanged, this,
                [this, name, setting] { insert(name, setting->value()); });
        connect(setting, &Setting::writeRefused, this,
                [this, name](const QString& reason) { Q_EMIT writeRefused(name, reason); });
    }
}

QmlSettings::~QmlSettings() = default;

Setting* QmlSettings::setting(const QString& nameOrKey) const
{
    if (Setting* const byName = m_byName.value(nameOrKey)) {
        return byName;
    }
    Setting* const byKey = m_byName.value(propertyNameOf(nameOrKey));
    return byKey != nullptr && byKey->key() == nameOrKey ? byKey : nullptr;
}

QVariant QmlSettings::updateValue(const QString& key, const QVariant& input)
{
    Setting* const setting = m_byName.value(key);
    if (setting == nullptr) {
        return value(key);  // its group is gone
    }
    // The property keeps what the setting holds afterwards: the value written, or the stored
    // value when it was refused.
    setting->setValue(input);
    return setting->value();
}

}  // namespace Zelkar::App
