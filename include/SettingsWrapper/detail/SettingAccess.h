#pragma once

#include <SettingsWrapper/SettingsWrapper.h>
#include <SettingsWrapper/detail/EnumSetting.h>

#include <QByteArray>
#include <QMetaEnum>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

// A typed setting behind a QVariant, for Setting: the wrapper of its type, and how a QVariant
// becomes that type. It lives in this header so that any type the wrappers take (the
// application's enumerations among them) can be declared without adding to the libraries.

namespace Zelkar::App::detail {

/// What Setting needs of a typed setting.
class SettingAccess {
public:
    virtual ~SettingAccess() = default;
    /// The stored value or the default; throws as the wrapper's get() does.
    virtual QVariant get() const = 0;
    virtual QVariant defaultValue() const = 0;
    /// Writes a value that convert() gave.
    virtual void set(const QVariant& value) = 0;
    virtual bool isSet() const = 0;
    virtual void reset() = 0;
    /// `value` as this setting's type, or an invalid QVariant when it is none.
    virtual QVariant convert(const QVariant& value) const = 0;
    /// The type's name as settingsctl's --type names it ("int", "string"), or the enumeration's.
    virtual QString typeName() const = 0;
    /// An enumeration's names, in order; empty for every other type.
    virtual QStringList names() const = 0;
    virtual std::string key() const = 0;
};

template <typename T>
constexpr bool isNamedEnum = std::is_enum_v<T>&& HasQtNames<T>::value && !IsQFlags<T>::value;

template <typename T>
QString settingTypeName()
{
    if constexpr (std::is_same_v<T, bool>) {
        return QStringLiteral("bool");
    } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
        return QStringLiteral("double");
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return QStringLiteral("int");
    } else if constexpr (std::is_integral_v<T>) {
        return QStringLiteral("uint");
    } else if constexpr (std::is_same_v<T, QString>) {
        return QStringLiteral("string");
    } else if constexpr (std::is_same_v<T, QStringList>) {
        return QStringLiteral("strings");
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return QStringLiteral("bytes");
    } else if constexpr (isNamedEnum<T>) {
        return QString::fromLatin1(QMetaEnum::fromType<T>().name());
    } else {
        static_assert(std::is_enum_v<T>, "a Setting takes the types of SettingsWrapper");
        return QStringLiteral("int");
    }
}

/// A whole number held by `value`: an integer, a text of one, or a double without a fraction
/// (QML's numbers are doubles). Not a bool.
inline bool wholeNumber(const QVariant& value, long double& number)
{
    bool ok = false;
    switch (value.userType()) {
    case QMetaType::Bool:
        return false;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        number = static_cast<long double>(value.toULongLong(&ok));
        return ok;
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        number = static_cast<long double>(value.toLongLong(&ok));
        return ok;
    case QMetaType::QString:
        if (const qlonglong whole = value.toLongLong(&ok); ok) {
            number = static_cast<long double>(whole);
            return true;
        }
        if (const qulonglong whole = value.toULongLong(&ok); ok) {
            number = static_cast<long double>(whole);
            return true;
        }
        break;
    default:
        break;
    }
    const double real = value.toDouble(&ok);
    if (!ok || !std::isfinite(real) || std::floor(real) != real) {
        return false;
    }
    number = real;
    return true;
}

template <typename T>
class TypedSettingAccess final : public SettingAccess {
public:
    explicit TypedSettingAccess(SettingsWrapper<T> wrapper) : m_wrapper(std::move(wrapper)) {}

    QVariant get() const override { return toVariant(m_wrapper.get()); }
    QVariant defaultValue() const override { return toVariant(m_wrapper.defaultValue()); }
    void set(const QVariant& value) override { m_wrapper.forceSet(fromVariant(value)); }
    bool isSet() const override { return m_wrapper.isSet(); }
    void reset() override { m_wrapper.reset(); }
    QString typeName() const override { return settingTypeName<T>(); }
    std::string key() const override { return m_wrapper.key(); }

    QStringList names() const override
    {
        QStringList names;
        if constexpr (isNamedEnum<T>) {
            const QMetaEnum meta = QMetaEnum::fromType<T>();
            for (int i = 0; i < meta.keyCount(); ++i) {
                names.append(QString::fromLatin1(meta.key(i)));
            }
        }
        return names;
    }

    QVariant convert(const QVariant& value) const override
    {
        if (!value.isValid()) {
            return {};
        }
        if constexpr (std::is_same_v<T, bool>) {
            if (value.userType() == QMetaType::Bool) {
                return value;
            }
            const QString text = value.toString();
            if (text == QLatin1String("true") || text == QLatin1String("false")) {
                return QVariant(text == QLatin1String("true"));
            }
            return {};
        } else if constexpr (std::is_floating_point_v<T>) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok
                || (std::is_same_v<T, float> && std::isfinite(number)
                    && std::abs(number) > std::numeric_limits<float>::max())) {
                return {};
            }
            return QVariant(number);
        } else if constexpr (std::is_integral_v<T>) {
            long double number = 0;
            if (!wholeNumber(value, number)
                || number < static_cast<long double>(std::numeric_limits<T>::min())
                || number > static_cast<long double>(std::numeric_limits<T>::max())) {
                return {};
            }
            if constexpr (std::is_signed_v<T>) {
                return QVariant(static_cast<qlonglong>(number));
            } else {
                return QVariant(static_cast<qulonglong>(number));
            }
        } else if constexpr (std::is_same_v<T, QString>) {
            return value.canConvert<QString>() ? QVariant(value.toString()) : QVariant();
        } else if constexpr (std::is_same_v<T, QStringList>) {
            return value.canConvert<QStringList>() ? QVariant(value.toStringList()) : QVariant();
        } else if constexpr (std::is_same_v<T, QByteArray>) {
            return value.canConvert<QByteArray>() ? QVariant(value.toByteArray()) : QVariant();
        } else if constexpr (isNamedEnum<T>) {
            const QMetaEnum meta = QMetaEnum::fromType<T>();
            bool ok = false;
            if (value.userType() == QMetaType::QString) {
                meta.keyToValue(value.toString().toLatin1().constData(), &ok);
                return ok ? QVariant(value.toString()) : QVariant();
            }
            const int number = value.toInt(&ok);
            const char* const name = ok ? meta.valueToKey(number) : nullptr;
            return name != nullptr ? QVariant(QString::fromLatin1(name)) : QVariant();
        } else {
            long double number = 0;
            using Integer = std::underlying_type_t<T>;
            if (!wholeNumber(value, number)
                || number < static_cast<long double>(std::numeric_limits<Integer>::min())
                || number > static_cast<long double>(std::numeric_limits<Integer>::max())) {
                return {};
            }
            return QVariant(static_cast<qlonglong>(number));
        }
    }

private:
    // Numbers go into a QVariant in their widest form, so that two values compare equal
    // whatever type they came from; an enumerator as its name (or its number, without names).
    static QVariant toVariant(const T& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            return QVariant(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            return QVariant(static_cast<double>(value));
        } else if constexpr (isNamedEnum<T>) {
            return QVariant(
                QString::fromLatin1(QMetaEnum::fromType<T>().valueToKey(static_cast<int>(value))));
        } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
            return QVariant(static_cast<qulonglong>(value));
        } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            return QVariant(static_cast<qlonglong>(value));
        } else {
            return QVariant::fromValue(value);
        }
    }

    static T fromVariant(const QVariant& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            return value.toBool();
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(value.toDouble());
        } else if constexpr (isNamedEnum<T>) {
            return static_cast<T>(
                QMetaEnum::fromType<T>().keyToValue(value.toString().toLatin1().constData()));
        } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
            return static_cast<T>(value.toULongLong());
        } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            return static_cast<T>(value.toLongLong());
        } else {
            return value.value<T>();
        }
    }

    SettingsWrapper<T> m_wrapper;
};

}  // namespace Zelkar::App::detail
