#include "format/IniEdit_p.h"

#include "format/SettingsKeys_p.h"
#include "format/Utf8Text_p.h"

#include <QLatin1String>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

namespace Zelkar::App::storage {

namespace {

// One change to the text: the bytes [start, end) give way to `text`.
struct Splice {
    qsizetype start;
    qsizetype end;
    QByteArray text;
};

// The entries [begin, end) of one section.
struct EntryRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool empty() const { return begin == end; }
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

QByteArray editedIniText(const IniDocument& document, const IniChanges& changes, IniTextForm form,
                         const QByteArray& defaultLineEnd)
{
    const QByteArray& text = document.text();
    const QByteArray lineEnd = document.lineEnd().value_or(defaultLineEnd);
    const std::vector<IniEntry>& entries = document.entries();
    const std::vector<IniSection>& sections = document.sections();

    // Each section's entries: the entries follow the text, so a section's are together.
    std::vector<EntryRange> entriesOf(sections.size());
    for (std::size_t i = entries.size(); i-- > 0;) {
        EntryRange& range = entriesOf[static_cast<std::size_t>(entries[i].section)];
        if (range.empty()) {
            range.end = i + 1;
        }
        range.begin = i;
    }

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
            // Not one whose header is a last line the text ends inside: what follows it is
            // part of that line.
            const bool openHeader = document.openLineStart() >= 0
                && candidate.headerStart >= document.openLineStart();
            if (holdsSection(candidate, section) && !openHeader
                && (candidate.headerStart >= 0
                    || !entriesOf[static_cast<std::size_t>(s)].empty())) {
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
        const EntryRange& held = entriesOf[static_cast<std::size_t>(target)];
        // Entries follow the text, so the section's last one ends last. Before a last line
        // that the text ends inside, which would take in whatever follows it.
        qsizetype at = held.empty() ? into.bodyStart : entries[held.end - 1].lineEnd;
        if (document.openLineStart() >= 0 && at > document.openLineStart()) {
            at = document.openLineStart();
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
    for (std::size_t s = 0; s < sections.size() && !changes.removed.empty(); ++s) {
        const IniSection& section = sections[s];
        const EntryRange& held = entriesOf[s];
        if (section.headerStart < 0 || held.empty() || receiving.count(static_cast<int>(s)) != 0
            || !std::all_of(deleted.begin() + static_cast<std::ptrdiff_t>(held.begin),
                            deleted.begin() + static_cast<std::ptrdiff_t>(held.end),
                            [](bool gone) { return gone; })) {
            continue;
        }
        qsizetype scan = section.bodyStart;
        bool onlyBlank = true;
        for (std::size_t i = held.begin; i < held.end && onlyBlank; ++i) {
            onlyBlank = isBlank(text, scan, entries[i].lineStart);
            scan = entries[i].lineEnd;
        }
        if (!onlyBlank || !isBlank(text, scan, section.end)) {
            continue;
        }
        qsizetype start = section.headerStart;
        if (section.end == text.size() && s > 0) {
            // The last section: the blank lines before it go too, down to what the section
            // before it holds.
            const IniSection& before = sections[s - 1];
            const EntryRange& beforeHeld = entriesOf[s - 1];
            const qsizetype limit
                = beforeHeld.empty() ? before.bodyStart : entries[beforeHeld.end - 1].lineEnd;
            while (start > limit) {
                qsizetype lineStart = start - 1;  // on the line end of the line before
                if (lineStart > 0 && text.at(lineStart) == '\n' && text.at(lineStart - 1) == '\r') {
                    --lineStart;
                }
                while (lineStart > limit && !endsLine(text.at(lineStart - 1))) {
                    --lineStart;
                }
                if (!isBlank(text, lineStart, start)) {
                    break;
                }
                start = lineStart;
            }
        }
        // Its keys' own removals are inside this one.
        splices.erase(std::remove_if(splices.begin(), splices.end(),
                                     [&](const Splice& splice) {
                                         return splice.start >= section.headerStart
                                             && splice.end <= section.end && splice.text.isEmpty();
                                     }),
                      splices.end());
        splices.push_back({start, section.end, QByteArray()});
    }

    // New sections go at the end; when the text ends inside its last line, which would take in
    // whatever follows it, before the last section.
    QByteArray addedSections;
    for (const auto& [section, keys] : newSections) {
        if (!addedSections.isEmpty()) {
            addedSections += lineEnd;
        }
        addedSections += headerLine(section) + lineEnd;
        for (const auto& [rest, value] : *keys) {
            addedSections += entryLine(rest, *value, form, lineEnd);
        }
    }
    const bool addedBeforeLastSection = !addedSections.isEmpty() && document.openLineStart() >= 0;
    if (addedBeforeLastSection) {
        const IniSection& last = sections.back();
        if (last.headerStart < 0) {
            throw std::runtime_error("it ends inside a quoted value or a continued line of keys"
                                     " without a group, after which no group can be added");
        }
        splices.push_back({last.headerStart, last.headerStart, addedSections + lineEnd});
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

    if (!addedSections.isEmpty() && !addedBeforeLastSection) {
        if (!result.isEmpty()) {
            if (!endsLine(result.back())) {
                result += lineEnd;
            }
            if (!result.endsWith(lineEnd + lineEnd)) {
                result += lineEnd;
            }
        }
        result += addedSections;
    }
    return result;
}

namespace {

// Whether any byte of `text` is outside ASCII: a word at a time, as a file of many megabytes is
// mostly ASCII.
bool hasNonAscii(const QByteArray& text)
{
    const char* bytes = text.constData();
    std::size_t size = static_cast<std::size_t>(text.size());
    constexpr std::uint64_t highBits = 0x8080808080808080ULL;
    std::uint64_t seen = 0;
    for (; size >= sizeof seen; bytes += sizeof seen, size -= sizeof seen) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, sizeof word);
        seen |= word;
    }
    for (; size > 0; ++bytes, --size) {
        seen |= static_cast<unsigned char>(*bytes);
    }
    return (seen & highBits) != 0;
}

}  // namespace

IniTextForm textFormOf(const IniDocument& document)
{
    const QByteArray& text = document.text();
    // Neither a raw non-ASCII byte nor an escape anywhere: nothing to follow.
    if (!hasNonAscii(text)
        && std::memchr(text.constData(), '\\', static_cast<std::size_t>(text.size())) == nullptr) {
        return IniTextForm::RawUtf8;
    }
    for (const IniEntry& entry : document.entries()) {
        qsizetype start = entry.valueStart;
        while (start < entry.valueEnd && isSpaceOrTab(text.at(start))) {
            ++start;
        }
        const char* const value = text.constData() + start;
        const qsizetype size = entry.valueEnd - start;
        QByteArray view = QByteArray::fromRawData(value, static_cast<int>(size));
        if (view.startsWith('"')) {
            view = QByteArray::fromRawData(value + 1,
                                           static_cast<int>(size - 1));  // Qt quotes them too
        }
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
