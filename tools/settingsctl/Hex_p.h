#pragma once

#include <SettingsWrapper/ByteArrayConverter.h>

#include <QByteArray>
#include <QString>

#include <string>

namespace settingsctl {

/// The bytes written as `text`: two hex digits per byte, upper or lower case, nothing else.
/// Throws UsageError for an odd number of digits or a character that is not a hex digit,
/// without quoting the text.
QByteArray parseHex(const QString& text);

/// `bytes` as lower-case hex, two digits per byte.
std::string formatHex(const QByteArray& bytes);
std::string formatHex(const Zelkar::App::ByteVector& bytes);

}  // namespace settingsctl
