#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>
#include <string>

// The values of an INI file, as Qt's INI reader reads them and its writer writes them.
//
// Reading: `"…"` quotes, the escapes `\a \b \f \n \r \t \v \" \? \' \\`, `\x…` (hex, a UTF-16
// code unit) and `\0…` (octal), a backslash before a line end continuing the value, an
// unquoted `,` making a list; then `@ByteArray(…)`, `@String(…)`, `@Invalid()` and `@@` as Qt
// reads them. Values that Qt keeps in a form of a Qt type (`@Variant(…)`, `@DateTime(…)`,
// `@Rect(…)`, `@Size(…)`, `@Point(…)`) are not decoded: they are named (ForeignIniValue), and
// kept as they are by every write that does not replace them. The bytes of text are read as
// UTF-8, each byte outside a well-formed sequence as its Latin-1 character (Utf8Text_p.h).

namespace Zelkar::App::storage {

/// A value in a form of a Qt type, which this library keeps but does not decode.
struct ForeignIniValue {
    /// The type's name when the form tells it (`QRect`, `QDateTime`, `QColor`, a type that a
    /// program registered), else `unknown type id N` (N from the stream's header; 0 when the
    /// stream is too short to hold an id, as QDataStream reads it).
    QString typeName;
};

}  // namespace Zelkar::App::storage

Q_DECLARE_METATYPE(Zelkar::App::storage::ForeignIniValue)

namespace Zelkar::App::storage {

/// What QSettings reads from an entry's value bytes: a QString; a QStringList, or a
/// QVariantList when an item starts with `@`; a QByteArray; an invalid QVariant for
/// `@Invalid()`; or a ForeignIniValue.
QVariant readIniValue(const QByteArray& raw);

/// The UTF-8 of the text that `raw` reads as, when it is plain text that needs no decoding: no
/// escape, no list, not starting with `@`, valid UTF-8, quoted or not. Nothing otherwise; then
/// readIniValue() tells. Where it gives the text, it is what readIniValue() gives, as UTF-8.
std::optional<std::string> plainIniText(const QByteArray& raw);

/// Equal for two raw values exactly when they read as the same value.
QByteArray iniValueIdentity(const QByteArray& raw);

/// How non-ASCII text is written: as raw UTF-8 (Qt 6, Qt 5 with a UTF-8 codec) or as `\x`
/// escapes of its UTF-16 code units (Qt 5 without a codec). Bytes (`@ByteArray(…)`) are
/// escaped either way, as Qt writes them.
enum class IniTextForm { RawUtf8, Escaped };

/// The text Qt writes for `value`: a bool, int, uint, qlonglong, qulonglong, double, QString or
/// QByteArray, in `form`. Throws std::invalid_argument for a value of any other type.
QByteArray iniValueText(const QVariant& value, IniTextForm form);

/// The text Qt writes for a key or a section's name (`%XX`, `%UXXXX`, `\` for `/`).
QByteArray iniKeyText(const QString& key);

}  // namespace Zelkar::App::storage
