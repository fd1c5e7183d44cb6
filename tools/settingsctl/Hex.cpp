#include "Hex_p.h"

#include "UsageError_p.h"

namespace settingsctl {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

template <typename Bytes>
std::string hexOf(const Bytes& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(static_cast<std::size_t>(bytes.size()) * 2);
    for (const auto byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text += digits[value / 16];
        text += digits[value % 16];
    }
    return text;
}

}  // namespace

QByteArray parseHex(const QString& text)
{
    // Neither message quotes the text: bytes may be a key or a token.
    const QByteArray digits = text.toUtf8();
    if (digits.size() % 2 != 0) {
        throw UsageError("not hex: odd number of digits");
    }
    QByteArray bytes;
    bytes.reserve(digits.size() / 2);
    for (int i = 0; i < digits.size(); i += 2) {
        const int high = hexDigit(digits[i]);
        const int low = hexDigit(digits[i + 1]);
        if (high < 0 || low < 0) {
            throw UsageError("not hex: a character that is not a hex digit");
        }
        bytes.append(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

std::string formatHex(const QByteArray& bytes)
{
    return hexOf(bytes);
}

std::string formatHex(const Zelkar::App::ByteVector& bytes)
{
    return hexOf(bytes);
}

}  // namespace settingsctl
