#include <SettingsWrapper/SettingsWrapper.h>

#include "Share_p.h"

#include "../codec/TypeName_p.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>

// The typed settings for bool, the character and integer types, float and double: each value
// travels to the backend through the typed operation of its kind, as a number, so a settings
// file shows it as one.

namespace Zelkar::App {

namespace {

template <typename T, typename Stored>
[[noreturn]] void throwOutOfRange(const std::string& key, Stored stored)
{
    std::ostringstream message;
    message << std::setprecision(std::numeric_limits<double>::max_digits10) << "SettingsWrapper<"
            << codec::typeName<T>() << ">: value " << stored << " stored under '" << key
            << "' is out of its range";
    throw std::out_of_range(message.str());
}

// The backend's integer kind for T. char takes the signed operations on every host, whether
// it is signed there or not, so a stored char is the same kind of number everywhere; where
// char is unsigned, its values above 127 are stored as those positive numbers.
template <typename T>
constexpr bool storedSigned = std::is_signed_v<T> || std::is_same_v<T, char>;

template <typename T>
T narrowInteger(const std::string& key, std::int64_t stored)
{
    if (stored < static_cast<std::int64_t>(std::numeric_limits<T>::min())
        || stored > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        throwOutOfRange<T>(key, stored);
    }
    return static_cast<T>(stored);
}

template <typename T>
T narrowInteger(const std::string& key, std::uint64_t stored)
{
    if (stored > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        throwOutOfRange<T>(key, stored);
    }
    return static_cast<T>(stored);
}

// float and double convert by bits when the value is a NaN: the processor's conversion sets a
// signalling NaN's quiet bit, this one keeps every bit of the float's sign and payload (the
// payload moves to the top of the wider mantissa, and back).
double widen(float value)
{
    if (!std::isnan(value)) {
        return static_cast<double>(value);
    }
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint64_t sign = std::uint64_t{bits >> 31U} << 63U;
    const std::uint64_t payload = std::uint64_t{bits & 0x007FFFFFU} << 29U;
    const std::uint64_t wide = sign | 0x7FF0000000000000U | payload;
    double result = 0;
    std::memcpy(&result, &wide, sizeof result);
    return result;
}

float narrow(double value)
{
    if (!std::isnan(value)) {
        return static_cast<float>(value);
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto sign = static_cast<std::uint32_t>(bits >> 63U) << 31U;
    auto payload = static_cast<std::uint32_t>(bits >> 29U) & 0x007FFFFFU;
    if (payload == 0) {
        payload = 0x00400000U;  // a payload only in the low bits: stay a NaN, as a quiet one
    }
    const std::uint32_t narrowBits = sign | 0x7F800000U | payload;
    float result = 0;
    std::memcpy(&result, &narrowBits, sizeof result);
    return result;
}

template <typename T>
double toStored(T value)
{
    if constexpr (std::is_same_v<T, float>) {
        return widen(value);
    } else {
        return value;
    }
}

template <typename T>
T getNumber(const std::shared_ptr<SettingsStorage>& storage, const std::string& key, T defaultValue)
{
    if constexpr (std::is_same_v<T, bool>) {
        return settings::callWithShare(storage, [&](const SettingsStorage& backend) {
            return backend.getBool(key, defaultValue);
        });
    } else if constexpr (std::is_floating_point_v<T>) {
        const double stored = settings::callWithShare(storage, [&](const SettingsStorage& backend) {
            return backend.getDouble(key, toStored(defaultValue));
        });
        if constexpr (std::is_same_v<T, float>) {
            if (std::isfinite(stored) && std::fabs(stored) > std::numeric_limits<float>::max()) {
                throwOutOfRange<T>(key, stored);
            }
            return narrow(stored);
        } else {
            return stored;
        }
    } else if constexpr (storedSigned<T>) {
        const std::int64_t stored
            = settings::callWithShare(storage, [&](const SettingsStorage& backend) {
                  return backend.getInt(key, static_cast<std::int64_t>(defaultValue));
              });
        return narrowInteger<T>(key, stored);
    } else {
        const std::uint64_t stored
            = settings::callWithShare(storage, [&](const SettingsStorage& backend) {
                  return backend.getUInt(key, static_cast<std::uint64_t>(defaultValue));
              });
        return narrowInteger<T>(key, stored);
    }
}

template <typename T>
void setNumber(const std::shared_ptr<SettingsStorage>& storage, const std::string& key, T value)
{
    settings::callWithShare(storage, [&](SettingsStorage& backend) {
        if constexpr (std::is_same_v<T, bool>) {
            backend.setBool(key, value);
        } else if constexpr (std::is_floating_point_v<T>) {
            backend.setDouble(key, toStored(value));
        } else if constexpr (storedSigned<T>) {
            backend.setInt(key, static_cast<std::int64_t>(value));
        } else {
            backend.setUInt(key, static_cast<std::uint64_t>(value));
        }
    });
}

}  // namespace

// The settings' members are explicit specialisations, declared in the header: the header
// defines get and forceSet for every other T (enumerations, and a compile error for the rest),
// and a definition there cannot coexist with instantiations of one here. Only a macro writes an
// explicit specialisation for each type of a list.
#define SETTINGSWRAPPER_SCALAR_SETTING(T)                                                          \
    template <>                                                                                    \
    T SettingsWrapper<T>::get() const                                                              \
    {                                                                                              \
        return getNumber(m_storage, m_key, m_defaultValue);                                        \
    }                                                                                              \
    template <>                                                                                    \
    void SettingsWrapper<T>::forceSet(T value)                                                     \
    {                                                                                              \
        setNumber(m_storage, m_key, value);                                                        \
    }

SETTINGSWRAPPER_SCALAR_SETTING(bool)
SETTINGSWRAPPER_SCALAR_SETTING(char)
SETTINGSWRAPPER_SCALAR_SETTING(signed char)
SETTINGSWRAPPER_SCALAR_SETTING(unsigned char)
SETTINGSWRAPPER_SCALAR_SETTING(short)
SETTINGSWRAPPER_SCALAR_SETTING(unsigned short)
SETTINGSWRAPPER_SCALAR_SETTING(int)
SETTINGSWRAPPER_SCALAR_SETTING(unsigned int)
SETTINGSWRAPPER_SCALAR_SETTING(long)
SETTINGSWRAPPER_SCALAR_SETTING(unsigned long)
SETTINGSWRAPPER_SCALAR_SETTING(long long)
SETTINGSWRAPPER_SCALAR_SETTING(unsigned long long)
SETTINGSWRAPPER_SCALAR_SETTING(float)
SETTINGSWRAPPER_SCALAR_SETTING(double)

#undef SETTINGSWRAPPER_SCALAR_SETTING

}  // namespace Zelkar::App
