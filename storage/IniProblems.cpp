#include "IniProblems_p.h"

#include <string_view>

namespace Zelkar::App::storage {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view streamedValue = "@Variant(";
// The only escaped group name that reads back as it is written (keys in a group `General`).
constexpr std::string_view canonicalGeneral = "%General";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Qt ends a line at a ';' (the rest is a comment) and lets a backslash escape the character
// after it. A group line is fine when its ']' comes before any ';', and its name is plain or
// the one escaped name that reads back as written.
bool groupLineIsPlain(std::string_view line)
{
    if (line.find_first_of("\\\"") != std::string_view::npos) {
        return false;
    }
    const std::string_view logical = line.substr(0, line.find(';'));
    const std::size_t close = logical.find(']');
    if (close == std::string_view::npos) {
        return false;  // Qt reports a format error
    }
    const std::string_view name = trimmed(logical.substr(1, close - 1));
    return name.find('%') == std::string_view::npos || name == canonicalGeneral;
}

// An escape by number: `\x` and hex digits, or octal digits.
bool isNumericEscape(char c)
{
    return c == 'x' || (c >= '0' && c <= '7');
}

// A key line is fine when it has an '=' outside escapes and before any ';', holds no quote and
// no escape by number, does not continue on the next line and holds no value that QDataStream
// wrote.
bool keyLineIsPlain(std::string_view line)
{
    bool equals = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        switch (line[i]) {
        case '\\':
            if (i + 1 == line.size()) {
                return false;  // continued on the next line
            }
            if (isNumericEscape(line[i + 1])) {
                return false;  // may stand for half of a surrogate pair
            }
            ++i;
            break;
        case '"':
            return false;
        case ';':
            return equals;
        case '=':
            equals = true;
            break;
        case '@':
            if (line.substr(i, streamedValue.size()) == streamedValue) {
                return false;
            }
            break;
        default:
            break;
        }
    }
    return equals;
}

}  // namespace

IniTextFindings scanIniText(const QByteArray& text)
{
    IniTextFindings findings;
    std::string_view rest(text.constData(), static_cast<std::size_t>(text.size()));
    if (rest.substr(0, byteOrderMark.size()) == byteOrderMark) {
        findings.byteOrderMark = true;
        rest.remove_prefix(byteOrderMark.size());
    }
    int number = 0;
    while (!rest.empty()) {
        ++number;
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::size_t start = 0;
        while (start < line.size() && (isBlank(line[start]) || line[start] == '\r')) {
            ++start;
        }
        line.remove_prefix(start);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '#') {
            if (findings.firstHashLine == 0) {
                findings.firstHashLine = number;
            }
            continue;
        }
        // Qt also ends a line at a lone carriage return; such a line is left to Qt.
        const bool plain = line.find('\r') == std::string_view::npos
            && (line.front() == '[' ? groupLineIsPlain(line) : keyLineIsPlain(line));
        findings.needsParsing = findings.needsParsing || !plain;
    }
    return findings;
}

std::optional<std::string> misreadText(const IniTextFindings& findings)
{
    if (findings.byteOrderMark) {
        return "it starts with a UTF-8 byte-order mark: Qt 5 reads the mark into the name of"
               " the first key when a key comes first, reports a format error when a group"
               " comes first, and writes the file back without the mark";
    }
    if (findings.firstHashLine != 0) {
        return "line " + std::to_string(findings.firstHashLine)
            + " starts with '#': Qt 5 has no '#' comments (';' starts a comment) and"
              " reports a format error or reads the line as a key";
    }
    return std::nullopt;
}

std::optional<std::string> iniTextProblem(const QByteArray& text)
{
    return misreadText(scanIniText(text));
}

}  // namespace Zelkar::App::storage
