#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <type_traits>

namespace settingsctl {

/// The value types that the tool reads, writes, encodes and decodes, named on the command
/// line by `--type`.
enum class ValueType {
    Bool,
    Char,
    SChar,
    UChar,
    Short,
    UShort,
    Int,
    UInt,
    Long,
    ULong,
    LongLong,
    ULongLong,
    Float,
    Double,
    String,
    Strings,
    Bytes,
};

/// The `--type` name of `type` (`int`, `ulonglong`, `strings`, ...).
std::string_view typeOptionName(ValueType type);
/// The type named `name`, if there is one.
std::optional<ValueType> typeNamed(std::string_view name);
/// Every `--type` name, separated by ", ", for messages and the help text.
std::string_view allTypeNames();
/// The `--type` names that `encode` and `decode` take: every type with a byte codec.
std::string_view codecTypeNames();
/// Whether `ByteArrayConverter` handles the type (all but `string` and `strings`).
bool hasCodec(ValueType type);

template <typename T>
struct TypeTag {
    using type = T;
};

/// Calls `f(TypeTag<T>{})` with the C++ type that stands for `type`: `bool`, `char`, ...,
/// `QString` for `string`, `QStringList` for `strings` and `QByteArray` for `bytes`.
template <typename F>
decltype(auto) visitType(ValueType type, F&& f)
{
    switch (type) {
    case ValueType::Bool:
        return f(TypeTag<bool>{});
    case ValueType::Char:
        return f(TypeTag<char>{});
    case ValueType::SChar:
        return f(TypeTag<signed char>{});
    case ValueType::UChar:
        return f(TypeTag<unsigned char>{});
    case ValueType::Short:
        return f(TypeTag<short>{});
    case ValueType::UShort:
        return f(TypeTag<unsigned short>{});
    case ValueType::Int:
        return f(TypeTag<int>{});
    case ValueType::UInt:
        return f(TypeTag<unsigned int>{});
    case ValueType::Long:
        return f(TypeTag<long>{});
    case ValueType::ULong:
        return f(TypeTag<unsigned long>{});
    case ValueType::LongLong:
        return f(TypeTag<long long>{});
    case ValueType::ULongLong:
        return f(TypeTag<unsigned long long>{});
    case ValueType::Float:
        return f(TypeTag<float>{});
    case ValueType::Double:
        return f(TypeTag<double>{});
    case ValueType::String:
        return f(TypeTag<QString>{});
    case ValueType::Strings:
        return f(TypeTag<QStringList>{});
    case ValueType::Bytes:
        break;
    }
    return f(TypeTag<QByteArray>{});
}

/// The `ValueType` that the C++ type T stands for; the inverse of `visitType`.
template <typename T>
constexpr ValueType valueTypeOf()
{
    if constexpr (std::is_same_v<T, bool>) {
        return ValueType::Bool;
    } else if constexpr (std::is_same_v<T, char>) {
        return ValueType::Char;
    } else if constexpr (std::is_same_v<T, signed char>) {
        return ValueType::SChar;
    } else if constexpr (std::is_same_v<T, unsigned char>) {
        return ValueType::UChar;
    } else if constexpr (std::is_same_v<T, short>) {
        return ValueType::Short;
    } else if constexpr (std::is_same_v<T, unsigned short>) {
        return ValueType::UShort;
    } else if constexpr (std::is_same_v<T, int>) {
        return ValueType::Int;
    } else if constexpr (std::is_same_v<T, unsigned int>) {
        return ValueType::UInt;
    } else if constexpr (std::is_same_v<T, long>) {
        return ValueType::Long;
    } else if constexpr (std::is_same_v<T, unsigned long>) {
        return ValueType::ULong;
    } else if constexpr (std::is_same_v<T, long long>) {
        return ValueType::LongLong;
    } else if constexpr (std::is_same_v<T, unsigned long long>) {
        return ValueType::ULongLong;
    } else if constexpr (std::is_same_v<T, float>) {
        return ValueType::Float;
    } else if constexpr (std::is_same_v<T, double>) {
        return ValueType::Double;
    } else if constexpr (std::is_same_v<T, QString>) {
        return ValueType::String;
    } else if constexpr (std::is_same_v<T, QStringList>) {
        return ValueType::Strings;
    } else {
        static_assert(std::is_same_v<T, QByteArray>);
        return ValueType::Bytes;
    }
}

}  // namespace settingsctl
