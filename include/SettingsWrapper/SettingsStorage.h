#pragma once

#include <SettingsWrapper/Types.h>

#include <cstdint>
#include <string>

namespace Zelkar::App {

/// The backend interface: where settings are kept. An application implements it, or uses one
/// of the ready backends, `MemoryStorage` and `QSettingsStorage` (their own headers, CMake
/// target `SettingsWrapper::Storage`). Nothing of it is defined inside the library.
///
/// Keys are UTF-8. Arguments are references valid only during the call; a backend that needs
/// them later keeps a copy. Results are new objects that belong to the caller.
///
/// What the wrappers rely on: a `set…` keeps the value under the key, and a later `get…` of
/// the same kind with the same key returns a value with the same content; a `get…` for a key
/// that holds nothing returns a value equal to the default it was given. Any operation may
/// throw; the wrappers pass the exception on unchanged.
///
/// Thread safety: whether operations may overlap on several threads is the backend's own
/// affair; the wrappers take no lock.
///
/// The order of the operations is part of the library's binary interface.
class SettingsStorage {
public:
    virtual void setBool(const std::string& key, bool value) = 0;
    virtual void setInt(const std::string& key, std::int64_t value) = 0;
    virtual void setUInt(const std::string& key, std::uint64_t value) = 0;
    virtual void setDouble(const std::string& key, double value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual void setBytes(const std::string& key, const ByteVector& value) = 0;
    virtual bool getBool(const std::string& key, bool defaultValue) const = 0;
    virtual std::int64_t getInt(const std::string& key, std::int64_t defaultValue) const = 0;
    virtual std::uint64_t getUInt(const std::string& key, std::uint64_t defaultValue) const = 0;
    virtual double getDouble(const std::string& key, double defaultValue) const = 0;
    virtual std::string getString(const std::string& key,
                                  const std::string& defaultValue) const = 0;
    virtual ByteVector getBytes(const std::string& key, const ByteVector& defaultValue) const = 0;
    virtual bool contains(const std::string& key) const = 0;
    virtual void remove(const std::string& key) = 0;
    virtual ~SettingsStorage() = default;
};

}  // namespace Zelkar::App
