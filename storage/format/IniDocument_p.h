#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The text of a settings file in Qt's INI format, read the way QSettings reads it, with the
// place of every key's line kept, so that a write can change those lines and leave every
// other byte as it was (see IniEdit_p.h).
//
// What the reader follows, as Qt's INI reader does:
// - a line is a logical line: a backslash before a line end, or a quote left open, continues
//   it on the next one; an unquoted `;` ends it, and a line starting with `;` is a comment;
// - `[name]` starts a section whose keys are `name/key`; `[General]` in any case holds the
//   keys without a group, `[%General]` in any case the group named as typed after the `%`;
//   keys before the first section have no group; a section may appear more than once;
// - keys are unescaped (`%XX`, `%UXXXX`, `\` for `/`) and their outer spaces dropped; when a
//   key appears more than once, its last value counts;
// - values are kept as bytes here and read on demand (IniValue_p.h).
// Where the two major Qt versions differ, Qt 6's rule holds in both builds: the bytes of keys
// are read as UTF-8 (each byte outside a well-formed sequence as its Latin-1 character), a
// byte-order mark at the start of a name is dropped, and the spaces around a key are all
// trimmed. A byte-order mark at the start of the text is part of its first line, as in both Qt
// versions: before a section header, QSettings reads it with a format error.
//
// Keys compare as on the platform (case-insensitive on Windows: SettingsKeys_p.h).

namespace Zelkar::App::storage {

/// One key's line, as byte offsets into the document's text.
struct IniEntry {
    QString key;               // as QSettings names it: groups joined by `/`
    qsizetype lineStart = 0;   // the line's first byte, its leading spaces included
    qsizetype lineEnd = 0;     // where the next line starts (past this line's line end)
    qsizetype valueStart = 0;  // the value's bytes, without the spaces around them
    qsizetype valueEnd = 0;
    int section = 0;  // index into sections()
};

/// One section: its header line (none for the keys before the first header) and its body.
struct IniSection {
    QString prefix;              // empty for the keys without a group, else `group/`
    qsizetype headerStart = -1;  // -1: the keys before the first header
    qsizetype bodyStart = 0;     // where the line after the header starts
    qsizetype end = 0;           // where the next header's line starts, or the text's size
};

/// Why Qt's INI reader calls a text malformed (QSettings::FormatError), with the line.
struct IniFormatProblem {
    int line = 0;        // counting from 1
    std::string reason;  // what the line is or has: "is neither a section, a key nor a comment"
};

/// The problem in the words of the library's errors: the line, the reason, and that Qt calls it
/// a format error.
std::string describe(const IniFormatProblem& problem);

class IniDocument {
public:
    /// An empty document: a file that does not exist yet.
    IniDocument() = default;
    /// Reads `text`. Never throws for any text but std::bad_alloc; what Qt would call a format
    /// error is in problem(), and the rest of the text is read as Qt reads it.
    explicit IniDocument(QByteArray text);

    const QByteArray& text() const { return m_text; }
    const std::optional<IniFormatProblem>& problem() const { return m_problem; }

    /// The entry whose value the key has (its last line), or nullptr.
    const IniEntry* find(const QString& key) const;
    /// The bytes of an entry's value, as they stand in the text.
    QByteArray rawValue(const IniEntry& entry) const;
    /// The keys, each once (with the spelling of its first line), sorted.
    QStringList keys() const;
    bool empty() const { return m_lookup.empty(); }

    const std::vector<IniEntry>& entries() const { return m_entries; }
    const std::vector<IniSection>& sections() const { return m_sections; }

    /// Where the last line begins when the text ends inside it (in a quote left open, or after
    /// a backslash that continues it): whatever is added after it would belong to it. -1 when
    /// the text ends with a whole line.
    qsizetype openLineStart() const { return m_openLineStart; }

    /// The line end the text uses (that of its first line), or nothing when it has none.
    std::optional<QByteArray> lineEnd() const;

private:
    QByteArray m_text;
    std::vector<IniEntry> m_entries;
    std::vector<IniSection> m_sections;
    // Qt 6's QHash ends the program when it runs out of memory while growing; the standard
    // map throws std::bad_alloc, as everything here does. Its keys carry their hash, which it
    // would otherwise compute again for every key it walks past.
    struct IndexKey {
        QString key;  // the compared form
        std::size_t hash;
        bool operator==(const IndexKey& other) const { return key == other.key; }
    };
    struct IndexKeyHash {
        std::size_t operator()(const IndexKey& key) const noexcept { return key.hash; }
    };
    static IndexKey indexKey(const QString& key);
    std::unordered_map<IndexKey, int, IndexKeyHash> m_lookup;  // key -> its last entry
    std::vector<int> m_earlier;  // per entry: the key's entry before it, or -1
    std::optional<IniFormatProblem> m_problem;
    qsizetype m_openLineStart = -1;
};

}  // namespace Zelkar::App::storage
