#pragma once

#include "Declarations_p.h"
#include "ValueType_p.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <type_traits>

// What a declared setting accepts, as SettingsGroup's Setting decides it: a value of its type,
// within its range, among its allowed values, and for an enumeration one of its names.

namespace settingsctl {

/// A value as the description compares it: in the JSON form that SettingsGroup::describe()
/// writes (bytes as lower-case hex, a list as an array), and a number also exactly.
struct CheckedValue {
    QJsonValue json;
    std::optional<long double> number;
};

template <typename T>
CheckedValue checkedValueOf(const T& value)
{
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, QString>) {
        return {QJsonValue(value), std::nullopt};
    } else if constexpr (std::is_arithmetic_v<T>) {
        // long double holds every 64-bit integer and every double exactly.
        return {QJsonValue(static_cast<double>(value)), static_cast<long double>(value)};
    } else if constexpr (std::is_same_v<T, QStringList>) {
        return {QJsonArray::fromStringList(value), std::nullopt};
    } else {
        static_assert(std::is_same_v<T, QByteArray>);
        return {QString::fromLatin1(value.toHex()), std::nullopt};
    }
}

/// Why `given` (the --type of set) does not fit the declared type: the declared type and the
/// --type names that fit it. Nothing when it fits.
std::optional<std::string> typeMismatch(const DeclaredSetting& setting, ValueType given);

/// Why the declaration refuses `value`, a value of a type that fits: "below the minimum (10)",
/// "above the maximum (400)", "not one of the allowed values", "not one of the names of
/// Theme". Nothing when it accepts it. Never holds the value itself.
std::optional<std::string> declarationRefuses(const DeclaredSetting& setting,
                                              const CheckedValue& value);

/// The declared type of `setting` as the tool reads it: the widest type of its kind (int as
/// longlong, uint as ulonglong, an enumeration as its name, a string).
ValueType readingTypeOf(const DeclaredSetting& setting);

}  // namespace settingsctl
