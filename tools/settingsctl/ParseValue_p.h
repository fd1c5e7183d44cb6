#pragma once

#include "UsageError_p.h"
#include "ValueType_p.h"

#include <QString>

#include <string>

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
/// Throws UsageError saying what is wrong ("not a decimal integer", "out of range (0 to 255)")
/// when the text is not of that form or its value lies outside the type's range; the message
/// never holds the text, which may be a secret.
template <typename T>
T parseValue(const QString& text, LongRange range = LongRange::Host);

/// How an error names a value instead of quoting it: `what` ("the value", "--default") for
/// `key` as `type`: "the value for 'volume' (int)". Without a key: "the value (int)".
std::string valueSubject(const std::string& what, const std::string& key, ValueType type);

/// parseValue, with a refusal that names `subject` (see valueSubject) and the reason:
/// "the value for 'level' (uchar): out of range (0 to 255)".
template <typename T>
T parseValueFor(const std::string& subject, const QString& text, LongRange range = LongRange::Host)
{
    try {
        return parseValue<T>(text, range);
    } catch (const UsageError& error) {
        throw UsageError(subject + ": " + error.what());
    }
}

}  // namespace settingsctl
