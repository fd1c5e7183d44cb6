#pragma once

#include "format/IniDocument_p.h"
#include "format/IniValue_p.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// A write to an INI file by editing its text: the lines of the keys that change are changed,
// new keys go to the end of their group's section (a new section at the end of the text), the
// lines of removed keys go, and every other byte stays as it was.

namespace Zelkar::App::storage {

struct IniChanges {
    /// Keys removed with every key inside them (`a` removes `a` and `a/…`), applied first.
    std::vector<QString> removed;
    /// Keys set, with a value for iniValueText().
    std::vector<std::pair<QString, QVariant>> set;
};

/// The text of `document` with `changes` applied, non-ASCII text written in `form`. Lines
/// added take the document's line end, or `defaultLineEnd` when it has none. A section whose
/// keys were all removed, and that holds nothing but blank lines then, goes too. Nothing is
/// added inside a last line that the text ends in (a quote left open): new keys go before it,
/// new sections before the last section; throws std::runtime_error with the reason when that
/// section is the keys without a group.
QByteArray editedIniText(const IniDocument& document, const IniChanges& changes, IniTextForm form,
                         const QByteArray& defaultLineEnd);

/// The form in which values are written into `document`: Escaped when its text holds
/// non-ASCII text as `\x` escapes, or bytes that are not UTF-8; otherwise RawUtf8 (a new file,
/// a file of ASCII text, a file of raw UTF-8).
IniTextForm textFormOf(const IniDocument& document);

}  // namespace Zelkar::App::storage
