#include "ByteArrayCodec_p.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace Zelkar::App::codec {

ByteVector encodeByteArray(const QByteArray& value)
{
    const auto* data = reinterpret_cast<const unsigned char*>(value.constData());
    return ByteVector(data, data + value.size());
}

QByteArray decodeByteArray(const ByteVector& bytes)
{
    // QByteArray counts in int: a larger size would wrap instead of failing.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("ByteArrayConverter<QByteArray>: " + std::to_string(bytes.size())
                                + " bytes are more than a QByteArray can hold");
    }
    if (bytes.empty()) {
        return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

}  // namespace Zelkar::App::codec
