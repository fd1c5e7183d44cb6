#pragma once

#include <SettingsWrapper/SettingsStorage.h>
#include <SettingsWrapper/detail/StorageLock.h>
#include <SettingsWrapper/settingswrapper_storage_export.h>

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace Zelkar::App {

/// A `SettingsStorage` that keeps its values in memory, for tests and for settings that live
/// for one run of the application. CMake target `SettingsWrapper::Storage`.
///
/// One key space, six kinds of value: bool, signed integer, unsigned integer, double, text and
/// bytes. Every value reads back exactly as it was set: doubles bit for bit, text and bytes
/// byte for byte. A `get…` for a key that holds nothing returns its default.
///
/// Throws: a `get…` of another kind than the one stored under the key (`getBytes` on a key
/// set with `setString`, `getUInt` on one set with `setInt`) throws std::invalid_argument
/// naming the key and both kinds; out of memory is std::bad_alloc. A `set…` that throws
/// leaves the old value in place.
///
/// Thread safety: every operation may be called from several threads at once; readers run in
/// parallel, writers one at a time.
class SETTINGSWRAPPER_STORAGE_EXPORT MemoryStorage final : public SettingsStorage {
public:
    MemoryStorage();
    ~MemoryStorage() override;
    MemoryStorage(const MemoryStorage&) = delete;
    MemoryStorage& operator=(const MemoryStorage&) = delete;

    void setBool(const std::string& key, bool value) override;
    void setInt(const std::string& key, std::int64_t value) override;
    void setUInt(const std::string& key, std::uint64_t value) override;
    void setDouble(const std::string& key, double value) override;
    void setString(const std::string& key, const std::string& value) override;
    void setBytes(const std::string& key, const ByteVector& value) override;
    bool getBool(const std::string& key, bool defaultValue) const override;
    std::int64_t getInt(const std::string& key, std::int64_t defaultValue) const override;
    std::uint64_t getUInt(const std::string& key, std::uint64_t defaultValue) const override;
    double getDouble(const std::string& key, double defaultValue) const override;
    std::string getString(const std::string& key, const std::string& defaultValue) const override;
    ByteVector getBytes(const std::string& key, const ByteVector& defaultValue) const override;
    bool contains(const std::string& key) const override;
    void remove(const std::string& key) override;

private:
    using Value = std::variant<bool, std::int64_t, std::uint64_t, double, std::string, ByteVector>;

    mutable detail::SharedMutex m_mutex;
    std::map<std::string, Value, std::less<>> m_values;
};

}  // namespace Zelkar::App
