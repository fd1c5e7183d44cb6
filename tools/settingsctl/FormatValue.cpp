#include "FormatValue_p.h"

#include "Hex_p.h"

#include <QByteArray>

#include <array>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace settingsctl {

template <typename T>
std::string formatValue(const T& value)
{
    if constexpr (std::is_same_v<T, QString>) {
        return value.toUtf8().toStdString();
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return formatHex(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else {
        // Room for the longest shortest-form double, "-2.2250738585072014e-308".
        std::array<char, 32> buffer{};
        if constexpr (std::is_floating_point_v<T>) {
            // One spelling for every NaN, the one that reads back; the sign and payload of a
            // NaN show only in its byte form (encode).
            if (std::isnan(value)) {
                return "nan";
            }
        }
        // The character types are numbers in this tool, never characters.
        using Printed
            = std::conditional_t<(sizeof(T) < sizeof(int)) && std::is_integral_v<T>, int, T>;
        const std::to_chars_result result = std::to_chars(
            buffer.data(), buffer.data() + buffer.size(), static_cast<Printed>(value));
        return {buffer.data(), result.ptr};
    }
}

template std::string formatValue<bool>(const bool&);
template std::string formatValue<char>(const char&);
template std::string formatValue<signed char>(const signed char&);
template std::string formatValue<unsigned char>(const unsigned char&);
template std::string formatValue<short>(const short&);
template std::string formatValue<unsigned short>(const unsigned short&);
template std::string formatValue<int>(const int&);
template std::string formatValue<unsigned int>(const unsigned int&);
template std::string formatValue<long>(const long&);
template std::string formatValue<unsigned long>(const unsigned long&);
template std::string formatValue<long long>(const long long&);
template std::string formatValue<unsigned long long>(const unsigned long long&);
template std::string formatValue<float>(const float&);
template std::string formatValue<double>(const double&);
template std::string formatValue<QString>(const QString&);
template std::string formatValue<QByteArray>(const QByteArray&);

}  // namespace settingsctl
