#include <ZQtUtil/Utf8.h>

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <stdexcept>

namespace Zelkar::Util {

namespace {

// Narrows the units into `bytes` and tells whether all of them were ASCII. The loop has no
// early exit, so that the compiler vectorises it.
bool narrowAscii(const QChar* units, std::size_t size, char* bytes)
{
    char16_t seen = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t unit = units[i].unicode();
        seen = static_cast<char16_t>(seen | unit);
        bytes[i] = static_cast<char>(unit);
    }
    return seen < 0x80U;
}

std::string convertedByQt(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace

std::string QStringToUtf8(const QString& text)
{
    // ASCII (the string-list form always is) is its own UTF-8: the units are narrowed without
    // Qt's intermediate array, through a block on the stack, so that the result is allocated
    // once and neither zero-filled first nor grown. Any other text is converted by Qt.
    const auto size = static_cast<std::size_t>(text.size());
    const QChar* const units = text.constData();
    std::array<char, 2048> block;  // NOLINT(cppcoreguidelines-pro-type-member-init): written first
    if (size <= block.size()) {
        return narrowAscii(units, size, block.data()) ? std::string(block.data(), size)
                                                      : convertedByQt(text);
    }
    std::string utf8;
    for (std::size_t done = 0; done < size;) {
        const std::size_t count = std::min(block.size(), size - done);
        if (!narrowAscii(units + done, count, block.data())) {
            return convertedByQt(text);
        }
        if (done == 0) {
            utf8.reserve(size);
        }
        utf8.append(block.data(), count);
        done += count;
    }
    return utf8;
}

QString Utf8ToQString(const std::string& utf8)
{
    if (utf8.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("Utf8ToQString: text of " + std::to_string(utf8.size())
                                + " bytes is larger than a QString can hold");
    }
    return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
}

}  // namespace Zelkar::Util
