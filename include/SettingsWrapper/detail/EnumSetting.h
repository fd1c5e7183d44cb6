#pragma once

// Settings of enumeration and QFlags types, written in the header: the library exports nothing
// for them. Each get and forceSet makes exactly one backend call.
//
// - An enumeration that Qt knows by name (Q_ENUM, Q_ENUM_NS, Q_FLAG, Q_FLAG_NS) is stored as
//   text: its enumerator's name, or for flags the names of the set flags joined by '|'. Reading
//   takes that text, or a decimal number that is the value of an enumerator (for flags: made
//   only of the flags' bits), and nothing else.
// - Any other enumeration, and a QFlags whose flags Qt does not know by name, is stored as its
//   underlying integer through the integer operations, as the integer settings are.

#include <SettingsWrapper/SettingsStorage.h>
#include <SettingsWrapper/detail/CallWithShare.h>

#include <QFlags>
#include <QMetaEnum>
#include <QMetaObject>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Zelkar::App::detail {

template <typename T>
struct IsQFlags : std::false_type {
};
template <typename E>
struct IsQFlags<QFlags<E>> : std::true_type {
};

/// Enumerations and QFlags: the types whose settings are defined here.
template <typename T>
constexpr bool isEnumSetting = std::is_enum_v<T> || IsQFlags<T>::value;

// Qt's own fallback, repeated here: only a registration for exactly T counts, as for
// QMetaEnum::fromType (an enumeration whose QFlags alone is registered converts to that QFlags
// and would otherwise be found through the conversion).
template <typename T>
char qt_getEnumMetaObject(const T&);  // NOLINT(readability-identifier-naming): Qt's name

// Q_ENUM and Q_FLAG declare qt_getEnumMetaObject as a friend of the class, Q_ENUM_NS and
// Q_FLAG_NS beside the namespace's enumeration: argument-dependent lookup finds either.
template <typename T, typename = void>
struct HasQtNames : std::false_type {
};
template <typename T>
struct HasQtNames<
    T,
    std::enable_if_t<std::is_same_v<decltype(qt_getEnumMetaObject(std::declval<const T&>())),
                                    const QMetaObject*>>> : std::true_type {
};

// Only an enumeration with a fixed underlying type (every scoped one, and `enum E : int`) has
// every value of that type as a value of its own; C++17 allows E{v} for exactly those.
template <typename E, typename = void>
struct HasFixedUnderlyingType : std::false_type {
};
template <typename E>
struct HasFixedUnderlyingType<E,
                              std::void_t<decltype(E{std::declval<std::underlying_type_t<E>>()})>>
    : std::true_type {
};

template <typename T, bool = IsQFlags<T>::value>
struct EnumInteger {
    using type = std::underlying_type_t<T>;
};
template <typename T>
struct EnumInteger<T, true> {
    using type = typename T::Int;
};

/// The integer behind T's values.
template <typename T>
using EnumIntegerOf = typename EnumInteger<T>::type;

template <typename T>
EnumIntegerOf<T> integerOf(T value)
{
    return static_cast<EnumIntegerOf<T>>(value);
}

template <typename T>
T fromInteger(EnumIntegerOf<T> value)
{
    if constexpr (IsQFlags<T>::value) {
        return T(QFlag(value));
    } else {
        return static_cast<T>(value);
    }
}

// The integer kind of the backend for T, as for the integer settings: char takes the signed
// operations whether or not it is signed on the host.
template <typename T>
constexpr bool storedSigned
    = std::is_signed_v<EnumIntegerOf<T>> || std::is_same_v<EnumIntegerOf<T>, char>;

// ---- Enumerations stored as their integer -------------------------------------------------

template <typename T, typename Stored>
T enumFromStored(const std::string& key, Stored stored)
{
    using Integer = EnumIntegerOf<T>;
    constexpr auto lowest = std::numeric_limits<Integer>::min();
    constexpr auto highest = std::numeric_limits<Integer>::max();
    bool inRange = false;
    if constexpr (std::is_signed_v<Stored>) {
        inRange = stored >= static_cast<std::int64_t>(lowest)
            && stored <= static_cast<std::int64_t>(highest);
    } else {
        inRange = stored <= static_cast<std::uint64_t>(highest);
    }
    if (!inRange) {
        throw std::out_of_range("SettingsWrapper<enumeration>: value " + std::to_string(stored)
                                + " stored under '" + key + "' is out of its range ("
                                + std::to_string(+lowest) + " to " + std::to_string(+highest)
                                + ")");
    }
    return fromInteger<T>(static_cast<Integer>(stored));
}

template <typename T>
T getEnumAsInteger(const std::shared_ptr<SettingsStorage>& storage, const std::string& key,
                   T defaultValue)
{
    if constexpr (storedSigned<T>) {
        const auto fallback = static_cast<std::int64_t>(integerOf(defaultValue));
        const std::int64_t stored = callWithShare(
            storage, [&](const SettingsStorage& backend) { return backend.getInt(key, fallback); });
        return enumFromStored<T>(key, stored);
    } else {
        const auto fallback = static_cast<std::uint64_t>(integerOf(defaultValue));
        const std::uint64_t stored = callWithShare(storage, [&](const SettingsStorage& backend) {
            return backend.getUInt(key, fallback);
        });
        return enumFromStored<T>(key, stored);
    }
}

template <typename T>
void setEnumAsInteger(const std::shared_ptr<SettingsStorage>& storage, const std::string& key,
                      T value)
{
    callWithShare(storage, [&](SettingsStorage& backend) {
        if constexpr (storedSigned<T>) {
            backend.setInt(key, static_cast<std::int64_t>(integerOf(value)));
        } else {
            backend.setUInt(key, static_cast<std::uint64_t>(integerOf(value)));
        }
    });
}

// ---- Enumerations stored as names ---------------------------------------------------------

/// The default that a named enumeration's get passes to getString. No enumerator name, no
/// number and no '|'-joined list of names is this text, and forceSet never writes it, so the
/// backend returns it only for a key that holds nothing. Short enough for a std::string to
/// hold without allocating.
inline constexpr std::string_view absentEnumText = "(no enumerator)";

/// "Scope::Name" of the enumeration, for messages.
inline std::string enumTypeName(const QMetaEnum& meta)
{
    return std::string(meta.scope()) + "::" + meta.name();
}

/// "Light, Dark, System": the enumerators' names, for messages.
inline std::string enumeratorNames(const QMetaEnum& meta)
{
    std::string names;
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (i > 0) {
            names += ", ";
        }
        names += meta.key(i);
    }
    return names;
}

/// The value of the enumerator named exactly `name` (same case, nothing around it).
inline std::optional<int> enumeratorValue(const QMetaEnum& meta, std::string_view name)
{
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (name == meta.key(i)) {
            return meta.value(i);
        }
    }
    return std::nullopt;
}

/// A decimal number: an optional '-' and digits, nothing else; its magnitude within 64 bits.
struct Decimal {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

inline std::optional<Decimal> parseDecimal(std::string_view text)
{
    Decimal number;
    if (!text.empty() && text.front() == '-') {
        number.negative = true;
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (number.magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        number.magnitude = number.magnitude * 10 + digit;
    }
    return number;
}

/// The number as an Integer, if it is within Integer's range.
template <typename Integer>
std::optional<Integer> decimalAs(const Decimal& number)
{
    if (!number.negative) {
        if (number.magnitude > static_cast<std::uint64_t>(std::numeric_limits<Integer>::max())) {
            return std::nullopt;
        }
        return static_cast<Integer>(number.magnitude);
    }
    if constexpr (std::is_signed_v<Integer>) {
        // The magnitude of the lowest value is one more than the highest value's.
        const auto lowestMagnitude
            = static_cast<std::uint64_t>(std::numeric_limits<Integer>::max()) + 1;
        if (number.magnitude > lowestMagnitude) {
            return std::nullopt;
        }
        if (number.magnitude == lowestMagnitude) {
            return std::numeric_limits<Integer>::min();
        }
        return static_cast<Integer>(-static_cast<Integer>(number.magnitude));
    } else {
        if (number.magnitude != 0) {
            return std::nullopt;
        }
        return Integer{0};
    }
}

/// Qt keeps enumerator values as int; this is that value as the enumeration's integer.
template <typename Integer>
Integer asInteger(int enumeratorValue)
{
    return static_cast<Integer>(enumeratorValue);
}

/// The value that `text` names: an enumerator's name or value; for flags also names joined by
/// '|', a number made only of the flags' bits, or the empty text for no flag.
template <typename Integer>
std::optional<Integer> parseEnumText(const QMetaEnum& meta, std::string_view text)
{
    if (const std::optional<int> value = enumeratorValue(meta, text)) {
        return asInteger<Integer>(*value);
    }
    if (const std::optional<Decimal> number = parseDecimal(text)) {
        const std::optional<Integer> value = decimalAs<Integer>(*number);
        if (!value) {
            return std::nullopt;
        }
        Integer known = 0;
        for (int i = 0; i < meta.keyCount(); ++i) {
            const auto enumerator = asInteger<Integer>(meta.value(i));
            if (!meta.isFlag() && enumerator == *value) {
                return value;
            }
            known = static_cast<Integer>(known | enumerator);
        }
        if (meta.isFlag() && static_cast<Integer>(*value & ~known) == 0) {
            return value;
        }
        return std::nullopt;
    }
    if (!meta.isFlag()) {
        return std::nullopt;
    }
    Integer combined = 0;
    if (text.empty()) {
        return combined;
    }
    for (;;) {
        const std::size_t bar = text.find('|');
        const std::optional<int> flag = enumeratorValue(meta, text.substr(0, bar));
        if (!flag) {
            return std::nullopt;
        }
        combined = static_cast<Integer>(combined | asInteger<Integer>(*flag));
        if (bar == std::string_view::npos) {
            return combined;
        }
        text.remove_prefix(bar + 1);
    }
}

/// The text that forceSet writes for `value`: the first enumerator with that value; for flags
/// the set flags' names in declaration order joined by '|' (a flag made of several bits takes
/// them all at once), or for no flag the enumerator of 0 if there is one, else the empty text.
/// Nothing when the value has no such text.
template <typename Integer>
std::optional<std::string> enumText(const QMetaEnum& meta, Integer value)
{
    if (!meta.isFlag() || value == 0) {
        for (int i = 0; i < meta.keyCount(); ++i) {
            if (asInteger<Integer>(meta.value(i)) == value) {
                return std::string(meta.key(i));
            }
        }
        if (meta.isFlag()) {
            return std::string();
        }
        return std::nullopt;
    }
    std::string text;
    auto remaining = value;
    for (int i = 0; i < meta.keyCount(); ++i) {
        const auto flag = asInteger<Integer>(meta.value(i));
        if (flag != 0 && static_cast<Integer>(remaining & flag) == flag) {
            if (!text.empty()) {
                text += '|';
            }
            text += meta.key(i);
            remaining = static_cast<Integer>(remaining & ~flag);
        }
    }
    if (remaining != 0) {
        return std::nullopt;
    }
    return text;
}

template <typename T>
T getEnumByName(const std::shared_ptr<SettingsStorage>& storage, const std::string& key,
                T defaultValue)
{
    const std::string absent(absentEnumText);
    const std::string stored = callWithShare(
        storage, [&](const SettingsStorage& backend) { return backend.getString(key, absent); });
    if (stored == absent) {
        return defaultValue;
    }
    const QMetaEnum meta = QMetaEnum::fromType<T>();
    if (const auto value = parseEnumText<EnumIntegerOf<T>>(meta, stored)) {
        return fromInteger<T>(*value);
    }
    const std::string expected = meta.isFlag()
        ? "is not made of the flags " + enumeratorNames(meta) + " joined by '|'"
        : "names none of the enumerators " + enumeratorNames(meta);
    throw std::invalid_argument("SettingsWrapper<" + enumTypeName(meta) + ">: '" + stored
                                + "' stored under '" + key + "' " + expected);
}

template <typename T>
void setEnumByName(const std::shared_ptr<SettingsStorage>& storage, const std::string& key, T value)
{
    const QMetaEnum meta = QMetaEnum::fromType<T>();
    const std::optional<std::string> text = enumText(meta, integerOf(value));
    if (!text) {
        throw std::invalid_argument("SettingsWrapper<" + enumTypeName(meta) + ">: the value "
                                    + std::to_string(+integerOf(value)) + " has no name in "
                                    + enumeratorNames(meta) + ", so nothing is written under '"
                                    + key + "'");
    }
    callWithShare(storage, [&](SettingsStorage& backend) { backend.setString(key, *text); });
}

// ---- Either form ---------------------------------------------------------------------------

template <typename T>
constexpr void checkEnumSetting()
{
    static_assert(HasQtNames<T>::value || IsQFlags<T>::value || HasFixedUnderlyingType<T>::value,
                  "SettingsWrapper<E>: an enumeration that Qt does not know by name (Q_ENUM, "
                  "Q_ENUM_NS) is stored as its underlying integer, so it needs a fixed underlying "
                  "type (enum E : int, or enum class E): without one, not every value of that "
                  "type is a value of E");
}

template <typename T>
T getEnum(const std::shared_ptr<SettingsStorage>& storage, const std::string& key, T defaultValue)
{
    checkEnumSetting<T>();
    if constexpr (HasQtNames<T>::value) {
        return getEnumByName(storage, key, defaultValue);
    } else {
        return getEnumAsInteger(storage, key, defaultValue);
    }
}

template <typename T>
void setEnum(const std::shared_ptr<SettingsStorage>& storage, const std::string& key, T value)
{
    checkEnumSetting<T>();
    if constexpr (HasQtNames<T>::value) {
        setEnumByName(storage, key, value);
    } else {
        setEnumAsInteger(storage, key, value);
    }
}

}  // namespace Zelkar::App::detail
