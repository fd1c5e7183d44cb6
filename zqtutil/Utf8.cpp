#include <ZQtUtil/Utf8.h>

#include <QByteArray>

#include <limits>
#include <stdexcept>

namespace Zelkar::Util {

std::string QStringToUtf8(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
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
