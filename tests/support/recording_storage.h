#pragma once

#include <SettingsWrapper/SettingsStorage.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace testing_support {

using Zelkar::App::ByteVector;

// Thrown by RecordingStorage on request, so a test can tell it apart from anything else.
struct BackendError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The backend of the wrapper tests: it keeps every kind of value in memory, as MemoryStorage
// does, and records every call: which operation, the key, the text or bytes it received (the
// value or the default) and where that object lived, and how many strong shares of the
// backend existed during the call. A `get…` of another kind than the key holds throws
// std::invalid_argument. Safe for concurrent use.
class RecordingStorage final : public Zelkar::App::SettingsStorage {
public:
    struct Call {
        std::string operation;
        std::string key;
        std::string text;
        ByteVector bytes;
        const void* argumentAddress = nullptr;
        long sharesDuringCall = 0;
    };

    static std::shared_ptr<RecordingStorage> create()
    {
        auto storage = std::make_shared<RecordingStorage>();
        storage->m_self = storage;
        return storage;
    }

    // The next call of the named operation throws BackendError("<operation> failed").
    void failNext(const std::string& operation)
    {
        const std::lock_guard lock(m_mutex);
        m_failing = operation;
    }

    std::vector<Call> calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

    // The recorded operations' names, in order.
    std::vector<std::string> operations() const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<std::string> names;
        for (const Call& call : m_calls) {
            names.push_back(call.operation);
        }
        return names;
    }

    void clearCalls()
    {
        const std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

    // Stores text or bytes directly, without recording a call.
    void putText(const std::string& key, const std::string& value)
    {
        const std::lock_guard lock(m_mutex);
        put(key, Value(value));
    }
    void putBytes(const std::string& key, const ByteVector& value)
    {
        const std::lock_guard lock(m_mutex);
        put(key, Value(value));
    }

    void setBool(const std::string& key, bool value) override
    {
        store("setBool", key, value, {}, {}, &value);
    }
    void setInt(const std::string& key, std::int64_t value) override
    {
        store("setInt", key, value, {}, {}, &value);
    }
    void setUInt(const std::string& key, std::uint64_t value) override
    {
        store("setUInt", key, value, {}, {}, &value);
    }
    void setDouble(const std::string& key, double value) override
    {
        store("setDouble", key, value, {}, {}, &value);
    }
    void setString(const std::string& key, const std::string& value) override
    {
        store("setString", key, value, value, {}, &value);
    }
    void setBytes(const std::string& key, const ByteVector& value) override
    {
        store("setBytes", key, value, {}, value, &value);
    }

    bool getBool(const std::string& key, bool defaultValue) const override
    {
        return load("getBool", key, defaultValue, {}, {});
    }
    std::int64_t getInt(const std::string& key, std::int64_t defaultValue) const override
    {
        return load("getInt", key, defaultValue, {}, {});
    }
    std::uint64_t getUInt(const std::string& key, std::uint64_t defaultValue) const override
    {
        return load("getUInt", key, defaultValue, {}, {});
    }
    double getDouble(const std::string& key, double defaultValue) const override
    {
        return load("getDouble", key, defaultValue, {}, {});
    }
    std::string getString(const std::string& key, const std::string& defaultValue) const override
    {
        return load("getString", key, defaultValue, defaultValue, {});
    }
    ByteVector getBytes(const std::string& key, const ByteVector& defaultValue) const override
    {
        return load("getBytes", key, defaultValue, {}, defaultValue);
    }

    bool contains(const std::string& key) const override
    {
        const std::lock_guard lock(m_mutex);
        record("contains", key, {}, {}, nullptr);
        return m_values.find(key) != m_values.end();
    }
    void remove(const std::string& key) override
    {
        const std::lock_guard lock(m_mutex);
        record("remove", key, {}, {}, nullptr);
        m_values.erase(key);
    }

private:
    using Value = std::variant<bool, std::int64_t, std::uint64_t, double, std::string, ByteVector>;

    // Called with the lock held.
    void record(const char* operation, const std::string& key, const std::string& text,
                const ByteVector& bytes, const void* argument) const
    {
        m_calls.push_back({operation, key, text, bytes, argument, m_self.use_count()});
        if (m_failing == operation) {
            m_failing.clear();
            throw BackendError(std::string(operation) + " failed");
        }
    }

    // The new value is built first and moved in, so a failed call leaves the old one.
    void put(const std::string& key, Value value)
    {
        const auto found = m_values.find(key);
        if (found != m_values.end()) {
            found->second = std::move(value);
        } else {
            m_values.emplace(key, std::move(value));
        }
    }

    template <typename Kind>
    void store(const char* operation, const std::string& key, const Kind& value,
               const std::string& text, const ByteVector& bytes, const void* argument)
    {
        const std::lock_guard lock(m_mutex);
        record(operation, key, text, bytes, argument);
        put(key, Value(std::in_place_type<Kind>, value));
    }

    template <typename Kind>
    Kind load(const char* operation, const std::string& key, const Kind& defaultValue,
              const std::string& text, const ByteVector& bytes) const
    {
        const std::lock_guard lock(m_mutex);
        record(operation, key, text, bytes, &defaultValue);
        const auto found = m_values.find(key);
        if (found == m_values.end()) {
            return defaultValue;
        }
        if (const Kind* held = std::get_if<Kind>(&found->second)) {
            return *held;
        }
        throw std::invalid_argument(std::string("RecordingStorage: ") + operation + " of '" + key
                                    + "', which holds another kind");
    }

    mutable std::mutex m_mutex;
    mutable std::vector<Call> m_calls;
    mutable std::string m_failing;
    std::map<std::string, Value> m_values;
    std::weak_ptr<RecordingStorage> m_self;
};

}  // namespace testing_support
