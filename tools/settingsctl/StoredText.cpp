#include "StoredText_p.h"

#include "Hex_p.h"

#include <QByteArray>
#include <QVariant>

#include <stdexcept>

namespace settingsctl {

std::string escapeControls(std::string_view text)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            // Bytes from 0x80 up belong to UTF-8 sequences and stay as they are.
            if (byte < 0x20 || byte == 0x7f) {
                escaped += "\\x";
                escaped += digits[byte / 16];
                escaped += digits[byte % 16];
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

StoredText::StoredText(const Location& location,
                       std::shared_ptr<const Zelkar::App::QSettingsStorage> storage)
    : m_view(location.file.isEmpty()
                 ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                               location.organization, location.application)
                 : std::make_unique<QSettings>(location.file, QSettings::IniFormat)),
      m_storage(std::move(storage))
{
}

std::string StoredText::text(const std::string& key) const
{
    const QVariant value
        = m_view->value(QString::fromUtf8(key.data(), static_cast<int>(key.size())));
    if (value.userType() == QMetaType::QByteArray) {
        return "hex:" + formatHex(value.toByteArray());
    }
    if (value.userType() == QMetaType::QStringList) {
        // A list written by another Qt program; shown as Qt writes it.
        return escapeControls(
            value.toStringList().join(QStringLiteral(", ")).toUtf8().toStdString());
    }
    try {
        return escapeControls(m_storage->getString(key, std::string()));
    } catch (const std::invalid_argument&) {
        // A value of another Qt type (a size, a point, ...) written by another program: one
        // such value must not stop the dump of the others.
        return "(" + std::string(value.typeName() != nullptr ? value.typeName() : "unknown") + ")";
    }
}

}  // namespace settingsctl
