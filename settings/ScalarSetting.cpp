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

template <typename T>
T SettingsWrapper<T>::get() const
{
    return getNumber(m_storage, m_key, m_defaultValue);
}

template <typename T>
void SettingsWrapper<T>::forceSet(detail::Argument<T> value)
{
    setNumber(m_storage, m_key, value);
}

// The exported members, declared in the header.
template SETTINGSWRAPPER_EXPORT bool SettingsWrapper<bool>::get() const;
template SETTINGSWRAPPER_EXPORT void SettingsWrapper<bool>::forceSet(bool);
template SETTINGSWRAPPER_EXPORT char SettingsWrapper<char>::get() const;
template SETTINGSWRAPPER_EXPORT void SettingsWrapper<char>::forceSet(char);
template SETTINGSWRAPPER_EXPORT signed char SettingsWrapper<signed char>::get() const;
template SETTINGSWRAPPER_EXPORT void SettingsWrapper<signed char>::forceSet(signed char);
template SETTINGSWRAPPER_EXPORT unsigned char SettingsWrapper<unsigned char>::get() const;
template SETTINGSWRAPPER_EXPORT void SettingsWrapper<unsigned char>::forceSet(unsigned char);
template SETTINGSWRAPPER_EXPORT short SettingsWrapper<short>::get() const;
template SETTINGSWRAPPER_EXPORT void SettingsWrapper<short>::forceSet(short);
template SETTINGSWRAPPER_EXPORT unsigned short SettingsWrapper<unsigned short>::get() const;
template SETTINGSWRAPPER_EXPORT void SettingsWrapper<unsigned short>::forceSet(unsigned short);
template SETTINGSWRAPPER_EXPORT int SettingsWrapper<int>::get() const;
template SETTINGSWRAPPER_EXPORT void SettingsWrapper<int>::forceSet(int);
template SETTINGSWRAPPER_EXPORT unsigned int SettingsWrapper<unsigned int>::get() const;
template SETTINGSWRAPPER_EXPORT void SettingsWrapper<unsigned int>::forceSet(unsigned int);
template SETTINGSWRAPPER_EXPORT long SettingsWrapper<long>::get() const;
template SETTINGSWRAPPER_EXPORT void SettingsWrapper<long>::forceSet(long);
template SETTINGSWRAPPER_EXPORT unsigned long SettingsWrapper<unsigned long>::get() const;
template SETTINGSWRAPPER_EXPORT void SettingsWrapper<unsigned long>::forceSet(unsigned long);
template SETTINGSWRAPPER_EXPORT long long SettingsWrapper<long long>::get() const;
template SETTINGSWRAPPER_EXPORT void SettingsWrapper<long long>::forceSet(long long);
template SETTINGSWRAPPER_EXPORT unsigned long long SettingsWrapper<unsigned long long>::get() const;
template SETTINGSWRAPPER_EXPORT void
SettingsWrapper<unsigned long long>::forceSet(unsigned long long);
template SETTINGSWRAPPER_EXPORT float SettingsWrapper<float>::get() const;
template SETTINGSWRAPPER_EXPORT void SettingsWrapper<float>::forceSet(float);
template SETTINGSWRAPPER_EXPORT double SettingsWrapper<double>::get() const;
template SETTINGSWRAPPER_EXPORT void SettingsWrapper<double>::forceSet(double);

}  // namespace Zelkar::App
