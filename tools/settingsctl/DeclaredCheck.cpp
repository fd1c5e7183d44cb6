#include "DeclaredCheck_p.h"

#include <QVariant>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace settingsctl {

namespace {

// The --type names whose values a setting of the declared type takes, the widest last.
std::vector<ValueType> fittingTypes(const DeclaredSetting& setting)
{
    if (!setting.names.isEmpty() || setting.type == QLatin1String("string")) {
        return {ValueType::String};
    }
    if (setting.type == QLatin1String("bool")) {
        return {ValueType::Bool};
    }
    if (setting.type == QLatin1String("double")) {
        return {ValueType::Float, ValueType::Double};
    }
    if (setting.type == QLatin1String("strings")) {
        return {ValueType::Strings};
    }
    if (setting.type == QLatin1String("bytes")) {
        return {ValueType::Bytes};
    }
    const bool isSigned = setting.type == QLatin1String("int");
    std::vector<ValueType> types = isSigned
        ? std::vector<ValueType>{ValueType::SChar, ValueType::Short, ValueType::Int,
                                 ValueType::Long, ValueType::LongLong}
        : std::vector<ValueType>{ValueType::UChar, ValueType::UShort, ValueType::UInt,
                                 ValueType::ULong, ValueType::ULongLong};
    // char is the platform's: signed on x86, unsigned on ARM, and the library names it so.
    if (std::is_signed_v<char> == isSigned) {
        types.insert(types.begin(), ValueType::Char);
    }
    return types;
}

// A limit or an allowed value as a number; a description written by Qt 5 holds every number
// as a double, one written by Qt 6 whole numbers as 64-bit integers.
std::optional<long double> numberOf(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const QVariant number = value.toVariant();
    if (number.userType() == QMetaType::LongLong) {
        return static_cast<long double>(number.toLongLong());
    }
    return static_cast<long double>(number.toDouble());
}

std::string limitText(const QJsonValue& limit)
{
    return limit.toVariant().toString().toStdString();
}

bool isAllowed(const DeclaredSetting& setting, const CheckedValue& value, const QJsonValue& item)
{
    if (value.number) {
        const std::optional<long double> allowed = numberOf(item);
        return allowed && *allowed == *value.number;
    }
    if (setting.type == QLatin1String("bytes")) {
        return item.isString()
            && item.toString().compare(value.json.toString(), Qt::CaseInsensitive) == 0;
    }
    return item == value.json;
}

}  // namespace

std::optional<std::string> typeMismatch(const DeclaredSetting& setting, ValueType given)
{
    const std::vector<ValueType> fitting = fittingTypes(setting);
    if (std::find(fitting.begin(), fitting.end(), given) != fitting.end()) {
        return std::nullopt;
    }
    std::string names;
    for (const ValueType type : fitting) {
        names += (names.empty() ? "" : ", ") + std::string(typeOptionName(type));
    }
    return "the key is declared " + setting.type.toStdString() + " (--type " + names + ")";
}

std::optional<std::string> declarationRefuses(const DeclaredSetting& setting,
                                              const CheckedValue& value)
{
    if (!setting.names.isEmpty() && !setting.names.contains(value.json.toString())) {
        return "not one of the names of " + setting.type.toStdString();
    }
    if (value.number) {
        // A NaN is neither below nor above a limit, as for the program's own Setting.
        const std::optional<long double> minimum = numberOf(setting.minimum);
        if (minimum && *value.number < *minimum) {
            return "below the minimum (" + limitText(setting.minimum) + ")";
        }
        const std::optional<long double> maximum = numberOf(setting.maximum);
        if (maximum && *value.number > *maximum) {
            return "above the maximum (" + limitText(setting.maximum) + ")";
        }
    }
    if (!setting.allowed.isEmpty()
        && std::none_of(setting.allowed.begin(), setting.allowed.end(),
                        [&](const QJsonValue& item) { return isAllowed(setting, value, item); })) {
        return std::string("not one of the allowed values");
    }
    return std::nullopt;
}

ValueType readingTypeOf(const DeclaredSetting& setting)
{
    return fittingTypes(setting).back();
}

}  // namespace settingsctl
