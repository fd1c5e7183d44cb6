#pragma once

#include <ZQtUtil/zqtutil_export.h>

#include <QString>

#include <string>

// UTF-8 conversions between QString and std::string, in the library `ZQtUtil` (CMake target
// `SettingsWrapper::ZQtUtil`). Both functions keep no state and may be called from any number
// of threads at once.

namespace Zelkar::Util {

/// The UTF-8 bytes of `text`, in a narrow string. Unpaired surrogates become U+FFFD, as
/// QString::toUtf8 makes them. Throws std::bad_alloc when memory runs out.
ZQTUTIL_EXPORT std::string QStringToUtf8(const QString& text);

/// The text whose UTF-8 form is `utf8`; every byte is used, zero bytes included. Invalid
/// sequences become U+FFFD, as QString::fromUtf8 makes them. Throws std::bad_alloc when
/// memory runs out.
ZQTUTIL_EXPORT QString Utf8ToQString(const std::string& utf8);

}  // namespace Zelkar::Util
