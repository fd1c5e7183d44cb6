#pragma once

// The settings wrappers, with the byte codec and the backend interface: CMake target
// SettingsWrapper::SettingsWrapper. The ready backends have headers of their own.

#include <SettingsWrapper/ByteArrayConverter.h>
#include <SettingsWrapper/SettingsStorage.h>
#include <SettingsWrapper/Types.h>
#include <SettingsWrapper/detail/ExportableQtTypes.h>
#include <SettingsWrapper/settingswrapper_export.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace Zelkar::App {

namespace detail {
constexpr std::size_t alignUp(std::size_t offset, std::size_t alignment)
{
    return (offset + alignment - 1) / alignment * alignment;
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
/// `get` and `forceSet` are defined inside the library for `QByteArray`, `QStringList`,
/// `QString`, `bool`, the eleven character and integer types, `float` and `double`; any other
/// `T` does not link. `isSet` and `reset` work for every `T`. Which backend operation each
/// type uses and what it stores are in docs/stored-forms.md. The default comes back exactly
/// when the backend holds nothing under the key: a stored empty `QString`, `QByteArray` or
/// `QStringList` reads back empty (and so does a list of one empty item).
///
/// Throws: a stored number outside the range of `T` throws std::out_of_range naming the key
/// (for `float`: a finite value beyond its largest magnitude); nothing is narrowed silently.
/// Whatever the backend, Qt or the UTF-8 layer throws passes through unchanged, and
/// std::bad_alloc when memory runs out. After any failure the wrapper is unchanged and the
/// backend's share count is back to what it was.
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
    SettingsWrapper(std::shared_ptr<SettingsStorage> storage, std::string key, T defaultValue = T())
        : m_storage(std::move(storage)), m_defaultValue(std::move(defaultValue)),
          m_key(std::move(key))
    {
        static_assert(hasInterfaceLayout());
    }

    /// The stored value, or a copy of the default when the backend holds nothing for the key.
    T get() const;
    /// Writes `value`, on every call: nothing is compared with the default or what is stored.
    void forceSet(detail::Argument<T> value);

    /// Whether the backend holds a value under the key (its `contains`).
    bool isSet() const
    {
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the call's own share
        const std::shared_ptr<SettingsStorage> share = m_storage;
        return share->contains(m_key);
    }
    /// Removes the stored value (the backend's `remove`): the next `get` yields the default.
    void reset()
    {
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the call's own share
        const std::shared_ptr<SettingsStorage> share = m_storage;
        share->remove(m_key);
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

// The byte-array, string-list and string settings: each has a definition of its own.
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

// The typed settings: one definition, instantiated inside the library for each type.
extern template SETTINGSWRAPPER_EXPORT bool SettingsWrapper<bool>::get() const;
extern template SETTINGSWRAPPER_EXPORT void SettingsWrapper<bool>::forceSet(bool);
extern template SETTINGSWRAPPER_EXPORT char SettingsWrapper<char>::get() const;
extern template SETTINGSWRAPPER_EXPORT void SettingsWrapper<char>::forceSet(char);
extern template SETTINGSWRAPPER_EXPORT signed char SettingsWrapper<signed char>::get() const;
extern template SETTINGSWRAPPER_EXPORT void SettingsWrapper<signed char>::forceSet(signed char);
extern template SETTINGSWRAPPER_EXPORT unsigned char SettingsWrapper<unsigned char>::get() const;
extern template SETTINGSWRAPPER_EXPORT void SettingsWrapper<unsigned char>::forceSet(unsigned char);
extern template SETTINGSWRAPPER_EXPORT short SettingsWrapper<short>::get() const;
extern template SETTINGSWRAPPER_EXPORT void SettingsWrapper<short>::forceSet(short);
extern template SETTINGSWRAPPER_EXPORT unsigned short SettingsWrapper<unsigned short>::get() const;
extern template SETTINGSWRAPPER_EXPORT void
SettingsWrapper<unsigned short>::forceSet(unsigned short);
extern template SETTINGSWRAPPER_EXPORT int SettingsWrapper<int>::get() const;
extern template SETTINGSWRAPPER_EXPORT void SettingsWrapper<int>::forceSet(int);
extern template SETTINGSWRAPPER_EXPORT unsigned int SettingsWrapper<unsigned int>::get() const;
extern template SETTINGSWRAPPER_EXPORT void SettingsWrapper<unsigned int>::forceSet(unsigned int);
extern template SETTINGSWRAPPER_EXPORT long SettingsWrapper<long>::get() const;
extern template SETTINGSWRAPPER_EXPORT void SettingsWrapper<long>::forceSet(long);
extern template SETTINGSWRAPPER_EXPORT unsigned long SettingsWrapper<unsigned long>::get() const;
extern template SETTINGSWRAPPER_EXPORT void SettingsWrapper<unsigned long>::forceSet(unsigned long);
extern template SETTINGSWRAPPER_EXPORT long long SettingsWrapper<long long>::get() const;
extern template SETTINGSWRAPPER_EXPORT void SettingsWrapper<long long>::forceSet(long long);
extern template SETTINGSWRAPPER_EXPORT unsigned long long
SettingsWrapper<unsigned long long>::get() const;
extern template SETTINGSWRAPPER_EXPORT void
SettingsWrapper<unsigned long long>::forceSet(unsigned long long);
extern template SETTINGSWRAPPER_EXPORT float SettingsWrapper<float>::get() const;
extern template SETTINGSWRAPPER_EXPORT void SettingsWrapper<float>::forceSet(float);
extern template SETTINGSWRAPPER_EXPORT double SettingsWrapper<double>::get() const;
extern template SETTINGSWRAPPER_EXPORT void SettingsWrapper<double>::forceSet(double);

}  // namespace Zelkar::App
