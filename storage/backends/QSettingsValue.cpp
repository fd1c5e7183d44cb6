#include "backends/QSettingsValue_p.h"

#include "format/IniValue_p.h"

#include <ZQtUtil/Utf8.h>

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

namespace Zelkar::App::storage {

namespace {

std::uint64_t bitsOf(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double fromBits(std::uint64_t bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const QLatin1String nanPrefix("nan(0x");
constexpr int nanDigits = 16;

// Qt writes every NaN as `nan` and reads `nan` back as one particular NaN; any other NaN keeps
// its payload and sign in this form.
QString nanText(std::uint64_t bits)
{
    return nanPrefix + QStringLiteral("%1)").arg(bits, nanDigits, 16, QLatin1Char('0'));
}

std::optional<double> parseNanText(const QString& text)
{
    if (text.size() != nanPrefix.size() + nanDigits + 1 || !text.startsWith(nanPrefix)
        || !text.endsWith(QLatin1Char(')'))) {
        return std::nullopt;
    }
    std::uint64_t bits = 0;
    for (int i = nanPrefix.size(); i < nanPrefix.size() + nanDigits; ++i) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(text.at(i).toLower());
        if (digit < 0) {
            return std::nullopt;
        }
        bits = bits << 4U | static_cast<std::uint64_t>(digit);
    }
    const double value = fromBits(bits);
    if (!std::isnan(value)) {
        return std::nullopt;
    }
    return value;
}

// QString::toDouble ignores the locale and refuses overflow and underflow, so a value that it
// accepts is the number the text says.
std::optional<double> parseDouble(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok) {
        return value;
    }
    return parseNanText(text);
}

// Text that reads back bit for bit, for the doubles whose text as Qt writes it does not
// (Qt drops the sign of −0.0 and every NaN payload).
QString exactDoubleText(double value)
{
    if (std::isnan(value)) {
        return nanText(bitsOf(value));
    }
    if (value == 0) {
        return std::signbit(value) ? QStringLiteral("-0") : QStringLiteral("0");
    }
    return QString::number(value, 'g', std::numeric_limits<double>::max_digits10);
}

// The text an INI file holds for a scalar value, as Qt writes it; nothing for values that are
// not scalars (bytes, lists, other Qt types).
std::optional<QString> scalarText(const QVariant& stored)
{
    switch (stored.userType()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return stored.toString();
    default:
        return std::nullopt;
    }
}

std::string describe(const QVariant& stored)
{
    switch (stored.userType()) {
    case QMetaType::QString:
        return "text";
    case QMetaType::QByteArray:
        return "bytes";
    case QMetaType::QStringList:
        return "a list of " + std::to_string(stored.toStringList().size())
            + " items (an unquoted comma in an INI file makes a list)";
    case QMetaType::Bool:
        return "a bool";
    case QMetaType::Int:
    case QMetaType::LongLong:
        return "a signed integer";
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return "an unsigned integer";
    case QMetaType::Double:
    case QMetaType::Float:
        return "a floating-point number";
    default: {
        if (stored.userType() == qMetaTypeId<ForeignIniValue>()) {
            return "a value of type "
                + Zelkar::Util::QStringToUtf8(stored.value<ForeignIniValue>().typeName)
                + ", which is kept as it is and not read";
        }
        const char* const name = stored.typeName();
        return std::string("a value of type ") + (name != nullptr ? name : "unknown");
    }
    }
}

[[noreturn]] void throwMismatch(const QVariant& stored, const std::string& key, const char* wanted)
{
    throw std::invalid_argument("QSettingsStorage: the value of '" + key + "' (" + describe(stored)
                                + ") does not read as " + wanted);
}

}  // namespace

QVariant variantFromBool(bool value)
{
    return {value};
}

QVariant variantFromInt(std::int64_t value)
{
    return {static_cast<qlonglong>(value)};
}

QVariant variantFromUInt(std::uint64_t value)
{
    return {static_cast<qulonglong>(value)};
}

QVariant variantFromDouble(double value)
{
    QVariant number(value);
    const std::optional<double> written = parseDouble(number.toString());
    if (written && bitsOf(*written) == bitsOf(value)) {
        return number;
    }
    return {exactDoubleText(value)};
}

QVariant variantFromText(const std::string& value)
{
    return {Zelkar::Util::Utf8ToQString(value)};
}

QVariant variantFromBytes(const ByteVector& value)
{
    if (value.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("QSettingsStorage: " + std::to_string(value.size())
                                + " bytes are more than a QByteArray can hold");
    }
    return {
        QByteArray(reinterpret_cast<const char*>(value.data()), static_cast<int>(value.size()))};
}

bool boolFromVariant(const QVariant& stored, const std::string& key)
{
    if (stored.userType() == QMetaType::Bool) {
        return stored.toBool();
    }
    if (const std::optional<QString> text = scalarText(stored)) {
        if (text->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            return true;
        }
        if (text->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    throwMismatch(stored, key, "a bool (true or false)");
}

std::int64_t intFromVariant(const QVariant& stored, const std::string& key)
{
    if (stored.userType() == QMetaType::LongLong || stored.userType() == QMetaType::Int) {
        return stored.toLongLong();
    }
    // Through the text, so a value reads the same whether it was set in this process or read
    // from the file: `1.5` and `18446744073709551615` are refused, `42` written as a double
    // is 42.
    if (const std::optional<QString> text = scalarText(stored)) {
        bool ok = false;
        const qlonglong value = text->toLongLong(&ok);
        if (ok) {
            return value;
        }
    }
    throwMismatch(stored, key, "a signed 64-bit integer");
}

std::uint64_t uintFromVariant(const QVariant& stored, const std::string& key)
{
    if (stored.userType() == QMetaType::ULongLong || stored.userType() == QMetaType::UInt) {
        return stored.toULongLong();
    }
    if (const std::optional<QString> text = scalarText(stored)) {
        bool ok = false;
        const qulonglong value = text->toULongLong(&ok);
        if (ok) {
            return value;
        }
    }
    throwMismatch(stored, key, "an unsigned 64-bit integer");
}

double doubleFromVariant(const QVariant& stored, const std::string& key)
{
    if (stored.userType() == QMetaType::Double) {
        return stored.toDouble();
    }
    if (const std::optional<QString> text = scalarText(stored)) {
        if (const std::optional<double> value = parseDouble(*text)) {
            return *value;
        }
    }
    throwMismatch(stored, key, "a double");
}

std::string textFromVariant(const QVariant& stored, const std::string& key)
{
    if (const std::optional<QString> text = scalarText(stored)) {
        return Zelkar::Util::QStringToUtf8(*text);
    }
    throwMismatch(stored, key, "text");
}

ByteVector bytesFromVariant(const QVariant& stored, const std::string& key)
{
    if (stored.userType() == QMetaType::QByteArray) {
        const QByteArray bytes = stored.toByteArray();
        ByteVector result(bytes.cbegin(), bytes.cend());
        return result;
    }
    throwMismatch(stored, key, "bytes");
}

}  // namespace Zelkar::App::storage
