#include "DisplayText_p.h"

#include <cstdint>
#include <optional>

// Terminals act on control characters: ESC starts sequences that move the cursor, rewrite
// the title or, on some terminals, answer back with text typed into the shell, and a stored
// value can hold any of them. In UTF-8 the C1 controls are two-byte sequences that some
// terminals take as their 8-bit controls (U+009B as CSI). The separators and the bidirectional
// controls act on nothing, but make a terminal show text in another order than it is stored
// ("Trojan Source"), so they are shown too.

namespace settingsctl {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, std::uint32_t value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += hexDigits[(value >> shift) & 0xFU];
    }
}

bool isShownEscaped(std::uint32_t codePoint)
{
    return (codePoint >= 0x80 && codePoint <= 0x9f) || codePoint == 0x061c  // ARABIC LETTER MARK
        || codePoint == 0x200e || codePoint == 0x200f                       // LRM, RLM
        || (codePoint >= 0x2028 && codePoint <= 0x202e)   // separators, LRE to RLO
        || (codePoint >= 0x2066 && codePoint <= 0x2069);  // LRI to PDI
}

struct Decoded {
    std::uint32_t codePoint;
    std::size_t length;
};

// The UTF-8 sequence at the start of `text`, if it is a valid one (shortest form, no
// surrogates, at most U+10FFFF).
std::optional<Decoded> decodeUtf8(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    std::uint32_t lowest = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        codePoint = lead & 0x1fU;
        lowest = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        codePoint = lead & 0x0fU;
        lowest = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        codePoint = lead & 0x07U;
        lowest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xc0U) != 0x80) {
            return std::nullopt;
        }
        codePoint = (codePoint << 6) | (next & 0x3fU);
    }
    if (codePoint < lowest || codePoint > 0x10ffff
        || (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
        return std::nullopt;
    }
    return Decoded{codePoint, length};
}

// Calls `ascii(byte)` for each byte below 0x80, `other(codePoint, sequence)` for each valid
// UTF-8 sequence beyond and `invalid(byte)` for each byte of neither.
template <typename Ascii, typename Other, typename Invalid>
void forEachCharacter(std::string_view text, Ascii ascii, Other other, Invalid invalid)
{
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.front());
        if (byte < 0x80) {
            ascii(byte);
            text.remove_prefix(1);
        } else if (const std::optional<Decoded> decoded = decodeUtf8(text)) {
            other(decoded->codePoint, text.substr(0, decoded->length));
            text.remove_prefix(decoded->length);
        } else {
            invalid(byte);
            text.remove_prefix(1);
        }
    }
}

}  // namespace

std::string escapeForDisplay(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    const auto byteEscape = [&escaped](unsigned char byte) {
        escaped += "\\x";
        appendHex(escaped, byte, 2);
    };
    forEachCharacter(
        text,
        [&](unsigned char byte) {
            switch (byte) {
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
                if (byte < 0x20 || byte == 0x7f) {
                    byteEscape(byte);
                } else {
                    escaped += static_cast<char>(byte);
                }
            }
        },
        [&](std::uint32_t codePoint, std::string_view sequence) {
            if (isShownEscaped(codePoint)) {
                escaped += "\\u";
                appendHex(escaped, codePoint, 4);
            } else {
                escaped += sequence;
            }
        },
        byteEscape);
    return escaped;
}

std::string escapeJsonForDisplay(std::string_view json)
{
    std::string escaped;
    escaped.reserve(json.size());
    const auto unicodeEscape = [&escaped](std::uint32_t codePoint) {
        escaped += "\\u";
        appendHex(escaped, codePoint, 4);
    };
    forEachCharacter(
        json,
        [&](unsigned char byte) {
            if (byte == 0x7f) {
                unicodeEscape(byte);
            } else {
                escaped += static_cast<char>(byte);
            }
        },
        [&](std::uint32_t codePoint, std::string_view sequence) {
            if (isShownEscaped(codePoint)) {
                unicodeEscape(codePoint);
            } else {
                escaped += sequence;
            }
        },
        // Qt writes valid UTF-8; were a byte not, U+FFFD says so in valid JSON.
        [&](unsigned char) { unicodeEscape(0xfffd); });
    return escaped;
}

}  // namespace settingsctl
