// The values of INI files as this library reads and writes them (storage/format/IniValue_p.h),
// against plain QSettings of this build's Qt version in this process: what it reads from a
// value's bytes and what it writes for a value. Qt 5 reads bytes as Latin-1 without an INI codec
// and Qt 6 as UTF-8; the library reads them as UTF-8 and each other byte as Latin-1 in both
// builds, so the ASCII cases compare with Qt 5 as it is, the UTF-8 ones with Qt 5 through its
// UTF-8 codec and with Qt 6 as it is, and the Latin-1 ones with the rule itself.

#include "format/IniValue_p.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

// A type of this program's own, which Qt streams under its name.
struct IniTestPoint {
    qint32 x = 0;
    qint32 y = 0;
};
Q_DECLARE_METATYPE(IniTestPoint)

QDataStream& operator<<(QDataStream& out, const IniTestPoint& point)
{
    return out << point.x << point.y;
}

QDataStream& operator>>(QDataStream& in, IniTestPoint& point)
{
    return in >> point.x >> point.y;
}

namespace {

using Zelkar::App::storage::ForeignIniValue;
using Zelkar::App::storage::iniKeyText;
using Zelkar::App::storage::IniTextForm;
using Zelkar::App::storage::iniValueIdentity;
using Zelkar::App::storage::iniValueText;
using Zelkar::App::storage::readIniValue;

constexpr bool qt6 = QT_VERSION >= QT_VERSION_CHECK(6, 0, 0);
// The form in which plain QSettings of this build writes text: Qt 5 without an INI codec escapes
// every unit from 0x7F on.
constexpr IniTextForm plainQtForm = qt6 ? IniTextForm::RawUtf8 : IniTextForm::Escaped;

template <std::size_t N>
QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, static_cast<int>(N - 1));
}

QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (const char16_t unit : list) {
        text.append(QChar(unit));
    }
    return text;
}

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

std::string hex(const QByteArray& data)
{
    std::string text;
    for (const char byte : data) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(byte));
        text += digits;
    }
    return text;
}

std::string describeText(const QString& text)
{
    std::string out = "\"";
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x20 && unit < 0x7F && unit != u'\\' && unit != u'"') {
            out += static_cast<char>(unit);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(unit));
            out += escape;
        }
    }
    return out + "\"";
}

// A value with its type, printable, and equal for two values exactly when they are of one type
// and equal. The types that Qt decodes and the library only names are written by their names.
std::string describe(const QVariant& value)
{
    const int type = value.userType();
    if (!value.isValid()) {
        return "invalid";
    }
    if (type == qMetaTypeId<ForeignIniValue>()) {
        return "foreign " + value.value<ForeignIniValue>().typeName.toStdString();
    }
    switch (type) {
    case QMetaType::QString:
        return "text " + describeText(value.toString());
    case QMetaType::QByteArray:
        return "bytes " + hex(value.toByteArray());
    case QMetaType::QStringList: {
        std::string out = "text list [";
        for (const QString& item : value.toStringList()) {
            out += describeText(item) + ", ";
        }
        return out + "]";
    }
    case QMetaType::QVariantList: {
        std::string out = "list [";
        for (const QVariant& item : value.toList()) {
            out += describe(item) + ", ";
        }
        return out + "]";
    }
    default:
        return std::string("foreign ") + value.typeName();
    }
}

struct Text {
    const char* name;
    QByteArray raw;
};

struct Read {
    const char* name;
    QByteArray raw;
    QVariant value;
};

class IniValueTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A fresh name each time: QSettings keeps what it read of a file by its name.
    QString freshPath() { return dir.filePath(QStringLiteral("%1.ini").arg(++files)); }

    // What plain QSettings reads for `raw` as the value of `k` in group `g`.
    QVariant readByQt(const QByteArray& raw, bool utf8Codec = false)
    {
        const QString path = freshPath();
        {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // Without a line end after the value: a trailing backslash would continue it.
            file.write(QByteArray("[g]\nk=") + raw);
        }
        QSettings settings(path, QSettings::IniFormat);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        if (utf8Codec) {
            settings.setIniCodec("UTF-8");
        }
#else
        Q_UNUSED(utf8Codec)
#endif
        EXPECT_EQ(settings.status(), QSettings::NoError);
        return settings.value(QStringLiteral("g/k"));
    }

    // The line that plain QSettings writes for `key` = `value`, without its line end.
    QByteArray lineWrittenByQt(const QString& key, const QVariant& value, bool utf8Codec = false)
    {
        const QString path = freshPath();
        {
            QSettings settings(path, QSettings::IniFormat);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
            if (utf8Codec) {
                settings.setIniCodec("UTF-8");
            }
#else
            Q_UNUSED(utf8Codec)
#endif
            settings.setValue(key, value);
            settings.sync();
            EXPECT_EQ(settings.status(), QSettings::NoError);
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        EXPECT_GE(lines.size(), 2);
        QByteArray line = lines.value(1);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        return line;
    }

    QByteArray valueWrittenByQt(const QVariant& value, bool utf8Codec = false)
    {
        const QByteArray line = lineWrittenByQt(QStringLiteral("g/k"), value, utf8Codec);
        EXPECT_TRUE(line.startsWith("k=")) << line.constData();
        return line.mid(2);
    }

    QTemporaryDir dir;
    int files = 0;
};

// ---------------------------------------------------------------------------------------------
// Reading

// Values of ASCII bytes only, which both Qt versions read alike.
const std::vector<Text>& asciiTexts()
{
    static const std::vector<Text> texts = {
        {"empty", ""},
        {"spaces only", "   \t "},
        {"plain", "abc"},
        {"outer spaces dropped", "  a b \t "},
        {"quoted", "\"a b\""},
        {"quoted keeps spaces", "\" a \""},
        {"spaces around quotes", "  \" a \"  "},
        {"empty quotes", "\"\""},
        {"text after a quote", "\"a\" b "},
        {"quote inside", "a\"b\"c"},
        {"unclosed quote", "\"abc  "},
        {"unclosed quote holding a comma", "\"a, b"},
        {"quoted semicolon and equals sign", "\"a;b=c\""},
        {"quoted line end", "\"a\nb\r\nc\""},
        {"letter escapes", "\\a\\b\\f\\n\\r\\t\\v\\\"\\?\\'\\\\"},
        {"unknown escape dropped", "a\\qb\\ c"},
        {"hex escape", "\\x41\\x62c"},
        {"hex escape of many digits", "\\x123456789abcdefX"},
        {"hex escape in capitals", "\\xABCD\\xabcd"},
        {"hex escape without digits", "a\\xg"},
        {"hex escape ends the value", "a \\x"},
        {"hex escape at the end", "a \\x41"},
        {"octal escape", "\\101\\0\\08"},
        {"octal escape of many digits", "\\7777777x"},
        {"octal escape at the end", "a \\101"},
        {"trailing backslash keeps spaces", "a  \\"},
        {"spaces before an escape kept", "a  \\t  "},
        {"continued line", "a\\\n  b"},
        {"continued line, CR LF", "a\\\r\nb"},
        {"continued line, LF CR", "a\\\n\rb"},
        {"continued line, CR", "a \\\rb"},
        {"continued line ends the value", "a  \\\n"},
        {"list", "a,b"},
        {"list with spaces", " a , b ,  c "},
        {"list with quoted items", "\"a \", \" b\""},
        {"quoted comma", "\"a,b\""},
        {"list ending in a comma", "a,"},
        {"comma only", ","},
        {"empty items", ",,"},
        {"list with escapes", "a\\t, \\tb ,c\\x20 "},
        {"list with continued line", "a,\\\n b"},
        {"item with text after quotes", "\"a\" b , c"},
        {"double at", "@@a"},
        {"double at only", "@@"},
        {"at only", "@"},
        {"at text", "@abc"},
        {"at text with parenthesis", "@abc(x)"},
        {"list with double at", "a,@@b"},
        {"list with a single at", "a,@b,@@c"},
        {"list with at only", "a,@"},
        {"string", "@String(a\\0b)"},
        {"string holding at", "@String(@a)"},
        {"string unclosed", "@String(a"},
        {"byte array", "@ByteArray(abc)"},
        {"byte array with escapes", "@ByteArray(\\0\\x1\\xff\\x7f\\x100z)"},
        {"empty byte array", "@ByteArray()"},
        {"byte array, list item", "@ByteArray(a),b"},
        {"quoted byte array with comma", "\"@ByteArray(a,b)\""},
        {"invalid", "@Invalid()"},
        {"invalid with spaces", "  @Invalid()  "},
        {"quoted invalid", "\"@Invalid()\""},
        {"invalid with more", "@Invalid()x"},
        {"invalid in a list", "@Invalid(),a"},
        {"rect", "@Rect(1 2 3 4)"},
        {"rect of words", "@Rect(a b c d)"},
        {"rect with two numbers", "@Rect(1 2)"},
        {"rect with five numbers", "@Rect(1 2 3 4 5)"},
        {"rect with inner parenthesis", "@Rect(1)2 3 4)"},
        {"rect unclosed", "@Rect(1 2 3 4"},
        {"size", "@Size(1 2)"},
        {"size with one number", "@Size(1)"},
        {"point", "@Point(-1 2)"},
        {"point with three numbers", "@Point(1 2 3)"},
        {"list of geometry", "@Rect(1 2 3 4),@Size(1 2),@Point(1 2 3)"},
    };
    return texts;
}

TEST_F(IniValueTest, ReadsAsciiValuesAsQtDoes)
{
    for (const Text& text : asciiTexts()) {
        EXPECT_EQ(describe(readIniValue(text.raw)), describe(readByQt(text.raw))) << text.name;
    }
}

TEST_F(IniValueTest, ReadsUtf8ValuesAsQtDoes)
{
    const std::vector<Text> texts = {
        {"two-byte", "caf\xC3\xA9"},
        {"three-byte", "\xE2\x82\xAC 1"},
        {"four-byte", "\xF0\x9F\x98\x80"},
        {"quoted", "\" \xC3\xA9 \""},
        {"list", "\xC3\xA9, \xC3\xBC ,\xE2\x82\xAC"},
        {"next to escapes", "\\x41\xC3\xA9\\t\xC3\xA9"},
        {"byte array of Latin-1 text", "@ByteArray(\xC3\xA9)"},
        {"byte array of other text", "@ByteArray(\xE2\x82\xAC)"},
        {"double at", "@@\xC3\xA9"},
        {"string", "@String(\xE2\x82\xAC\\0)"},
    };
    for (const Text& text : texts) {
        EXPECT_EQ(describe(readIniValue(text.raw)), describe(readByQt(text.raw, true)))
            << text.name;
    }
}

// Bytes outside well-formed UTF-8 read as their Latin-1 characters, in Qt 5 and Qt 6 alike.
TEST_F(IniValueTest, ReadsOtherBytesAsLatin1)
{
    const std::vector<Read> reads = {
        {"Latin-1 letter", "caf\xE9", utf8("caf\xC3\xA9")},
        {"beside UTF-8", "\xE9\xC3\xA9", utf8("\xC3\xA9\xC3\xA9")},
        {"lone lead byte", "\xC3", utf8("\xC3\x83")},
        {"truncated sequence", "\xF0\x9F\x98", utf8("\xC3\xB0\xC2\x9F\xC2\x98")},
        {"overlong form", "\xC0\xAF", utf8("\xC3\x80\xC2\xAF")},
        {"surrogate", "\xED\xA0\x80", utf8("\xC3\xAD\xC2\xA0\xC2\x80")},
        {"list", "\xE9, \xFC", QStringList{utf8("\xC3\xA9"), utf8("\xC3\xBC")}},
        {"byte array", "@ByteArray(\xE9\xFF)", QByteArray("\xE9\xFF")},
        {"double at", "@@\xE9", utf8("@\xC3\xA9")},
        {"lead byte escaped away", "\\\xC3\xA9", utf8("\xC2\xA9")},
    };
    for (const Read& read : reads) {
        EXPECT_EQ(describe(readIniValue(read.raw)), describe(read.value)) << read.name;
    }
}

QByteArray escapedStream(const QByteArray& stream, const char* prefix = "@Variant(")
{
    QByteArray raw(prefix);
    for (const char byte : stream) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(byte));
        raw += escape;
    }
    return raw + ')';
}

QByteArray streamHeader(quint32 id, const QByteArray& name = QByteArray())
{
    QByteArray stream;
    QDataStream out(&stream, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << id;
    if (!name.isNull()) {
        out << name;
    }
    return stream;
}

struct Named {
    const char* name;
    QByteArray raw;
    const char* typeName;
};

// The same names in the Qt 5 and the Qt 6 build, whether or not Qt could load the value.
TEST_F(IniValueTest, NamesTheTypeOfAStreamFromItsHeader)
{
    const QByteArray nameWithZero("IniTestPoint", 13);
    const std::vector<Named> named = {
        {"QColor", escapedStream(streamHeader(67) + bytes("\x01\xFF\xFF")), "QColor"},
        {"QFont", escapedStream(streamHeader(64)), "QFont"},
        {"QKeySequence, renumbered", escapedStream(streamHeader(76)), "QKeySequence"},
        {"QQuaternion, the last renumbered", escapedStream(streamHeader(86)), "QQuaternion"},
        {"QColorSpace, after them", escapedStream(streamHeader(87)), "QColorSpace"},
        {"QSizePolicy", escapedStream(streamHeader(75)), "QSizePolicy"},
        {"QMatrix, only in Qt 5", escapedStream(streamHeader(80)), "QMatrix"},
        {"QRegExp, only in Qt 5", escapedStream(streamHeader(27)), "QRegExp"},
        {"QVariantMap", escapedStream(streamHeader(8)), "QVariantMap"},
        {"QStringList", escapedStream(streamHeader(11)), "QStringList"},
        {"QDate", escapedStream(streamHeader(14)), "QDate"},
        {"QUrl", escapedStream(streamHeader(17)), "QUrl"},
        {"long, an extended type of Qt 4", escapedStream(streamHeader(129)), "long"},
        {"QJsonValue, a type after Qt 4", escapedStream(streamHeader(45 + 97)), "QJsonValue"},
        {"registered", escapedStream(streamHeader(127, nameWithZero) + bytes("\0\0\0\1")),
         "IniTestPoint"},
        {"registered, name without its zero", escapedStream(streamHeader(127, "Abc")), "Abc"},
        {"registered, name cut short",
         escapedStream(streamHeader(127).append(bytes("\0\0\0\x10")).append("Abc")),
         "unknown type id 127"},
        {"registered, no name", escapedStream(streamHeader(127)), "unknown type id 127"},
        {"registered, empty name", escapedStream(streamHeader(127, QByteArray("", 1))),
         "unknown type id 127"},
        {"unknown id", escapedStream(streamHeader(120)), "unknown type id 120"},
        {"id of no type of Qt", escapedStream(streamHeader(97 + 1024)), "unknown type id 1121"},
        {"id cut short", "@Variant(\\0\\0)", "unknown type id 0"},
        {"no bytes", "@Variant()", "unknown type id 0"},
        {"as Qt 5 writes it", "@Variant(\\0\\0\\0\\x43\\x1\\xff\\xff\\0\\0\\0\\0\\0\\0)", "QColor"},
        {"date and time", "@DateTime(\\0\\0\\0\\x10\\0)", "QDateTime"},
        {"date and time of no bytes", "@DateTime()", "unknown type id 0"},
        {"rect", "@Rect(1 2 3 4)", "QRect"},
        {"size", "@Size(1 2)", "QSize"},
        {"point", "@Point(1 2)", "QPoint"},
    };
    for (const Named& value : named) {
        const QVariant read = readIniValue(value.raw);
        ASSERT_EQ(read.userType(), qMetaTypeId<ForeignIniValue>()) << value.name;
        EXPECT_EQ(read.value<ForeignIniValue>().typeName.toStdString(), value.typeName)
            << value.name;
    }
}

// Values of other types as Qt writes them: the library names the type that Qt reads back.
TEST_F(IniValueTest, NamesValuesOfOtherTypesAsQtReadsThem)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    qRegisterMetaTypeStreamOperators<IniTestPoint>("IniTestPoint");
#endif
    const QVariantList values = {
        QDateTime(QDate(2024, 2, 29), QTime(12, 30), Qt::UTC),
        QRect(1, -2, 3, 4),
        QSize(5, 6),
        QPoint(-7, 8),
        QVariantMap{{QStringLiteral("a"), 1}},
        QDate(2024, 1, 1),
        QUrl(QStringLiteral("https://example.org/")),
        QVariant::fromValue(IniTestPoint{1, 2}),
        QVariant(QStringList()),  // written as @Invalid()
    };
    for (const QVariant& value : values) {
        const QByteArray raw = valueWrittenByQt(value);
        EXPECT_EQ(describe(readIniValue(raw)), describe(readByQt(raw))) << raw.constData();
        // Inside a list, as each item.
        const QByteArray list = raw + ", " + raw;
        EXPECT_EQ(describe(readIniValue(list)), describe(readByQt(list))) << list.constData();
    }
}

// ---------------------------------------------------------------------------------------------
// Identity

TEST_F(IniValueTest, IdentityIsEqualExactlyForEqualValues)
{
    struct Pair {
        QByteArray a;
        QByteArray b;
        bool equal;
    };
    const std::vector<Pair> pairs = {
        {"a", " a ", true},
        {"a", "\"a\"", true},
        {"a", "\"a \"", false},
        {"a", "a,", false},
        {"ab", "a\\x62", true},
        {"caf\xE9", "caf\xC3\xA9", true},
        {"@@a", "@String(@a)", true},
        {"@@a", "@a", true},  // a single `@` before text that names no type stays
        {"a", "@ByteArray(a)", false},
        {"@Invalid()", " @Invalid() ", true},
        {"@Invalid()", "", false},
        {"a,b", "\"a\",\"b\"", true},
        {"ab,", "a,b", false},
        {"a,@@b", "a,\"@@b\"", true},
        {"a,@@b", "a,@b", false},
        {"@ByteArray(x),y", "@String(x),y", false},
        {"@String(x),y", "x,y", false},
        {"@Variant(\\x1)", "@Variant(\\1)", true},
        {"@Variant(\\x1)", "@Variant(\\x2)", false},
        {"@Variant(\\x1)", "@DateTime(\\x1)", false},
        {"@Rect(1 2 3 4)", "@Rect(01 2 3 4)", true},
        {"@Rect(1 2 3 4)", "@Rect(1 2 3 5)", false},
        {"@Size(1 2)", "@Point(1 2)", false},
        {"@Size(1 2)", "@Size(1 3)", false},
    };
    for (const Pair& pair : pairs) {
        EXPECT_EQ(iniValueIdentity(pair.a) == iniValueIdentity(pair.b), pair.equal)
            << pair.a.constData() << " | " << pair.b.constData();
    }
}

// Across the whole table of values read, for the values that the library reads fully.
TEST_F(IniValueTest, IdentityAgreesWithTheValuesRead)
{
    std::vector<QByteArray> raws;
    for (const Text& text : asciiTexts()) {
        if (readIniValue(text.raw).userType() != qMetaTypeId<ForeignIniValue>()) {
            raws.push_back(text.raw);
        }
    }
    for (const QByteArray& a : raws) {
        for (const QByteArray& b : raws) {
            const bool sameValue = describe(readIniValue(a)) == describe(readIniValue(b));
            EXPECT_EQ(iniValueIdentity(a) == iniValueIdentity(b), sameValue)
                << a.constData() << " | " << b.constData();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

struct Written {
    const char* name;
    QVariant value;
    bool pairedUnits = true;  // false: a surrogate without its partner, which Qt 6 cannot write
};

const std::vector<Written>& writtenValues()
{
    static const std::vector<Written> values = {
        {"true", true},
        {"false", false},
        {"int", -5},
        {"uint", 4000000000U},
        {"long long", std::numeric_limits<qlonglong>::min()},
        {"unsigned long long", std::numeric_limits<qulonglong>::max()},
        {"double", 0.1},
        {"large double", 1e300},
        {"negative zero", -0.0},
        {"not a number", std::numeric_limits<double>::quiet_NaN()},
        {"infinity", -std::numeric_limits<double>::infinity()},
        {"empty text", QString()},
        {"text", QStringLiteral("abc")},
        {"leading space", QStringLiteral(" a")},
        {"trailing space", QStringLiteral("a ")},
        {"semicolon", QStringLiteral("a;b")},
        {"comma", QStringLiteral("a,b")},
        {"equals sign", QStringLiteral("a=b")},
        {"quotes and backslash", QStringLiteral("\"q\" \\")},
        {"letter escapes", QStringLiteral("\t\n\r\a\b\f\v")},
        {"control units", units({1, 0x1F, u'g', 0x10, u'a', u'B', u'9', u'x'})},
        {"null unit", units({0})},
        {"null unit then hex digits", units({u'a', 0, u'1', u'2', u'f', u'g', u'3'})},
        {"delete", units({0x7F, u'a'})},
        {"at", QStringLiteral("@a")},
        {"double at", QStringLiteral("@@a")},
        {"at with null unit", units({u'@', 0})},
        {"string form", QStringLiteral("@String(x)")},
        {"byte array form", QStringLiteral("@ByteArray(x)")},
        {"variant form", QStringLiteral("@Variant(x)")},
        {"invalid form", QStringLiteral("@Invalid()")},
        {"Latin-1 letter then hex digit",
         utf8("\xC3\xA9"
              "1a")},
        {"euro", utf8("\xE2\x82\xAC")},
        {"letters of many scripts", utf8("\xD0\x96\xE4\xB8\xAD\xEF\xBF\xBF \xC3\xA9")},
        {"outside the BMP", utf8("a\xF0\x9F\x98\x80z")},
        {"lone high surrogate at the end", units({u'a', 0xD83D}), false},
        {"lone high surrogate before text", units({0xD83D, u'a'}), false},
        {"lone low surrogate", units({0xDE00, u'a'}), false},
        {"two high surrogates then a low one", units({0xD83D, 0xD83D, 0xDE00}), false},
        {"pair split by an escape", units({0xD83D, u'\n', 0xDE00}), false},
        {"high surrogate before a quote", units({0xD83D, u'"'}), false},
        {"high surrogate before a hex escape", units({0, 0xD83D, u'1'}), false},
        {"lone high surrogate with null unit", units({0xD83D, 0}), false},
        {"empty bytes", QByteArray("")},
        {"bytes", QByteArray("abc")},
        {"bytes with escapes", bytes("\0\x01\x7F\x80\xFF\\\"\t")},
        {"bytes, escape then hex digit",
         bytes("\x80"
               "1\xE9z")},
        {"bytes with comma and spaces", QByteArray(" a,b ")},
        {"bytes with at", QByteArray("@x")},
    };
    return values;
}

TEST_F(IniValueTest, WritesAsPlainQtDoes)
{
    for (const Written& written : writtenValues()) {
        EXPECT_EQ(hex(iniValueText(written.value, plainQtForm)),
                  hex(valueWrittenByQt(written.value)))
            << written.name;
    }
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
bool hasSurrogate(const QVariant& value)
{
    if (value.userType() != QMetaType::QString) {
        return false;
    }
    for (const QChar c : value.toString()) {
        if (c.isSurrogate()) {
            return true;
        }
    }
    return false;
}

// Qt 5 through a UTF-8 codec writes what Qt 6 writes, but for surrogates: it encodes every unit
// on its own.
TEST_F(IniValueTest, WritesRawUtf8AsQt5WithUtf8CodecDoes)
{
    for (const Written& written : writtenValues()) {
        if (!hasSurrogate(written.value)) {
            EXPECT_EQ(hex(iniValueText(written.value, IniTextForm::RawUtf8)),
                      hex(valueWrittenByQt(written.value, true)))
                << written.name;
        }
    }
}
#endif

TEST_F(IniValueTest, WrittenTextReadsBackAsTheValue)
{
    for (const Written& written : writtenValues()) {
        const int type = written.value.userType();
        const QVariant expected = type == QMetaType::QString || type == QMetaType::QByteArray
            ? written.value
            : QVariant(written.value.toString());
        for (const IniTextForm form : {IniTextForm::RawUtf8, IniTextForm::Escaped}) {
            if (form == IniTextForm::RawUtf8 && !written.pairedUnits) {
                continue;
            }
            const QByteArray text = iniValueText(written.value, form);
            EXPECT_EQ(describe(readIniValue(text)), describe(expected))
                << written.name << ": " << text.constData();
        }
    }
}

TEST_F(IniValueTest, WritesOnlyTheValuesThatQtWritesAsText)
{
    const QVariantList others = {
        QVariant(),
        QVariant(1.5F),
        QVariant(QStringList{QStringLiteral("a")}),
        QVariant(QRect(1, 2, 3, 4)),
        QVariant::fromValue(ForeignIniValue{QStringLiteral("QColor")}),
    };
    for (const QVariant& other : others) {
        EXPECT_THROW(iniValueText(other, IniTextForm::RawUtf8), std::invalid_argument)
            << describe(other);
    }
}

TEST_F(IniValueTest, WritesKeysAsQtDoes)
{
    const QStringList keys = {
        QStringLiteral("plain-key_0.9"),
        QStringLiteral("a b"),
        QStringLiteral("%=;[]\"#"),
        units({u'a', u'\t', 0x7F, 0xE4, 0xFF, 0x100, 0x20AC, 0xD83D, 0xDE00}),
    };
    for (const QString& key : keys) {
        const QByteArray line = lineWrittenByQt(key, 1);
        EXPECT_EQ(iniKeyText(key) + "=1", line) << line.constData();
    }
    // A key's separator, which QSettings turns into a section's name.
    EXPECT_EQ(iniKeyText(QStringLiteral("a/b/")), QByteArray("a\\b\\"));
}

}  // namespace
