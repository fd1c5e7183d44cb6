#include "format/IniValue_p.h"

#include "format/Utf8Text_p.h"

#include <QChar>
#include <QStringList>
#include <QStringView>
#include <QVariantList>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace Zelkar::App::storage {

namespace {

// ---------------------------------------------------------------------------------------------
// Reading, step one: the unescaped texts, as Qt's iniUnescapedStringList makes them.

// The texts of a value: one text, or the items of a list, one after another in one buffer (one
// allocation for the whole value, however many items and escapes it has).
struct Unescaped {
    QString text;
    std::vector<qsizetype> ends;  // where each item of a list ends in `text`; empty for a text
    bool isList = false;

    QStringView item(std::size_t index) const
    {
        const qsizetype start = index == 0 ? 0 : ends[index - 1];
        return QStringView(text).mid(start, ends[index] - start);
    }
};

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned hexValue(char c)
{
    if (c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The character of a one-letter escape, or 0.
char simpleEscape(char c)
{
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return c;
    default:
        return 0;
    }
}

// Drops the spaces and tabs at the end of `text` from `limit` on: those that came from plain
// bytes since the last escape or quote.
void chopTrailingSpaces(QString& text, qsizetype limit)
{
    const QChar* const units = text.constData();
    qsizetype end = text.size();
    while (end > limit && (units[end - 1].unicode() == u' ' || units[end - 1].unicode() == u'\t')) {
        --end;
    }
    text.truncate(end);
}

Unescaped unescape(const QByteArray& raw)
{
    const char* const data = raw.constData();
    const qsizetype size = raw.size();
    Unescaped value;
    // No byte gives more than one UTF-16 unit, so the text never grows past this.
    value.text.reserve(size);
    QString& text = value.text;

    qsizetype i = 0;
    bool inQuotes = false;
    bool itemQuoted = false;  // a quote in the current item keeps its trailing spaces
    bool chopAtEnd = true;    // Qt keeps them too when the value ends inside an escape
    qsizetype chopLimit = 0;
    const auto skipSpaces = [&] {
        while (i < size && (data[i] == ' ' || data[i] == '\t')) {
            ++i;
        }
        chopLimit = text.size();
    };

    skipSpaces();
    while (i < size) {
        const char byte = data[i];
        if (byte == '\\') {
            ++i;
            if (i == size) {
                chopAtEnd = false;
                break;
            }
            const char escaped = data[i++];
            if (const char code = simpleEscape(escaped)) {
                text.append(QChar(static_cast<char16_t>(code)));
            } else if (escaped == 'x') {
                if (i == size) {
                    chopAtEnd = false;
                    break;
                }
                if (isHexDigit(data[i])) {
                    // As many digits as follow, into one UTF-16 unit (the high ones drop out).
                    unsigned unit = 0;
                    for (; i < size && isHexDigit(data[i]); ++i) {
                        unit = (unit << 4U | hexValue(data[i])) & 0xFFFFU;
                    }
                    text.append(QChar(static_cast<char16_t>(unit)));
                }
            } else if (isOctalDigit(escaped)) {
                unsigned unit = static_cast<unsigned>(escaped - '0');
                for (; i < size && isOctalDigit(data[i]); ++i) {
                    unit = (unit << 3U | static_cast<unsigned>(data[i] - '0')) & 0xFFFFU;
                }
                text.append(QChar(static_cast<char16_t>(unit)));
            } else if (escaped == '\n' || escaped == '\r') {
                // A continued line: its line end is one of \n, \r, \r\n and \n\r.
                if (i < size && (data[i] == '\n' || data[i] == '\r') && data[i] != escaped) {
                    ++i;
                }
            }
            // Any other escaped byte is dropped.
            chopLimit = text.size();
            continue;
        }
        if (byte == '"') {
            ++i;
            itemQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
            }
            continue;
        }
        if (byte == ',' && !inQuotes) {
            if (!itemQuoted) {
                chopTrailingSpaces(text, chopLimit);
            }
            value.isList = true;
            value.ends.push_back(text.size());
            itemQuoted = false;
            ++i;
            skipSpaces();
            continue;
        }
        // A run of plain bytes; a quoted comma starts one. Qt 6 reads a value's text with one
        // UTF-8 decoder, which drops a byte-order mark at its start.
        if (text.isEmpty() && !value.isList && size - i >= 3 && data[i] == '\xEF'
            && data[i + 1] == '\xBB' && data[i + 2] == '\xBF') {
            i += 3;
            continue;
        }
        qsizetype end = i + 1;
        while (end < size && data[end] != '\\' && data[end] != '"' && data[end] != ',') {
            ++end;
        }
        appendUtf8OrLatin1(data + i, static_cast<std::size_t>(end - i), text);
        i = end;
    }
    if (chopAtEnd && !itemQuoted) {
        chopTrailingSpaces(text, chopLimit);
    }
    if (value.isList) {
        value.ends.push_back(text.size());
    }
    return value;
}

// ---------------------------------------------------------------------------------------------
// Reading, step two: what a text stands for, as Qt's stringToVariant decides it.

enum class Form { Text, ByteArray, String, Variant, DateTime, Rect, Size, Point, Invalid };

struct Classified {
    Form form = Form::Text;
    qsizetype from = 0;  // the part of the text that holds the value
    qsizetype to = 0;
};

bool startsWith(QStringView text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix));
}

// The arguments of `@Rect(…)`, `@Size(…)` or `@Point(…)`, split as Qt's splitArgs splits them in
// a release build of Qt (where a `)` before the last character ends an argument without
// starting the next one).
QStringList splitArgs(QStringView text, qsizetype open)
{
    QStringList args;
    QString arg;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == u')') {
            args.append(arg);
        } else if (c.unicode() == u' ') {
            args.append(arg);
            arg.clear();
        } else {
            arg.append(c);
        }
    }
    return args;
}

qsizetype argCount(QStringView text, qsizetype open)
{
    qsizetype count = 0;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        count += c == u')' || c == u' ' ? 1 : 0;
    }
    return count;
}

Classified classify(QStringView text)
{
    const qsizetype size = text.size();
    if (size == 0 || text.at(0).unicode() != u'@') {
        return {Form::Text, 0, size};
    }
    if (text.at(size - 1).unicode() == u')') {
        if (startsWith(text, "@ByteArray(")) {
            return {Form::ByteArray, 11, size - 1};
        }
        if (startsWith(text, "@String(")) {
            return {Form::String, 8, size - 1};
        }
        // Qt's stream reads to the end of the text, the closing parenthesis included.
        if (startsWith(text, "@Variant(")) {
            return {Form::Variant, 9, size};
        }
        if (startsWith(text, "@DateTime(")) {
            return {Form::DateTime, 10, size};
        }
        if (startsWith(text, "@Rect(")) {
            if (argCount(text, 5) == 4) {
                return {Form::Rect, 5, size};
            }
        } else if (startsWith(text, "@Size(")) {
            if (argCount(text, 5) == 2) {
                return {Form::Size, 5, size};
            }
        } else if (startsWith(text, "@Point(")) {
            if (argCount(text, 6) == 2) {
                return {Form::Point, 6, size};
            }
        } else if (text == QLatin1String("@Invalid()")) {
            return {Form::Invalid, 0, 0};
        }
    }
    if (size >= 2 && text.at(1).unicode() == u'@') {
        return {Form::Text, 1, size};
    }
    return {Form::Text, 0, size};
}

// ---------------------------------------------------------------------------------------------
// The type that the header of a QDataStream of a QVariant in format Qt 4.0 names.

// In a stream of format Qt 4.0, a type registered by a program is written as this id, then its
// name.
constexpr quint32 namedTypeId = 127;
constexpr quint32 qt5UserType = 1024;

// Qt 5's id of a type from its id in a stream of format Qt 4.0, as QVariant::load maps it: Qt 4
// numbered its extended core types from 128, and the types after QSizePolicy one higher.
quint32 qt5TypeId(quint32 streamId)
{
    constexpr quint32 qt4FirstExtendedType = 128;
    constexpr quint32 qt4ExtendedTypeDelta = 97;
    constexpr quint32 qt4SizePolicy = 75;
    constexpr quint32 qt5SizePolicy = 121;
    constexpr quint32 qt4LastRenumbered = 86;
    if (streamId >= qt4FirstExtendedType) {
        return streamId - qt4ExtendedTypeDelta;
    }
    if (streamId == qt4SizePolicy) {
        return qt5SizePolicy;
    }
    if (streamId > qt4SizePolicy && streamId <= qt4LastRenumbered) {
        return streamId - 1;
    }
    return streamId;
}

// Types that only one of Qt 5 and Qt 6 names, by their Qt 5 ids, so that both builds name them
// alike: Qt 6 dropped QRegExp and QMatrix, Qt 5 has no char16_t, char32_t and QVariantPair.
const char* nameKnownToOneVersion(quint32 qt5Id)
{
    switch (qt5Id) {
    case 27:
        return "QRegExp";
    case 56:
        return "char16_t";
    case 57:
        return "char32_t";
    case 58:
        return "QVariantPair";
    case 79:
        return "QMatrix";
    default:
        return nullptr;
    }
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
// Qt 6 names a type of Qt GUI or Qt Widgets only once that module is loaded; Qt 5's types of Qt
// GUI start at QMetaType::FirstGuiType in Qt 6, as Qt 6's QVariant::load maps them.
const char* guiOrWidgetsTypeName(quint32 qt5Id)
{
    constexpr quint32 qt5FirstGuiType = 64;
    constexpr quint32 qt5LastGuiType = 87;
    constexpr quint32 qt5SizePolicy = 121;
    int id = 0;
    if (qt5Id >= qt5FirstGuiType && qt5Id <= qt5LastGuiType) {
        id = static_cast<int>(qt5Id - qt5FirstGuiType) + QMetaType::FirstGuiType;
    } else if (qt5Id == qt5SizePolicy) {
        id = QMetaType::FirstWidgetsType;
    } else {
        return nullptr;
    }
    switch (id) {
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): Qt lists these types as macros
#define SETTINGSWRAPPER_TYPE_NAME(Name, Id, Type)                                                  \
    case Id:                                                                                       \
        return #Type;
        QT_FOR_EACH_STATIC_GUI_CLASS(SETTINGSWRAPPER_TYPE_NAME)
        QT_FOR_EACH_STATIC_WIDGETS_CLASS(SETTINGSWRAPPER_TYPE_NAME)
#undef SETTINGSWRAPPER_TYPE_NAME
    default:
        return nullptr;
    }
}
#endif

// The name of a type that Qt itself defines, by its Qt 5 id; only ids below the first id of
// registered types, which differ from program to program.
const char* qtTypeName(quint32 qt5Id)
{
    if (qt5Id == 0 || qt5Id >= qt5UserType) {
        return nullptr;
    }
    if (const char* name = nameKnownToOneVersion(qt5Id)) {
        return name;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    if (const char* name = guiOrWidgetsTypeName(qt5Id)) {
        return name;
    }
    // Asked first: Qt warns of a QMetaType made of an id that it does not know.
    const int id = static_cast<int>(qt5Id);
    return QMetaType::isRegistered(id) ? QMetaType(id).name() : nullptr;
#else
    return QMetaType::typeName(static_cast<int>(qt5Id));
#endif
}

bool readUInt32(const QByteArray& bytes, qsizetype at, quint32& value)
{
    if (bytes.size() - at < 4) {
        return false;
    }
    value = qFromBigEndian<quint32>(bytes.constData() + at);
    return true;
}

// Only the header is read, within the bytes present: the value itself stays as it is. `qt4Ids`:
// the stream is of format Qt 4.0 (`@Variant`), else of Qt 5.6 (`@DateTime`), whose ids are
// Qt 5's and whose registered types are named after the id QMetaType::User.
QString streamTypeName(const QByteArray& stream, bool qt4Ids = true)
{
    quint32 id = 0;  // a stream too short for its id reads as 0, as QDataStream reads it
    readUInt32(stream, 0, id);
    constexpr quint32 qt5NamedTypeId = 1024;
    if (id == (qt4Ids ? namedTypeId : qt5NamedTypeId)) {
        quint32 length = 0;  // the name, with its terminating zero
        if (readUInt32(stream, 4, length) && length <= static_cast<quint32>(stream.size() - 8)) {
            const char* const name = stream.constData() + 8;
            const auto nameLength = static_cast<qsizetype>(qstrnlen(name, length));
            if (nameLength > 0) {
                return QString::fromLatin1(name, static_cast<int>(nameLength));
            }
        }
    } else if (const char* name = qtTypeName(qt4Ids ? qt5TypeId(id) : id)) {
        return QString::fromLatin1(name);
    }
    return QStringLiteral("unknown type id %1").arg(id);
}

QVariant foreign(const char* typeName)
{
    return QVariant::fromValue(ForeignIniValue{QString::fromLatin1(typeName)});
}

QVariant valueOf(QStringView text)
{
    const Classified c = classify(text);
    const QStringView part = text.mid(c.from, c.to - c.from);
    switch (c.form) {
    case Form::Text:
    case Form::String:
        return part.toString();
    case Form::ByteArray:
        return part.toLatin1();
    case Form::Invalid:
        return {};
    case Form::Variant:
        return QVariant::fromValue(ForeignIniValue{streamTypeName(part.toLatin1())});
    case Form::DateTime:
        return QVariant::fromValue(ForeignIniValue{streamTypeName(part.toLatin1(), false)});
    case Form::Rect:
        return foreign("QRect");
    case Form::Size:
        return foreign("QSize");
    case Form::Point:
        return foreign("QPoint");
    }
    return {};
}

// Qt's stringListToVariantList: a list holds bytes or values of other types, rather than text
// only, once one of its items starts with a single `@`.
bool isVariantList(const Unescaped& value)
{
    for (std::size_t i = 0; i < value.ends.size(); ++i) {
        const QStringView item = value.item(i);
        if (!item.isEmpty() && item.at(0).unicode() == u'@'
            && (item.size() < 2 || item.at(1).unicode() != u'@')) {
            return true;
        }
    }
    return false;
}

// The text of an item of a list of text only: `@@` stands for `@`.
QStringView listText(QStringView item)
{
    return item.startsWith(QLatin1String("@@")) ? item.mid(1) : item;
}

// ---------------------------------------------------------------------------------------------
// Identity: a tag and the bytes that determine the value.

void appendUnits(QStringView text, QByteArray& identity)
{
    identity.append(reinterpret_cast<const char*>(text.utf16()), static_cast<int>(text.size() * 2));
}

void appendInt(qint64 number, QByteArray& identity)
{
    identity.append(reinterpret_cast<const char*>(&number), static_cast<int>(sizeof number));
}

void appendIdentity(QStringView text, QByteArray& identity)
{
    const Classified c = classify(text);
    const QStringView part = text.mid(c.from, c.to - c.from);
    switch (c.form) {
    case Form::Text:
    case Form::String:
        identity.append('S');
        appendUnits(part, identity);
        return;
    case Form::ByteArray:
        identity.append('B');
        identity.append(part.toLatin1());
        return;
    case Form::Invalid:
        identity.append('I');
        return;
    case Form::Variant:
        identity.append('v');
        identity.append(part.toLatin1());
        return;
    case Form::DateTime:
        identity.append('d');
        identity.append(part.toLatin1());
        return;
    case Form::Rect:
    case Form::Size:
    case Form::Point:
        // Qt reads each argument as a number: `01` and `1` are one value.
        identity.append(c.form == Form::Rect ? 'r' : c.form == Form::Size ? 's' : 'p');
        for (const QString& arg : splitArgs(part, 0)) {
            appendInt(arg.toInt(), identity);
        }
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Writing: Qt's variantToString, then iniEscapedString.

constexpr char hexDigitsLower[] = "0123456789abcdef";

bool isHexDigit(char16_t c)
{
    return c < 0x80 && isHexDigit(static_cast<char>(c));
}

// A unit written as it is, with nothing to watch for.
bool isPlain(char16_t c)
{
    return c >= 0x20 && c < 0x7F && c != u';' && c != u',' && c != u'=' && c != u'"' && c != u'\\';
}

class Escaper {
public:
    Escaper(QByteArray& out, bool rawUtf8) : m_out(out), m_start(out.size()), m_rawUtf8(rawUtf8) {}

    void append(const char* latin1)
    {
        const auto* const units = reinterpret_cast<const uchar*>(latin1);
        append(units, static_cast<qsizetype>(std::strlen(latin1)));
    }

    template <typename Unit>
    void append(const Unit* units, qsizetype size)
    {
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t unit = unitOf(units[i]);
            if (isPlain(unit) && m_pending == 0 && !(m_escapeNextIfHex && isHexDigit(unit))) {
                qsizetype end = i + 1;
                while (end < size && isPlain(unitOf(units[end]))) {
                    ++end;
                }
                const qsizetype at = m_out.size();
                m_out.resize(at + (end - i));
                char* out = m_out.data() + at;
                for (qsizetype k = i; k < end; ++k) {
                    *out++ = static_cast<char>(unitOf(units[k]));
                }
                m_escapeNextIfHex = false;
                i = end - 1;
                continue;
            }
            appendUnit(unit);
        }
    }

    // Quotes the text when a reader would otherwise split it or drop its outer spaces.
    void finish()
    {
        if (m_needsQuotes
            || (m_out.size() > m_start
                && (m_out.at(m_start) == ' ' || m_out.at(m_out.size() - 1) == ' '))) {
            m_out.insert(m_start, '"');
            m_out.append('"');
        }
    }

private:
    static char16_t unitOf(QChar c) { return c.unicode(); }
    static char16_t unitOf(uchar c) { return c; }

    void appendHexEscape(char16_t unit)
    {
        char digits[4];
        int count = 0;
        for (unsigned rest = unit; rest != 0; rest >>= 4U) {
            digits[count++] = hexDigitsLower[rest & 0xFU];
        }
        m_out.append("\\x", 2);
        while (count > 0) {
            m_out.append(digits[--count]);
        }
    }

    void appendUnit(char16_t unit)
    {
        if (unit == u';' || unit == u',' || unit == u'=') {
            m_needsQuotes = true;
        }
        // A hex escape would take a hex digit after it as its own.
        if (m_escapeNextIfHex && isHexDigit(unit)) {
            appendHexEscape(unit);
            return;
        }
        m_escapeNextIfHex = false;
        const char* escape = nullptr;
        switch (unit) {
        case u'\0':
            escape = "\\0";
            m_escapeNextIfHex = true;
            break;
        case u'\a':
            escape = "\\a";
            break;
        case u'\b':
            escape = "\\b";
            break;
        case u'\f':
            escape = "\\f";
            break;
        case u'\n':
            escape = "\\n";
            break;
        case u'\r':
            escape = "\\r";
            break;
        case u'\t':
            escape = "\\t";
            break;
        case u'\v':
            escape = "\\v";
            break;
        case u'"':
            escape = "\\\"";
            break;
        case u'\\':
            escape = "\\\\";
            break;
        default:
            break;
        }
        if (escape != nullptr) {
            m_out.append(escape, 2);
        } else if (unit <= 0x1F || (unit >= 0x7F && !m_rawUtf8)) {
            appendHexEscape(unit);
            m_escapeNextIfHex = true;
        } else if (m_rawUtf8) {
            encode(unit);
        } else {
            m_out.append(static_cast<char>(unit));
        }
    }

    // As Qt 6 encodes the text one unit at a time with one encoder: a surrogate waits for the
    // next unit that the encoder gets (escapes bypass it), which pairs with it or makes it
    // U+FFFD; one still waiting at the end is dropped.
    void encode(char16_t unit)
    {
        if (m_pending != 0) {
            const char16_t pending = m_pending;
            m_pending = 0;
            if (QChar::isHighSurrogate(pending) && QChar::isLowSurrogate(unit)) {
                appendUtf8(QChar::surrogateToUcs4(pending, unit), m_out);
                return;
            }
            m_out.append("\xEF\xBF\xBD", 3);
        }
        if (QChar::isSurrogate(unit)) {
            m_pending = unit;
            return;
        }
        appendUtf8(unit, m_out);
    }

    QByteArray& m_out;
    const qsizetype m_start;
    const bool m_rawUtf8;
    bool m_needsQuotes = false;
    bool m_escapeNextIfHex = false;
    char16_t m_pending = 0;
};

QByteArray textOf(const QString& text, IniTextForm form)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 2 + 16);
    Escaper escaper(out, form == IniTextForm::RawUtf8);
    const bool holdsNull = text.contains(QChar(u'\0'));
    if (holdsNull) {
        escaper.append("@String(");
    } else if (text.startsWith(QLatin1Char('@'))) {
        escaper.append("@");
    }
    escaper.append(text.constData(), text.size());
    if (holdsNull) {
        escaper.append(")");
    }
    escaper.finish();
    return out;
}

}  // namespace

QVariant readIniValue(const QByteArray& raw)
{
    Unescaped value = unescape(raw);
    if (!value.isList) {
        const Classified c = classify(value.text);
        if (c.form == Form::Text) {
            // The buffer is the text: no copy.
            value.text.remove(0, c.from);
            return value.text;
        }
        return valueOf(value.text);
    }
    const std::size_t count = value.ends.size();
    if (isVariantList(value)) {
        QVariantList list;
        list.reserve(static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i) {
            list.append(valueOf(value.item(i)));
        }
        return list;
    }
    QStringList list;
    list.reserve(static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) {
        list.append(listText(value.item(i)).toString());
    }
    return list;
}

std::optional<std::string> plainIniText(const QByteArray& raw)
{
    const char* begin = raw.constData();
    const char* end = begin + raw.size();
    const auto isSpace = [](char ch) { return ch == ' ' || ch == '\t'; };
    while (begin != end && isSpace(*begin)) {
        ++begin;
    }
    if (begin != end && *begin == '"') {
        // One quoted text, and nothing but spaces after it; spaces inside it stay.
        ++begin;
        const char* const close = std::find(begin, end, '"');
        if (close == end || std::any_of(close + 1, end, [&](char ch) { return !isSpace(ch); })) {
            return std::nullopt;
        }
        end = close;
        if (std::find(begin, end, '\\') != end) {
            return std::nullopt;
        }
    } else {
        if (std::any_of(begin, end, [](char ch) { return ch == '\\' || ch == '"' || ch == ','; })) {
            return std::nullopt;
        }
        while (end != begin && isSpace(*(end - 1))) {
            --end;
        }
    }
    if (begin != end && (*begin == '@' || static_cast<unsigned char>(*begin) == 0xEF)) {
        return std::nullopt;  // a form of Qt's, or perhaps a byte-order mark to drop
    }
    const auto size = static_cast<std::size_t>(end - begin);
    for (std::size_t i = 0; i < size;) {
        if (static_cast<unsigned char>(begin[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Sequence sequence = utf8SequenceAt(begin + i, size - i);
        if (sequence.length == 0) {
            return std::nullopt;
        }
        i += sequence.length;
    }
    return std::string(begin, size);
}

QByteArray iniValueIdentity(const QByteArray& raw)
{
    const Unescaped value = unescape(raw);
    QByteArray identity;
    identity.reserve(value.text.size() * 2 + 1 + static_cast<int>(value.ends.size()) * 9);
    if (!value.isList) {
        appendIdentity(value.text, identity);
        return identity;
    }
    const bool variants = isVariantList(value);
    identity.append(variants ? 'V' : 'L');
    for (std::size_t i = 0; i < value.ends.size(); ++i) {
        // Each item's length first, so that no two lists make the same bytes.
        const qsizetype lengthAt = identity.size();
        appendInt(0, identity);
        if (variants) {
            appendIdentity(value.item(i), identity);
        } else {
            identity.append('S');
            appendUnits(listText(value.item(i)), identity);
        }
        const qint64 length = identity.size() - lengthAt - static_cast<qsizetype>(sizeof(qint64));
        std::memcpy(identity.data() + lengthAt, &length, sizeof length);
    }
    return identity;
}

QByteArray iniValueText(const QVariant& value, IniTextForm form)
{
    switch (value.userType()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        QByteArray out;
        out.reserve(bytes.size() * 2 + 16);
        // Bytes are Latin-1 text to Qt's writer, which escapes every one from 0x7F on.
        Escaper escaper(out, false);
        escaper.append("@ByteArray(");
        escaper.append(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
        escaper.append(")");
        escaper.finish();
        return out;
    }
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return textOf(value.toString(), form);
    default:
        throw std::invalid_argument(std::string("no INI text for a value of type ")
                                    + (value.typeName() != nullptr ? value.typeName() : "none"));
    }
}

QByteArray iniKeyText(const QString& key)
{
    static constexpr char hexDigitsUpper[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(key.size() + key.size() / 2);
    for (const QChar c : key) {
        const char16_t unit = c.unicode();
        if (unit == u'/') {
            out.append('\\');
        } else if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z')
                   || (unit >= u'0' && unit <= u'9') || unit == u'_' || unit == u'-'
                   || unit == u'.') {
            out.append(static_cast<char>(unit));
        } else if (unit <= 0xFF) {
            const char escape[] = {'%', hexDigitsUpper[unit >> 4U], hexDigitsUpper[unit & 0xFU]};
            out.append(escape, 3);
        } else {
            const char escape[] = {'%',
                                   'U',
                                   hexDigitsUpper[unit >> 12U],
                                   hexDigitsUpper[unit >> 8U & 0xFU],
                                   hexDigitsUpper[unit >> 4U & 0xFU],
                                   hexDigitsUpper[unit & 0xFU]};
            out.append(escape, 6);
        }
    }
    return out;
}

}  // namespace Zelkar::App::storage
