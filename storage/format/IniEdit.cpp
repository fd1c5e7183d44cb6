#include "format/IniEdit_p.h"

#include "format/SettingsKeys_p.h"
#include "format/Utf8Text_p.h"

#include <QLatin1String>

#include <algorithm>
#include <map>
#include <set>

namespace Zelkar::App::storage {

namespace {

// One change to the text: the bytes [start, end) give way to `text`.
struct Splice {
    qsizetype start;
    qsizetype end;
    QByteArray text;
};

// A key split as Qt's writer splits it: the first group names the section.
struct SectionKey {
    QString section;  // empty for a key without a group
    QString rest;
};

SectionKey splitKey(const QString& key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        return {QString(), key};
    }
    return {key.left(slash), key.mid(slash + 1)};
}

QByteArray headerLine(const QString& section)
{
    const QByteArray name = iniKeyText(section);
    if (name.isEmpty()) {
        return QByteArrayLiteral("[General]");
    }
    if (name.compare("general", Qt::CaseInsensitive) == 0) {
        return QByteArrayLiteral("[%General]");
    }
    return '[' + name + ']';
}

QByteArray entryLine(const QString& rest, const QVariant& value, IniTextForm form,
                     const QByteArray& lineEnd)
{
    return iniKeyText(rest) + '=' + iniValueText(value, form) + lineEnd;
}

bool endsLine(char ch)
{
    return ch == '\n' || ch == '\r';
}

bool isSpaceOrTab(char ch)
{
    return ch == ' ' || ch == '\t';
}

bool isBlank(const QByteArray& text, qsizetype start, qsizetype end)
{
    for (qsizetype i = start; i < end; ++i) {
        const char ch = text.at(i);
        if (!isSpaceOrTab(ch) && !endsLine(ch) && ch != '\f' && ch != '\v') {
            return false;
        }
    }
    return true;
}

// Whether the section's prefix (`group/`, or empty) names the group `section`.
bool holdsSection(const IniSection& candidate, const QString& section)
{
    if (section.isEmpty()) {
        return candidate.prefix.isEmpty();
    }
    return candidate.prefix.size() == section.size() + 1
        && comparedForm(candidate.prefix.left(section.size())) == comparedForm(section);
}

int hexValue(char ch)
{
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

bool isRemoved(const QString& key, const std::vector<QString>& removed)
{
    return std::any_of(removed.begin(), removed.end(),
                       [&key](const QString& group) { return isSameOrInside(key, group); });
}

}  // namespace

QByteArray editedIniText(const IniDocument& document, const IniChanges& changes,
                         IniTextForm form, const QByteArray& defaultLineEnd)
{
    const QByteArray& text = document.text();
    const QByteArray lineEnd = document.lineEnd().value_or(defaultLineEnd);
    const std::vector<IniEntry>& entries = document.entries();
    const std::vector<IniSection>& sections = document.sections();

    std::vector<Splice> splices;
    std::vector<bool> deleted(entries.size(), false);
    std::vector<bool> replaced(entries.size(), false);

    // Values set in place, on the line whose value the key has now.
    std::map<QString, QVariant> added;  // by the key as given, in the changes' order
    for (const auto& [key, value] : changes.set) {
        const IniEntry* const line = document.find(key);
        if (line == nullptr) {
            added.insert_or_assign(key, value);
            continue;
        }
        const auto index = static_cast<std::size_t>(line - entries.data());
        replaced[index] = true;
        qsizetype start = line->valueStart;
        qsizetype end = line->valueEnd;
        while (start < end && isSpaceOrTab(text.at(start))) {
            ++start;
        }
        while (end > start && isSpaceOrTab(text.at(end - 1))) {
            --end;
        }
        splices.push_back({start, end, iniValueText(value, form)});
    }
    if (!changes.removed.empty()) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!replaced[i] && isRemoved(entries[i].key, changes.removed)) {
                deleted[i] = true;
                splices.push_back({entries[i].lineStart, entries[i].lineEnd, QByteArray()});
            }
        }
    }

    // New keys, grouped by the section they belong in.
    std::map<QString, std::vector<std::pair<QString, const QVariant*>>> newBySection;
    for (const auto& [key, value] : added) {
        const SectionKey split = splitKey(key);
        newBySection[split.section].emplace_back(split.rest, &value);
    }
    std::set<int> receiving;  // sections that get new keys
    std::vector<std::pair<QString, const std::vector<std::pair<QString, const QVariant*>>*>>
        newSections;
    for (const auto& [section, keys] : newBySection) {
        // The last section of that group that has a header or keys of its own.
        int target = -1;
        for (int s = static_cast<int>(sections.size()) - 1; s >= 0; --s) {
            const IniSection& candidate = sections[static_cast<std::size_t>(s)];
            if (!holdsSection(candidate, section)) {
                continue;
            }
            const bool hasEntries = std::any_of(entries.begin(), entries.end(),
                                                [s](const IniEntry& e) { return e.section == s; });
            if (candidate.headerStart >= 0 || hasEntries) {
                target = s;
                break;
            }
        }
        if (target < 0) {
            newSections.emplace_back(section, &keys);
            continue;
        }
        receiving.insert(target);
        const IniSection& into = sections[static_cast<std::size_t>(target)];
        qsizetype at = into.bodyStart;
        for (const IniEntry& entry : entries) {
            if (entry.section == target) {
                at = std::max(at, entry.lineEnd);
            }
        }
        QByteArray lines;
        if (at > 0 && !endsLine(text.at(at - 1))) {
            lines += lineEnd;
        }
        for (const auto& [rest, value] : keys) {
            lines += entryLine(rest, *value, form, lineEnd);
        }
        splices.push_back({at, at, lines});
    }

    // A section left without keys, holding nothing else, goes with its header.
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const IniSection& section = sections[s];
        if (section.headerStart < 0 || receiving.count(static_cast<int>(s)) != 0) {
            continue;
        }
        bool hadEntries = false;
        bool keepsEntries = false;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].section == static_cast<int>(s)) {
                hadEntries = true;
                keepsEntries = keepsEntries || !deleted[i];
            }
        }
        if (!hadEntries || keepsEntries) {
            continue;
        }
        qsizetype scan = section.bodyStart;
        bool onlyBlank = true;
        for (std::size_t i = 0; i < entries.size() && onlyBlank; ++i) {
            if (entries[i].section != static_cast<int>(s)) {
                continue;
            }
            onlyBlank = isBlank(text, scan, entries[i].lineStart);
            scan = entries[i].lineEnd;
        }
        if (!onlyBlank || !isBlank(text, scan, section.end)) {
            continue;
        }
        qsizetype start = section.headerStart;
        if (section.end == text.size()) {
            // The last section: the blank lines before it go too.
            while (start > 0 && isBlank(text, start - 1, start)) {
                --start;
            }
            if (start > 0) {
                start = std::min(start + static_cast<qsizetype>(lineEnd.size()), section.headerStart);
            }
        }
        splices.erase(std::remove_if(splices.begin(), splices.end(),
                                     [&](const Splice& splice) {
                                         return splice.start >= section.headerStart
                                             && splice.end <= section.end && splice.text.isEmpty();
                                     }),
                      splices.end());
        splices.push_back({start, section.end, QByteArray()});
    }

    // At one place, what is added comes before what is removed after it.
    std::stable_sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    QByteArray result;
    result.reserve(text.size() + 256);
    qsizetype pos = 0;
    for (const Splice& splice : splices) {
        if (splice.start < pos) {
            pos = std::max(pos, splice.end);  // a removal that overlaps one already made
            continue;
        }
        result.append(text.constData() + pos, splice.start - pos);
        result += splice.text;
        pos = splice.end;
    }
    result.append(text.constData() + pos, text.size() - pos);

    for (const auto& [section, keys] : newSections) {
        if (!result.isEmpty()) {
            if (!endsLine(result.back())) {
                result += lineEnd;
            }
            if (!result.endsWith(lineEnd + lineEnd) && result != lineEnd) {
                result += lineEnd;
            }
        }
        result += headerLine(section) + lineEnd;
        for (const auto& [rest, value] : *keys) {
            result += entryLine(rest, *value, form, lineEnd);
        }
    }
    return result;
}

IniTextForm textFormOf(const IniDocument& document)
{
    const QByteArray& text = document.text();
    for (const IniEntry& entry : document.entries()) {
        qsizetype start = entry.valueStart;
        while (start < entry.valueEnd && isSpaceOrTab(text.at(start))) {
            ++start;
        }
        const char* const value = text.constData() + start;
        const qsizetype size = entry.valueEnd - start;
        const QByteArray view = QByteArray::fromRawData(value, static_cast<int>(size));
        if (view.startsWith("@ByteArray(") || view.startsWith("@Variant(")
            || view.startsWith("@DateTime(")) {
            continue;  // bytes, escaped by every writer
        }
        for (qsizetype i = 0; i < size; ++i) {
            const auto byte = static_cast<unsigned char>(value[i]);
            if (byte >= 0x80) {
                const Utf8Sequence sequence
                    = utf8SequenceAt(value + i, static_cast<std::size_t>(size - i));
                if (sequence.length == 0) {
                    return IniTextForm::Escaped;  // a byte that is not UTF-8: Latin-1 text
                }
                i += static_cast<qsizetype>(sequence.length) - 1;
            } else if (byte == '\\' && i + 1 < size) {
                if (value[i + 1] != 'x') {
                    ++i;  // another escape, which may be `\\`
                    continue;
                }
                unsigned code = 0;
                qsizetype digit = i + 2;
                for (int value16 = 0; digit < size && (value16 = hexValue(value[digit])) >= 0;
                     ++digit) {
                    code = std::min(code * 16 + static_cast<unsigned>(value16), 0x10000U);
                }
                if (code >= 0x80) {
                    return IniTextForm::Escaped;
                }
                i = digit - 1;
            }
        }
    }
    return IniTextForm::RawUtf8;
}

}  // namespace Zelkar::App::storage
