#include <SettingsWrapper/MemoryStorage.h>

#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <type_traits>

namespace Zelkar::App {

namespace {

template <typename Kind>
constexpr const char* kindName()
{
    if constexpr (std::is_same_v<Kind, bool>) {
        return "bool";
    } else if constexpr (std::is_same_v<Kind, std::int64_t>) {
        return "signed integer";
    } else if constexpr (std::is_same_v<Kind, std::uint64_t>) {
        return "unsigned integer";
    } else if constexpr (std::is_same_v<Kind, double>) {
        return "double";
    } else if constexpr (std::is_same_v<Kind, std::string>) {
        return "text";
    } else {
        static_assert(std::is_same_v<Kind, ByteVector>);
        return "bytes";
    }
}

template <typename Variant>
const char* storedKindName(const Variant& value)
{
    return std::visit([](const auto& held) { return kindName<std::decay_t<decltype(held)>>(); },
                      value);
}

// Builds the new value before taking the lock, so a failed copy leaves the old value and
// the lock is held only for the move.
template <typename Map, typename Kind>
void store(detail::SharedMutex& mutex, Map& values, const std::string& key, Kind value)
{
    typename Map::mapped_type stored(std::in_place_type<Kind>, std::move(value));
    const std::unique_lock lock(mutex);
    const auto found = values.find(key);
    if (found != values.end()) {
        found->second = std::move(stored);
    } else {
        values.emplace(key, std::move(stored));
    }
}

template <typename Kind, typename Map>
Kind load(detail::SharedMutex& mutex, const Map& values, const std::string& key,
          const Kind& defaultValue)
{
    const std::shared_lock lock(mutex);
    const auto found = values.find(key);
    if (found == values.end()) {
        return defaultValue;
    }
    if (const Kind* held = std::get_if<Kind>(&found->second)) {
        return *held;
    }
    throw std::invalid_argument("MemoryStorage: key '" + key + "' holds "
                                + storedKindName(found->second) + ", not " + kindName<Kind>());
}

}  // namespace

MemoryStorage::MemoryStorage() = default;
MemoryStorage::~MemoryStorage() = default;

void MemoryStorage::setBool(const std::string& key, bool value)
{
    store(m_mutex, m_values, key, value);
}

void MemoryStorage::setInt(const std::string& key, std::int64_t value)
{
    store(m_mutex, m_values, key, value);
}

void MemoryStorage::setUInt(const std::string& key, std::uint64_t value)
{
    store(m_mutex, m_values, key, value);
}

void MemoryStorage::setDouble(const std::string& key, double value)
{
    store(m_mutex, m_values, key, value);
}

void MemoryStorage::setString(const std::string& key, const std::string& value)
{
    store(m_mutex, m_values, key, value);
}

void MemoryStorage::setBytes(const std::string& key, const ByteVector& value)
{
    store(m_mutex, m_values, key, value);
}

bool MemoryStorage::getBool(const std::string& key, bool defaultValue) const
{
    return load(m_mutex, m_values, key, defaultValue);
}

std::int64_t MemoryStorage::getInt(const std::string& key, std::int64_t defaultValue) const
{
    return load(m_mutex, m_values, key, defaultValue);
}

std::uint64_t MemoryStorage::getUInt(const std::string& key, std::uint64_t defaultValue) const
{
    return load(m_mutex, m_values, key, defaultValue);
}

double MemoryStorage::getDouble(const std::string& key, double defaultValue) const
{
    return load(m_mutex, m_values, key, defaultValue);
}

std::string MemoryStorage::getString(const std::string& key, const std::string& defaultValue) const
{
    return load(m_mutex, m_values, key, defaultValue);
}

ByteVector MemoryStorage::getBytes(const std::string& key, const ByteVector& defaultValue) const
{
    return load(m_mutex, m_values, key, defaultValue);
}

bool MemoryStorage::contains(const std::string& key) const
{
    const std::shared_lock lock(m_mutex);
    return m_values.find(key) != m_values.end();
}

void MemoryStorage::remove(const std::string& key)
{
    const std::unique_lock lock(m_mutex);
    m_values.erase(key);
}

}  // namespace Zelkar::App
