#pragma once

#include "format/IniDocument_p.h"
#include "format/IniValue_p.h"
#include "format/SettingsKeys_p.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

#include <algorithm>
#include <cstdio>
#include <string>

// Plain QSettings of the build's own Qt as the oracle for the library's own INI reader: what
// it reads from a text, and where the library's reading of the same text differs from it.
// Shared by the reader's tests and its fuzz targets.

namespace testing_support {

/// File names never used before in this process, in a folder removed at the end: Qt caches
/// what it parsed of a file by the file's name.
class ScratchFiles {
public:
    bool isValid() const { return m_dir.isValid(); }
    QString next() { return m_dir.filePath(QStringLiteral("case-%1.ini").arg(++m_count)); }

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};

/// What plain QSettings reads from a file.
struct QtIniReading {
    QSettings::Status status = QSettings::NoError;
    QStringList keys;  // sorted
    QMap<QString, QVariant> values;
};

/// Writes `text` to `path` and reads it with plain QSettings. `path` must be new to the process:
/// Qt keeps what it parsed of a file under its name. `utf8Codec` (Qt 5 only) reads the values'
/// bytes as UTF-8 instead of Latin-1.
inline QtIniReading readWithQt(const QString& path, const QByteArray& text, bool utf8Codec = false)
{
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::abort();
        }
    }
    QSettings settings(path, QSettings::IniFormat);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    if (utf8Codec) {
        settings.setIniCodec("UTF-8");
    }
#else
    static_cast<void>(utf8Codec);
#endif
    QtIniReading reading;
    // Qt reads the file on first use: its status only after that.
    reading.keys = settings.allKeys();
    reading.status = settings.status();
    std::sort(reading.keys.begin(), reading.keys.end());
    for (const QString& key : reading.keys) {
        reading.values.insert(key, settings.value(key));
    }
    return reading;
}

/// Bytes as a C string literal would spell them, for messages.
inline std::string escapedBytes(const QByteArray& bytes)
{
    std::string out;
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '"') {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        } else {
            out += ch;
        }
    }
    return '"' + out + '"';
}

inline std::string escapedText(const QString& text)
{
    std::string out;
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit >= 0x20 && unit < 0x7F && unit != u'\\' && unit != u'"') {
            out += static_cast<char>(unit);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
            out += escape;
        }
    }
    return '"' + out + '"';
}

/// A value for messages: its type and its text, items or bytes.
inline std::string describeValue(const QVariant& value)
{
    using Zelkar::App::storage::ForeignIniValue;
    if (!value.isValid()) {
        return "invalid";
    }
    if (value.userType() == qMetaTypeId<ForeignIniValue>()) {
        return "foreign " + escapedText(value.value<ForeignIniValue>().typeName);
    }
    switch (value.userType()) {
    case QMetaType::QString:
        return "QString " + escapedText(value.toString());
    case QMetaType::QByteArray:
        return "QByteArray " + escapedBytes(value.toByteArray());
    case QMetaType::QStringList: {
        std::string out = "QStringList [";
        for (const QString& item : value.toStringList()) {
            out += escapedText(item) + ' ';
        }
        return out + ']';
    }
    case QMetaType::QVariantList: {
        std::string out = "QVariantList [";
        for (const QVariant& item : value.toList()) {
            out += describeValue(item) + "; ";
        }
        return out + ']';
    }
    default:
        return std::string(value.typeName());
    }
}

/// Whether the library's reading of a value is what QSettings read. A value that the library
/// does not decode (ForeignIniValue) matches by its type's name; one whose type this program
/// cannot load (Qt reads an invalid value) matches any name.
inline bool sameValue(const QVariant& ours, const QVariant& qt)
{
    using Zelkar::App::storage::ForeignIniValue;
    if (ours.userType() == qMetaTypeId<ForeignIniValue>()) {
        return !qt.isValid()
            || ours.value<ForeignIniValue>().typeName == QLatin1String(qt.typeName());
    }
    if (ours.userType() != qt.userType()) {
        return false;
    }
    if (ours.userType() == QMetaType::QVariantList) {
        const QVariantList a = ours.toList();
        const QVariantList b = qt.toList();
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameValue);
    }
    return ours == qt;
}

/// Where `document` reads otherwise than QSettings did (`reading`): the first difference in
/// its keys or values, or an empty string. Qt's value(key) looks the key up in its
/// normalised form, and so does this comparison; a key that normalises to nothing (`=x`,
/// `/=x`) has no value to Qt, which refuses the empty key.
inline std::string readingDifference(const Zelkar::App::storage::IniDocument& document,
                                     const QtIniReading& reading)
{
    using namespace Zelkar::App::storage;
    const QStringList ours = document.keys();
    if (ours != reading.keys) {
        std::string message = "keys differ: ours";
        for (const QString& key : ours) {
            message += ' ' + escapedText(key);
        }
        message += ", Qt's";
        for (const QString& key : reading.keys) {
            message += ' ' + escapedText(key);
        }
        return message;
    }
    for (auto it = reading.values.cbegin(); it != reading.values.cend(); ++it) {
        const QString key = normalizedKey(it.key());
        if (key.isEmpty()) {
            continue;
        }
        const IniEntry* const entry = document.find(key);
        const QVariant value
            = entry != nullptr ? readIniValue(document.rawValue(*entry)) : QVariant();
        if (!sameValue(value, it.value())) {
            return "value of " + escapedText(it.key()) + " differs: ours " + describeValue(value)
                + ", Qt's " + describeValue(it.value());
        }
    }
    return std::string();
}

}  // namespace testing_support
