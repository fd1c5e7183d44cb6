#pragma once

#include <SettingsWrapper/ByteArrayConverter.h>

namespace Zelkar::App::codec {

ByteVector encodeByteArray(const QByteArray& value);
QByteArray decodeByteArray(const ByteVector& bytes);

}  // namespace Zelkar::App::codec
