#pragma once

#include <SettingsWrapper/SettingsStorage.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

using Zelkar::App::ByteVector;

// Thrown by RecordingStorage on request, so a test can tell it apart from anything else.
struct BackendError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A fake backend that keeps text and bytes in memory and records every call: which operation,
// the key, the value or default it received (and where that object lived), and how many
// strong shares of the backend existed during the call.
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

    void clearCalls()
    {
        const std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

    // Stores text or bytes directly, without recording a call.
    void putText(const std::string& key, const std::string& value)
    {
        const std::lock_guard lock(m_mutex);
        m_text[key] = value;
    }
    void putBytes(const std::string& key, const ByteVector& value)
    {
        const std::lock_guard lock(m_mutex);
        m_bytes[key] = value;
    }

    void setString(const std::string& key, const std::string& value) override
    {
        record("setString", key, value, {}, &value);
        const std::lock_guard lock(m_mutex);
        m_text[key] = value;
    }
    void setBytes(const std::string& key, const ByteVector& value) override
    {
        record("setBytes", key, {}, value, &value);
        const std::lock_guard lock(m_mutex);
        m_bytes[key] = value;
    }
    std::string getString(const std::string& key, const std::string& defaultValue) const override
    {
        record("getString", key, defaultValue, {}, &defaultValue);
        const std::lock_guard lock(m_mutex);
        const auto found = m_text.find(key);
        return found == m_text.end() ? defaultValue : found->second;
    }
    ByteVector getBytes(const std::string& key, const ByteVector& defaultValue) const override
    {
        record("getBytes", key, {}, defaultValue, &defaultValue);
        const std::lock_guard lock(m_mutex);
        const auto found = m_bytes.find(key);
        return found == m_bytes.end() ? defaultValue : found->second;
    }

    // The wrappers must not call anything else: each of these is recorded and refused.
    void setBool(const std::string& key, bool /*value*/) override { unexpected("setBool", key); }
    void setInt(const std::string& key, std::int64_t /*value*/) override
    {
        unexpected("setInt", key);
    }
    void setUInt(const std::string& key, std::uint64_t /*value*/) override
    {
        unexpected("setUInt", key);
    }
    void setDouble(const std::string& key, double /*value*/) override
    {
        unexpected("setDouble", key);
    }
    bool getBool(const std::string& key, bool /*defaultValue*/) const override
    {
        unexpected("getBool", key);
    }
    std::int64_t getInt(const std::string& key, std::int64_t /*defaultValue*/) const override
    {
        unexpected("getInt", key);
    }
    std::uint64_t getUInt(const std::string& key, std::uint64_t /*defaultValue*/) const override
    {
        unexpected("getUInt", key);
    }
    double getDouble(const std::string& key, double /*defaultValue*/) const override
    {
        unexpected("getDouble", key);
    }
    bool contains(const std::string& key) const override { unexpected("contains", key); }
    void remove(const std::string& key) override { unexpected("remove", key); }

private:
    void record(const char* operation, const std::string& key, const std::string& text,
                const ByteVector& bytes, const void* argument) const
    {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back({operation, key, text, bytes, argument, m_self.use_count()});
        if (m_failing == operation) {
            m_failing.clear();
            throw BackendError(std::string(operation) + " failed");
        }
    }

    [[noreturn]] void unexpected(const char* operation, const std::string& key) const
    {
        record(operation, key, {}, {}, nullptr);
        throw std::logic_error(std::string("unexpected backend call: ") + operation);
    }

    mutable std::mutex m_mutex;
    mutable std::vector<Call> m_calls;
    mutable std::string m_failing;
    std::map<std::string, std::string> m_text;
    std::map<std::string, ByteVector> m_bytes;
    std::weak_ptr<RecordingStorage> m_self;
};

}  // namespace testing_support
