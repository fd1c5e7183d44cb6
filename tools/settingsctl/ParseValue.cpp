#include "ParseValue_p.h"

#include "Hex_p.h"
#include "UsageError_p.h"
#include "ValueType_p.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace settingsctl {

namespace {

// The messages say what is wrong with a text and never quote it: a value may be a password,
// and error messages end up in terminals' scrollback, logs and bug reports. The caller names
// the key and the type (parseValueFor).

template <typename T>
[[noreturn]] void throwNotA()
{
    if constexpr (std::is_floating_point_v<T>) {
        throw UsageError("not a number");
    } else {
        throw UsageError("not a decimal integer");
    }
}

template <typename Limit>
[[noreturn]] void throwOutOfRange(Limit lowest, Limit highest)
{
    throw UsageError("out of range (" + std::to_string(lowest) + " to " + std::to_string(highest)
                     + ")");
}

[[noreturn]] void throwOutOfRange()
{
    throw UsageError("out of range");
}

// The whole text must be the number: from_chars stops at the first character it cannot use,
// and takes no sign '+' and no spaces.
template <typename Number>
std::errc readNumber(const std::string& text, Number& number)
{
    const char* const end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, number);
    if (result.ec == std::errc() && result.ptr != end) {
        return std::errc::invalid_argument;
    }
    return result.ec;
}

template <typename T>
T parseSigned(const std::string& text, LongRange range)
{
    // The limit of signed char is a number, not a byte read from data.
    std::intmax_t lowest = std::numeric_limits<T>::min();  // NOLINT(bugprone-signed-char-misuse)
    std::intmax_t highest = std::numeric_limits<T>::max();
    if (std::is_same_v<T, long> && range == LongRange::FourBytes) {
        lowest = std::numeric_limits<std::int32_t>::min();
        highest = std::numeric_limits<std::int32_t>::max();
    }
    std::intmax_t number = 0;
    const std::errc error = readNumber(text, number);
    if (error == std::errc::result_out_of_range) {
        throwOutOfRange(lowest, highest);
    }
    if (error != std::errc()) {
        throwNotA<T>();
    }
    if (number < lowest || number > highest) {
        throwOutOfRange(lowest, highest);
    }
    return static_cast<T>(number);
}

template <typename T>
T parseUnsigned(const std::string& text, LongRange range)
{
    std::uintmax_t highest = std::numeric_limits<T>::max();
    if (std::is_same_v<T, unsigned long> && range == LongRange::FourBytes) {
        highest = std::numeric_limits<std::uint32_t>::max();
    }
    // A negative number is a number, only outside the range: say so rather than "not a".
    if (!text.empty() && text.front() == '-') {
        std::intmax_t negative = 0;
        const std::errc error = readNumber(text, negative);
        if (error == std::errc() && negative == 0) {
            return 0;
        }
        if (error == std::errc() || error == std::errc::result_out_of_range) {
            throwOutOfRange(std::uintmax_t{0}, highest);
        }
        throwNotA<T>();
    }
    std::uintmax_t number = 0;
    const std::errc error = readNumber(text, number);
    if (error == std::errc::result_out_of_range) {
        throwOutOfRange(std::uintmax_t{0}, highest);
    }
    if (error != std::errc()) {
        throwNotA<T>();
    }
    if (number > highest) {
        throwOutOfRange(std::uintmax_t{0}, highest);
    }
    return static_cast<T>(number);
}

template <typename T>
T parseFloating(const std::string& text)
{
    // Parsed as T itself, not through double, so that the value is rounded only once.
    T number = 0;
    const std::errc error = readNumber(text, number);
    if (error == std::errc::result_out_of_range) {
        throwOutOfRange();
    }
    if (error != std::errc()) {
        throwNotA<T>();
    }
    return number;
}

bool parseBool(const std::string& text)
{
    if (text == "true" || text == "1") {
        return true;
    }
    if (text == "false" || text == "0") {
        return false;
    }
    throw UsageError("not true, false, 1 or 0");
}

}  // namespace

std::string valueSubject(const std::string& what, const std::string& key, ValueType type)
{
    const std::string typeName = "(" + std::string(typeOptionName(type)) + ")";
    return key.empty() ? what + " " + typeName : what + " for '" + key + "' " + typeName;
}

template <typename T>
T parseValue(const QString& text, LongRange range)
{
    if constexpr (std::is_same_v<T, QString>) {
        return text;
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return parseHex(text);
    } else {
        const std::string utf8 = text.toUtf8().toStdString();
        if constexpr (std::is_same_v<T, bool>) {
            return parseBool(utf8);
        } else if constexpr (std::is_floating_point_v<T>) {
            return parseFloating<T>(utf8);
        } else if constexpr (std::is_signed_v<T>) {
            return parseSigned<T>(utf8, range);
        } else {
            return parseUnsigned<T>(utf8, range);
        }
    }
}

template bool parseValue<bool>(const QString&, LongRange);
template char parseValue<char>(const QString&, LongRange);
template signed char parseValue<signed char>(const QString&, LongRange);
template unsigned char parseValue<unsigned char>(const QString&, LongRange);
template short parseValue<short>(const QString&, LongRange);
template unsigned short parseValue<unsigned short>(const QString&, LongRange);
template int parseValue<int>(const QString&, LongRange);
template unsigned int parseValue<unsigned int>(const QString&, LongRange);
template long parseValue<long>(const QString&, LongRange);
template unsigned long parseValue<unsigned long>(const QString&, LongRange);
template long long parseValue<long long>(const QString&, LongRange);
template unsigned long long parseValue<unsigned long long>(const QString&, LongRange);
template float parseValue<float>(const QString&, LongRange);
template double parseValue<double>(const QString&, LongRange);
template QString parseValue<QString>(const QString&, LongRange);
template QByteArray parseValue<QByteArray>(const QString&, LongRange);

}  // namespace settingsctl
