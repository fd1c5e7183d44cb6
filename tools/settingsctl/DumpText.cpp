#include "DumpText_p.h"

#include "Hex_p.h"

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

std::string dumpText(const Zelkar::App::QSettingsStorage& storage, const std::string& key)
{
    try {
        return escapeControls(storage.getString(key, std::string()));
    } catch (const std::invalid_argument&) {
        // Not text; perhaps bytes.
    }
    try {
        return "hex:" + formatHex(storage.getBytes(key, {}));
    } catch (const std::invalid_argument&) {
        return "(neither text nor bytes)";
    }
}

}  // namespace settingsctl
