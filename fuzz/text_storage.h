#pragma once

#include <SettingsWrapper/SettingsStorage.h>

#include <stdexcept>
#include <string>

namespace fuzzing {

// A backend whose every key holds one given text: what getString returns whatever it is
// asked. It keeps the default it was handed last, so a target can tell when the text is the
// absent-value marker. The wrappers under test call nothing else.
class TextStorage final : public Zelkar::App::SettingsStorage {
public:
    explicit TextStorage(std::string text) : m_text(std::move(text)) {}

    std::string getString(const std::string& /*key*/,
                          const std::string& defaultValue) const override
    {
        m_lastDefault = defaultValue;
        return m_text;
    }

    const std::string& lastDefault() const { return m_lastDefault; }

    void setString(const std::string& /*key*/, const std::string& value) override
    {
        m_text = value;
    }
    void setBool(const std::string& /*key*/, bool /*value*/) override { refuse(); }
    void setInt(const std::string& /*key*/, std::int64_t /*value*/) override { refuse(); }
    void setUInt(const std::string& /*key*/, std::uint64_t /*value*/) override { refuse(); }
    void setDouble(const std::string& /*key*/, double /*value*/) override { refuse(); }
    void setBytes(const std::string& /*key*/, const Zelkar::App::ByteVector& /*value*/) override
    {
        refuse();
    }
    bool getBool(const std::string& /*key*/, bool /*defaultValue*/) const override { refuse(); }
    std::int64_t getInt(const std::string& /*key*/, std::int64_t /*defaultValue*/) const override
    {
        refuse();
    }
    std::uint64_t getUInt(const std::string& /*key*/, std::uint64_t /*defaultValue*/) const override
    {
        refuse();
    }
    double getDouble(const std::string& /*key*/, double /*defaultValue*/) const override
    {
        refuse();
    }
    Zelkar::App::ByteVector getBytes(const std::string& /*key*/,
                                     const Zelkar::App::ByteVector& /*defaultValue*/) const override
    {
        refuse();
    }
    bool contains(const std::string& /*key*/) const override { refuse(); }
    void remove(const std::string& /*key*/) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw std::logic_error("not a text operation"); }

    std::string m_text;
    mutable std::string m_lastDefault;
};

}  // namespace fuzzing
