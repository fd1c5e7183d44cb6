#include "format/Utf8Text_p.h"

#include <QChar>

namespace Zelkar::App::storage {

namespace {

constexpr unsigned char continuationLow = 0x80;
constexpr unsigned char continuationHigh = 0xBF;

bool isContinuation(unsigned char byte)
{
    return byte >= continuationLow && byte <= continuationHigh;
}

// What a lead byte allows: the sequence's length, the bits of the lead byte that belong to the
// code point, and the range of the second byte (narrower than a plain continuation byte where
// that rules out overlong forms, surrogates and code points above U+10FFFF).
struct Lead {
    std::size_t length;
    unsigned char payloadMask;
    unsigned char secondLow;
    unsigned char secondHigh;
};

Lead leadOf(unsigned char byte)
{
    if (byte < 0x80) {
        return {1, 0x7F, 0, 0};
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {2, 0x1F, continuationLow, continuationHigh};
    }
    if (byte == 0xE0) {
        return {3, 0x0F, 0xA0, continuationHigh};
    }
    if (byte == 0xED) {
        return {3, 0x0F, continuationLow, 0x9F};
    }
    if (byte >= 0xE1 && byte <= 0xEF) {
        return {3, 0x0F, continuationLow, continuationHigh};
    }
    if (byte == 0xF0) {
        return {4, 0x07, 0x90, continuationHigh};
    }
    if (byte >= 0xF1 && byte <= 0xF3) {
        return {4, 0x07, continuationLow, continuationHigh};
    }
    if (byte == 0xF4) {
        return {4, 0x07, continuationLow, 0x8F};
    }
    return {0, 0, 0, 0};
}

}  // namespace

Utf8Sequence utf8SequenceAt(const char* bytes, std::size_t size)
{
    const auto* const units = reinterpret_cast<const unsigned char*>(bytes);
    const Lead lead = leadOf(units[0]);
    if (lead.length == 0) {
        return {};
    }
    char32_t codePoint = units[0] & lead.payloadMask;
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (i == size) {
            return {0, 0, true};
        }
        const unsigned char byte = units[i];
        const bool fits
            = i == 1 ? byte >= lead.secondLow && byte <= lead.secondHigh : isContinuation(byte);
        if (!fits) {
            return {};
        }
        codePoint = codePoint << 6U | (byte & 0x3FU);
    }
    return {lead.length, codePoint, false};
}

void appendUtf8OrLatin1(const char* bytes, std::size_t size, QString& text)
{
    // Grown geometrically, not to the exact size: callers append a value's runs one by one.
    const auto needed = text.size() + static_cast<int>(size);
    if (text.capacity() < needed) {
        text.reserve(std::max(needed, text.capacity() * 2));
    }
    std::size_t i = 0;
    while (i < size) {
        // ASCII, the bulk of any settings file, is appended a run at a time.
        std::size_t ascii = i;
        while (ascii < size && static_cast<unsigned char>(bytes[ascii]) < 0x80) {
            ++ascii;
        }
        if (ascii > i) {
            text.append(QLatin1String(bytes + i, static_cast<int>(ascii - i)));
            i = ascii;
            continue;
        }
        const Utf8Sequence sequence = utf8SequenceAt(bytes + i, size - i);
        if (sequence.length == 0) {
            text.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]))));
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(sequence.codePoint)) {
            text.append(QChar(QChar::highSurrogate(sequence.codePoint)));
            text.append(QChar(QChar::lowSurrogate(sequence.codePoint)));
        } else {
            text.append(QChar(static_cast<char16_t>(sequence.codePoint)));
        }
        i += sequence.length;
    }
}

QByteArray latin1AsUtf8(const QByteArray& bytes)
{
    QByteArray converted;
    converted.reserve(bytes.size());
    const auto size = static_cast<std::size_t>(bytes.size());
    for (std::size_t i = 0; i < size;) {
        const Utf8Sequence sequence = utf8SequenceAt(bytes.constData() + i, size - i);
        if (sequence.length == 0) {
            appendUtf8(static_cast<unsigned char>(bytes.constData()[i]), converted);
            ++i;
            continue;
        }
        converted.append(bytes.constData() + i, static_cast<int>(sequence.length));
        i += sequence.length;
    }
    return converted;
}

void appendUtf8(char32_t codePoint, QByteArray& bytes)
{
    if (codePoint < 0x80) {
        bytes.append(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        bytes.append(static_cast<char>(0xC0U | codePoint >> 6U));
        bytes.append(static_cast<char>(0x80U | (codePoint & 0x3FU)));
    } else if (codePoint < 0x10000) {
        bytes.append(static_cast<char>(0xE0U | codePoint >> 12U));
        bytes.append(static_cast<char>(0x80U | (codePoint >> 6U & 0x3FU)));
        bytes.append(static_cast<char>(0x80U | (codePoint & 0x3FU)));
    } else {
        bytes.append(static_cast<char>(0xF0U | codePoint >> 18U));
        bytes.append(static_cast<char>(0x80U | (codePoint >> 12U & 0x3FU)));
        bytes.append(static_cast<char>(0x80U | (codePoint >> 6U & 0x3FU)));
        bytes.append(static_cast<char>(0x80U | (codePoint & 0x3FU)));
    }
}

}  // namespace Zelkar::App::storage
