#include "format/IniDocument_p.h"

#include "format/SettingsKeys_p.h"
#include "format/Utf8Text_p.h"

#include <QLatin1String>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <utility>

namespace Zelkar::App::storage {

namespace {

constexpr unsigned char space = 1;
constexpr unsigned char special = 2;

// The bytes that Qt's INI reader treats as space or that end its scan for ordinary bytes.
constexpr std::array<unsigned char, 256> charTraits = [] {
    std::array<unsigned char, 256> traits{};
    traits['\t'] = space;
    traits[' '] = space;
    traits['\n'] = space | special;
    traits['\r'] = space | special;
    traits['"'] = special;
    traits[';'] = special;
    traits['='] = special;
    traits['\\'] = special;
    return traits;
}();

unsigned char traitsOf(char ch)
{
    return charTraits[static_cast<unsigned char>(ch)];
}

// One logical line as Qt's reader finds it: leading space and comment lines skipped; a line
// end inside quotes, or after a backslash, continues it; an unquoted `;` ends it.
struct LogicalLine {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype equals = -1;  // the first `=` outside quotes
    bool open = false;      // the text ends inside a quote or after a backslash
};

bool readLine(const QByteArray& data, qsizetype& pos, LogicalLine& line)
{
    const qsizetype size = data.size();
    const char* const bytes = data.constData();
    bool inQuotes = false;
    bool continuedAtEnd = false;  // the text ends with a backslash, or one before a line end
    line.equals = -1;
    qsizetype start = pos;
    while (start < size && (traitsOf(bytes[start]) & space) != 0) {
        ++start;
    }
    qsizetype i = start;
    while (i < size) {
        char ch = bytes[i];
        while ((traitsOf(ch) & special) == 0) {
            if (++i == size) {
                goto done;
            }
            ch = bytes[i];
        }
        ++i;
        if (ch == '=') {
            if (!inQuotes && line.equals == -1) {
                line.equals = i - 1;
            }
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            const qsizetype escapedAt = i;
            if (i < size) {
                const char escaped = bytes[i++];
                if (i < size) {
                    const char next = bytes[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n')) {
                        ++i;
                    }
                }
            }
            continuedAtEnd = i == size
                && (escapedAt == size || bytes[escapedAt] == '\n' || bytes[escapedAt] == '\r');
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else {  // ';'
            if (i == start + 1) {
                while (i < size && bytes[i] != '\n' && bytes[i] != '\r') {
                    ++i;
                }
                while (i < size && (traitsOf(bytes[i]) & space) != 0) {
                    ++i;
                }
                start = i;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        }
    }
done:
    pos = i;
    line.start = start;
    line.end = i;
    line.open = i == size && (inQuotes || continuedAtEnd);
    return i > start;
}

// Qt's key escapes (`%XX`, `%UXXXX`, `\` for `/`) over text that is first read by the rule of
// Utf8Text_p.h.
void appendUnescapedKey(const char* bytes, qsizetype size, QString& result)
{
    // Keys as Qt writes them are mostly letters, digits and `_-.`, which stand for themselves.
    const bool plain = std::all_of(bytes, bytes + size, [](char ch) {
        return ch != '%' && ch != '\\' && static_cast<unsigned char>(ch) < 0x80;
    });
    if (plain) {
        result.append(QLatin1String(bytes, static_cast<int>(size)));
        return;
    }
    QString decoded;
    appendUtf8OrLatin1(bytes, static_cast<std::size_t>(size), decoded);
    if (decoded.startsWith(QChar(0xFEFF))) {
        decoded.remove(0, 1);  // Qt 6 reads a name with a UTF-8 decoder, which drops the mark
    }
    const qsizetype length = decoded.size();
    result.reserve(result.size() + length);
    qsizetype i = 0;
    while (i < length) {
        const char16_t ch = decoded.at(i).unicode();
        if (ch == u'\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != u'%' || i == length - 1) {
            result += decoded.at(i);
            ++i;
            continue;
        }
        int digits = 2;
        qsizetype first = i + 1;
        if (decoded.at(first) == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        bool ok = first + digits <= length;
        ushort code = 0;
        if (ok) {
            code = decoded.mid(first, digits).toUShort(&ok, 16);
        }
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
}

bool isAsciiSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// Where the physical line that holds `pos` begins.
qsizetype physicalLineStart(const QByteArray& data, qsizetype pos)
{
    while (pos > 0 && data.at(pos - 1) != '\n' && data.at(pos - 1) != '\r') {
        --pos;
    }
    return pos;
}

// Where the line after a logical line that ends at `end` begins: past a comment on the same
// line and past the line end.
qsizetype nextLineStart(const QByteArray& data, qsizetype end)
{
    const qsizetype size = data.size();
    if (end < size && data.at(end) == ';') {
        while (end < size && data.at(end) != '\n' && data.at(end) != '\r') {
            ++end;
        }
    }
    if (end < size && data.at(end) == '\r') {
        ++end;
        if (end < size && data.at(end) == '\n') {
            ++end;
        }
    } else if (end < size && data.at(end) == '\n') {
        ++end;
    }
    return end;
}

int lineNumberAt(const QByteArray& data, qsizetype pos)
{
    int line = 1;
    for (qsizetype i = 0; i < pos; ++i) {
        const char ch = data.at(i);
        if (ch == '\n' || (ch == '\r' && (i + 1 >= data.size() || data.at(i + 1) != '\n'))) {
            ++line;
        }
    }
    return line;
}

}  // namespace

std::string describe(const IniFormatProblem& problem)
{
    return "line " + std::to_string(problem.line) + " " + problem.reason
        + " (QSettings reads it with a FormatError)";
}

IniDocument::IniDocument(QByteArray text) : m_text(std::move(text))
{
    const QByteArray& data = m_text;
    // A byte-order mark is no part of the syntax: its bytes belong to the first line, as for
    // QSettings (which then reads a section header there with a format error).
    qsizetype pos = 0;
    m_sections.push_back(IniSection{QString(), -1, pos, data.size()});
    std::map<QString, QString> firstSpellings;  // compared form of a section's prefix -> spelling
    LogicalLine line;
    while (readLine(data, pos, line)) {
        const char* const bytes = data.constData();
        if (line.open) {
            m_openLineStart = physicalLineStart(data, line.start);
        }
        if (bytes[line.start] == '[') {
            const qsizetype headerStart = physicalLineStart(data, line.start);
            m_sections.back().end = headerStart;
            const char* const close = static_cast<const char*>(std::memchr(
                bytes + line.start, ']', static_cast<std::size_t>(line.end - line.start)));
            if (close == nullptr && !m_problem) {
                m_problem = IniFormatProblem{lineNumberAt(data, line.start),
                                             "has a section name without its closing ']'"};
            }
            qsizetype nameStart = line.start + 1;
            qsizetype nameEnd = close != nullptr ? close - bytes : line.end;
            while (nameStart < nameEnd && isAsciiSpace(bytes[nameStart])) {
                ++nameStart;
            }
            while (nameEnd > nameStart && isAsciiSpace(bytes[nameEnd - 1])) {
                --nameEnd;
            }
            const QByteArray name = data.mid(nameStart, nameEnd - nameStart);
            QString prefix;
            if (name.compare("general", Qt::CaseInsensitive) != 0) {
                if (name.compare("%general", Qt::CaseInsensitive) == 0) {
                    prefix = QLatin1String(name.constData() + 1, name.size() - 1);
                } else {
                    appendUnescapedKey(name.constData(), name.size(), prefix);
                }
                prefix += QLatin1Char('/');
            }
            // Where keys ignore case, a section met again in another case is the same one, and
            // its keys take the spelling it had first, as in QSettings.
            const auto [first, isNew] = firstSpellings.emplace(comparedForm(prefix), prefix);
            if (!isNew) {
                prefix = first->second;
            }
            m_sections.push_back(
                IniSection{prefix, headerStart, nextLineStart(data, line.end), data.size()});
            continue;
        }
        if (line.equals == -1) {
            // Qt accepts a line without `=` only when it is a comment.
            if (bytes[line.start] != ';' && !m_problem) {
                m_problem = IniFormatProblem{lineNumberAt(data, line.start),
                                             "is neither a section, a key nor a comment"};
            }
            continue;
        }
        // The key's bytes without the spaces around them, as Qt 6 trims them.
        qsizetype keyStart = line.start;
        qsizetype keyEnd = line.equals;
        while (keyEnd > keyStart && isAsciiSpace(bytes[keyEnd - 1])) {
            --keyEnd;
        }
        while (keyStart < keyEnd && isAsciiSpace(bytes[keyStart])) {
            ++keyStart;
        }
        IniEntry entry;
        entry.key = m_sections.back().prefix;
        appendUnescapedKey(bytes + keyStart, keyEnd - keyStart, entry.key);
        entry.lineStart = physicalLineStart(data, line.start);
        entry.lineEnd = nextLineStart(data, line.end);
        entry.valueStart = line.equals + 1;
        entry.valueEnd = line.end;
        entry.section = static_cast<int>(m_sections.size()) - 1;
        const int index = static_cast<int>(m_entries.size());
        int& last = m_lookup[indexKey(entry.key)];
        m_earlier.push_back(last - 1);
        last = index + 1;  // 0 stands for none, as a new slot holds
        m_entries.push_back(std::move(entry));
    }
}

IniDocument::IndexKey IniDocument::indexKey(const QString& key)
{
    QString compared = comparedForm(key);
    const std::size_t hash = qHash(compared);
    return {std::move(compared), hash};
}

const IniEntry* IniDocument::find(const QString& key) const
{
    const auto found = m_lookup.find(indexKey(key));
    if (found == m_lookup.end()) {
        return nullptr;
    }
    return &m_entries[static_cast<std::size_t>(found->second - 1)];
}

QByteArray IniDocument::rawValue(const IniEntry& entry) const
{
    return m_text.mid(entry.valueStart, entry.valueEnd - entry.valueStart);
}

QStringList IniDocument::keys() const
{
    QStringList keys;
    keys.reserve(static_cast<int>(m_lookup.size()));
    for (const auto& slot : m_lookup) {
        int first = slot.second - 1;
        while (m_earlier[static_cast<std::size_t>(first)] >= 0) {
            first = m_earlier[static_cast<std::size_t>(first)];
        }
        keys.append(m_entries[static_cast<std::size_t>(first)].key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::optional<QByteArray> IniDocument::lineEnd() const
{
    const qsizetype newline = m_text.indexOf('\n');
    const qsizetype carriage = m_text.indexOf('\r');
    if (newline < 0 && carriage < 0) {
        return std::nullopt;
    }
    if (carriage >= 0 && (newline < 0 || carriage < newline)) {
        return carriage + 1 == newline ? QByteArray("\r\n") : QByteArray("\r");
    }
    return QByteArray("\n");
}

}  // namespace Zelkar::App::storage
