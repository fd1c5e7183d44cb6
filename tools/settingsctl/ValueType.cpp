#include "ValueType_p.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace settingsctl {

namespace {

struct NamedType {
    ValueType type;
    std::string_view name;
};

constexpr std::array<NamedType, 17> namedTypes{{
    {ValueType::Bool, "bool"},
    {ValueType::Char, "char"},
    {ValueType::SChar, "schar"},
    {ValueType::UChar, "uchar"},
    {ValueType::Short, "short"},
    {ValueType::UShort, "ushort"},
    {ValueType::Int, "int"},
    {ValueType::UInt, "uint"},
    {ValueType::Long, "long"},
    {ValueType::ULong, "ulong"},
    {ValueType::LongLong, "longlong"},
    {ValueType::ULongLong, "ulonglong"},
    {ValueType::Float, "float"},
    {ValueType::Double, "double"},
    {ValueType::String, "string"},
    {ValueType::Strings, "strings"},
    {ValueType::Bytes, "bytes"},
}};

}  // namespace

std::string_view typeOptionName(ValueType type)
{
    const auto* const found = std::find_if(namedTypes.begin(), namedTypes.end(),
                                           [type](const NamedType& t) { return t.type == type; });
    return found != namedTypes.end() ? found->name : std::string_view("?");
}

std::optional<ValueType> typeNamed(std::string_view name)
{
    const auto* const found = std::find_if(namedTypes.begin(), namedTypes.end(),
                                           [name](const NamedType& t) { return t.name == name; });
    if (found == namedTypes.end()) {
        return std::nullopt;
    }
    return found->type;
}

std::string_view allTypeNames()
{
    return "bool, char, schar, uchar, short, ushort, int, uint, long, ulong, longlong, "
           "ulonglong, float, double, string, strings, bytes";
}

std::string_view codecTypeNames()
{
    return "bool, char, schar, uchar, short, ushort, int, uint, long, ulong, longlong, "
           "ulonglong, float, double, bytes";
}

bool hasCodec(ValueType type)
{
    return type != ValueType::String && type != ValueType::Strings;
}

}  // namespace settingsctl
