#pragma once

#include <QLatin1String>
#include <QString>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace Zelkar::App {

/// A setting's key as `SettingsWrapper`'s constructor takes it: a `QString` (`QStringLiteral`
/// too), a `QLatin1String`, a `std::string`, a `const char*` or a string literal. Narrow text
/// is taken as UTF-8; a `QString` is converted to UTF-8 and a `QLatin1String` goes through its
/// characters (Latin-1 `é` becomes the two bytes of its UTF-8). The wrapper keeps the key as
/// this UTF-8 text. A null pointer is no key: a null `const char*` throws
/// std::invalid_argument (a std::logic_error), a literal `nullptr` does not compile.
///
/// Each form has a constructor of its own, so a literal is never ambiguous, whether or not
/// `QT_NO_CAST_FROM_ASCII` is defined.
///
/// Throws std::bad_alloc when memory runs out.
class SettingKey {
public:
    SettingKey(const char* utf8) : m_utf8(nonNull(utf8)) {}
    SettingKey(std::string utf8) : m_utf8(std::move(utf8)) {}
    SettingKey(const QString& key)
    {
        const QByteArray utf8 = key.toUtf8();
        m_utf8.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    }
    SettingKey(QLatin1String key)
    {
        m_utf8.reserve(static_cast<std::size_t>(key.size()) * 2);
        for (const char byte : key) {
            const auto latin1 = static_cast<unsigned char>(byte);
            if (latin1 < 0x80U) {
                m_utf8.push_back(byte);
            } else {
                m_utf8.push_back(static_cast<char>(0xC0U | (latin1 >> 6U)));
                m_utf8.push_back(static_cast<char>(0x80U | (latin1 & 0x3FU)));
            }
        }
    }
    SettingKey(std::nullptr_t) = delete;

    /// The key as UTF-8.
    const std::string& utf8() const& { return m_utf8; }
    std::string utf8() && { return std::move(m_utf8); }

private:
    static const char* nonNull(const char* utf8)
    {
        if (utf8 == nullptr) {
            throw std::invalid_argument("SettingKey: a null pointer is no key");
        }
        return utf8;
    }

    std::string m_utf8;
};

}  // namespace Zelkar::App
