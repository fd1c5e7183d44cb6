#pragma once

// The settings wrappers, with the byte codec and the backend interface: CMake target
// SettingsWrapper::SettingsWrapper. The ready backends have headers of their own.

#include <SettingsWrapper/ByteArrayConverter.h>
#include <SettingsWrapper/ReadResult.h>
#include <SettingsWrapper/SettingKey.h>
#include <SettingsWrapper/SettingsStorage.h>
#include <SettingsWrapper/Types.h>
#include <SettingsWrapper/detail/CallWithShare.h>
#include <SettingsWrapper/detail/EnumSetting.h>
#include <SettingsWrapper/detail/ExportableQtTypes.h>
#include <SettingsWrapper/settingswrapper_export.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace Zelkar::App {

namespace detail {
constexpr std::size_t alignUp(std::size_t offset, std::size_t alignment)
{
    return (offset + alignment - 1) / alignment * alignment;
}

template <typename T>
constexpr bool dependentFalse = false;

// Called only for a T that has neither get nor forceSet: the message names those that do.
template <typename T>
constexpr void rejectUnsupportedSetting()
{
    static_assert(dependentFalse<T>,
                  "SettingsWrapper<T>: get and forceSet exist for T = QByteArray, QStringList, "
                  "QString, bool, char, signed char, unsigned char, short, unsigned short, int, "
                  "unsigned int, long, unsigned long, long long, unsigned long long, float, "
                  "double, enumerations and QFlags");
}
}  // namespace detail

/// One stored setting: a key, the value to use when nothing is stored, and a share of the
/// backend that keeps it. Copies share the backend.
///
/// `get` reads and converts on every call, `forceSet` converts and writes on every call;
/// nothing is cached. Each call makes exactly one backend call, through a share of the backend
/// taken for that call, so the backend outlives the call even if every other share is released
/// meanwhile.
///
/// Types: `get` and `forceSet` are defined inside the library for `QByteArray`, `QStringList`,
/// `QString`, `bool`, the eleven character and integer types, `float` and `double`, and in this
/// header for enumerations and `QFlags`; any other `T` fails to compile with a message naming
/// these. An enumeration that Qt knows by name (`Q_ENUM`, `Q_ENUM_NS`, `Q_FLAG`, `Q_FLAG_NS`) is
/// stored as its enumerator's name (flags: names joined by `|`), any other as its underlying
/// integer (it then needs a fixed underlying type). `isSet` and `reset` work for every `T`.
/// Which backend operation each type uses and what it stores are in docs/stored-forms.md. The
/// default comes back exactly when the backend holds nothing under the key: a stored empty
/// `QString`, `QByteArray` or `QStringList` reads back empty (and so does a list of one empty
/// item).
///
/// Keys: see `SettingKey` (a `QString`, `QLatin1String`, `std::string` or literal, kept as
/// UTF-8).
///
/// Throws: `get` throws std::out_of_range naming the key for a stored number outside the range
/// of `T` (for `float`: a finite value beyond its largest magnitude), and std::invalid_argument
/// naming the key for a stored text that names no enumerator of `T`; nothing is narrowed
/// silently. `forceSet` of an enumeration value that has no name throws std::invalid_argument
/// and writes nothing. Whatever the backend, Qt or the UTF-8 layer throws passes through
/// unchanged (the ready backends throw std::invalid_argument for a stored value of another
/// kind), and std::bad_alloc when memory runs out. After any failure the wrapper is unchanged
/// and the backend's share count is back to what it was. `tryGet` reads without throwing for a
/// value that does not convert.
///
/// Thread safety: the wrapper takes no lock. Several threads may call `get` and `forceSet` on
/// one wrapper at once while nobody assigns to or destroys it; whether that is safe for the
/// backend is the backend's affair.
///
/// Binary interface: the exported members read the data members in place, so their order and
/// types are fixed.
template <typename T>
class SettingsWrapper {
public:
    SettingsWrapper(std::shared_ptr<SettingsStorage> storage, SettingKey key, T defaultValue = T())
        : m_storage(std::move(storage)), m_defaultValue(std::move(defaultValue)),
          m_key(std::move(key).utf8())
    {
        static_assert(hasInterfaceLayout());
    }

    /// The stored value, or a copy of the default when the backend holds nothing for the key.
    T get() const;
    /// Writes `value`, on every call: nothing is compared with the default or what is stored.
    void forceSet(detail::Argument<T> value);

    /// Like `get`, but a stored value that does not convert to `T` (a text where a number
    /// belongs, a number out of range, a name that is no enumerator: what `get` reports with
    /// std::invalid_argument or std::out_of_range) yields the default, with the reason in
    /// `error`. For code that must go on, such as a slot in a GUI. Every other exception passes
    /// through as from `get`: std::bad_alloc, and a backend's own failure (its file or
    /// connection), which a default would only hide. The ready backends' reads fail in no
    /// other way.
    ReadResult<T> tryGet() const
    {
        try {
            return ReadResult<T>{get(), std::nullopt};
        } catch (const std::invalid_argument& error) {
            return ReadResult<T>{m_defaultValue, std::string(error.what())};
        } catch (const std::out_of_range& error) {
            return ReadResult<T>{m_defaultValue, std::string(error.what())};
        }
    }

    /// Whether the backend holds a value under the key (its `contains`).
    bool isSet() const
    {
        return detail::callWithShare(
            m_storage, [this](const SettingsStorage& storage) { return storage.contains(m_key); });
    }
    /// Removes the stored value (the backend's `remove`): the next `get` yields the default.
    void reset()
    {
        detail::callWithShare(m_storage,
                              [this](SettingsStorage& storage) { storage.remove(m_key); });
    }

    const std::string& key() const { return m_key; }
    const T& defaultValue() const { return m_defaultValue; }
    const std::shared_ptr<SettingsStorage>& storage() const { return m_storage; }

private:
    static constexpr bool hasInterfaceLayout()
    {
        if constexpr (std::is_standard_layout_v<SettingsWrapper>) {
            constexpr std::size_t storage
                = detail::alignUp(sizeof(std::uint32_t), alignof(std::shared_ptr<SettingsStorage>));
            constexpr std::size_t value
                = detail::alignUp(storage + sizeof(std::shared_ptr<SettingsStorage>), alignof(T));
            constexpr std::size_t key = detail::alignUp(value + sizeof(T), alignof(std::string));
            return offsetof(SettingsWrapper, m_reserved) == 0
                && offsetof(SettingsWrapper, m_storage) == storage
                && offsetof(SettingsWrapper, m_defaultValue) == value
                && offsetof(SettingsWrapper, m_key) == key;
        }
        return true;
    }

    std::uint32_t m_reserved = 0;  // never read or written by get or forceSet
    std::shared_ptr<SettingsStorage> m_storage;
    T m_defaultValue;
    std::string m_key;
};

// Every T but the types below, which the library defines: enumerations and QFlags here, a
// compile error for the rest.
template <typename T>
T SettingsWrapper<T>::get() const
{
    if constexpr (detail::isEnumSetting<T>) {
        return detail::getEnum(m_storage, m_key, m_defaultValue);
    } else {
        detail::rejectUnsupportedSetting<T>();
        return m_defaultValue;
    }
}

template <typename T>
void SettingsWrapper<T>::forceSet(detail::Argument<T> value)
{
    if constexpr (detail::isEnumSetting<T>) {
        detail::setEnum(m_storage, m_key, value);
    } else {
        detail::rejectUnsupportedSetting<T>();
    }
}

// The settings that the library defines and exports, each an explicit specialisation.
template <>
SETTINGSWRAPPER_EXPORT QByteArray SettingsWrapper<QByteArray>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<QByteArray>::forceSet(const QByteArray& value);
template <>
SETTINGSWRAPPER_EXPORT QStringList SettingsWrapper<QStringList>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<QStringList>::forceSet(const QStringList& value);
template <>
SETTINGSWRAPPER_EXPORT QString SettingsWrapper<QString>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<QString>::forceSet(const QString& value);
template <>
SETTINGSWRAPPER_EXPORT bool SettingsWrapper<bool>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<bool>::forceSet(bool value);
template <>
SETTINGSWRAPPER_EXPORT char SettingsWrapper<char>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<char>::forceSet(char value);
template <>
SETTINGSWRAPPER_EXPORT signed char SettingsWrapper<signed char>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<signed char>::forceSet(signed char value);
template <>
SETTINGSWRAPPER_EXPORT unsigned char SettingsWrapper<unsigned char>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<unsigned char>::forceSet(unsigned char value);
template <>
SETTINGSWRAPPER_EXPORT short SettingsWrapper<short>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<short>::forceSet(short value);
template <>
SETTINGSWRAPPER_EXPORT unsigned short SettingsWrapper<unsigned short>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<unsigned short>::forceSet(unsigned short value);
template <>
SETTINGSWRAPPER_EXPORT int SettingsWrapper<int>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<int>::forceSet(int value);
template <>
SETTINGSWRAPPER_EXPORT unsigned int SettingsWrapper<unsigned int>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<unsigned int>::forceSet(unsigned int value);
template <>
SETTINGSWRAPPER_EXPORT long SettingsWrapper<long>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<long>::forceSet(long value);
template <>
SETTINGSWRAPPER_EXPORT unsigned long SettingsWrapper<unsigned long>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<unsigned long>::forceSet(unsigned long value);
template <>
SETTINGSWRAPPER_EXPORT long long SettingsWrapper<long long>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<long long>::forceSet(long long value);
template <>
SETTINGSWRAPPER_EXPORT unsigned long long SettingsWrapper<unsigned long long>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<unsigned long long>::forceSet(unsigned long long value);
template <>
SETTINGSWRAPPER_EXPORT float SettingsWrapper<float>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<float>::forceSet(float value);
template <>
SETTINGSWRAPPER_EXPORT double SettingsWrapper<double>::get() const;
template <>
SETTINGSWRAPPER_EXPORT void SettingsWrapper<double>::forceSet(double value);

}  // namespace Zelkar::App
