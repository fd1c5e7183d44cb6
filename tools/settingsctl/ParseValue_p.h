#pragma once

#include <QString>

namespace settingsctl {

/// The range that `long` and `unsigned long` take: the host's, when a setting stores them as
/// numbers, or that of their 4-byte byte form, when the codec encodes them.
enum class LongRange { Host, FourBytes };

/// The value of type T written as `text`, in the tool's text form:
/// - `bool`: `true` or `false`, also `1` or `0`;
/// - the character and integer types: a decimal number within the type's range;
/// - `float`, `double`: a decimal or scientific number, `inf`, `-inf`, `nan`, rounded to the
///   nearest value of the type;
/// - `QString`: the text itself;
/// - `QByteArray`: its bytes in hex, two digits each, upper or lower case.
/// Throws UsageError naming the type and the text ("not an int: 'abc'") when the text is not
/// of that form or its value lies outside the type's range.
template <typename T>
T parseValue(const QString& text, LongRange range = LongRange::Host);

}  // namespace settingsctl
