#pragma once

#include <QByteArray>

#include <optional>
#include <string>

// Values that QSettings keeps in an INI file as `@Variant(…)`: the bytes that QDataStream
// (format Qt 4.0) wrote for a QVariant of a type without a text form of its own, such as a
// QColor, a QFont, a QVariantMap or a type registered by the application.

namespace Zelkar::App::storage {

/// Why this process would write `bytes` back changed, when it would: it cannot load the type
/// (Qt GUI not loaded, a type the program does not register), or it loads it but saves it
/// differently (a QPixmap without a QGuiApplication). The text names the type. Nothing when
/// the value loads and saves back as it was (the order of the entries of a QVariantHash or a
/// QVariantMap aside: Qt varies a hash's from process to process, and Qt 5 and Qt 6 stream a
/// map's in opposite orders).
std::optional<std::string> streamedValueLoss(const QByteArray& bytes);

}  // namespace Zelkar::App::storage
