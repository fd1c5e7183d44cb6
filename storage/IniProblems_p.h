#pragma once

#include <QByteArray>

#include <optional>
#include <string>

// One pass over the bytes of an INI file, before or instead of Qt's parser: what Qt 5 would
// misread, and whether the file holds anything that only Qt's parser can judge.

namespace Zelkar::App::storage {

struct IniTextFindings {
    bool byteOrderMark = false;
    int firstHashLine = 0;  // the first line that starts with '#', counting from 1; 0: none
    // A value that QDataStream wrote (`@Variant(…)`), a group with an escaped name, a quote, an
    // escape by number (`\x…`, which may be half of a surrogate pair), a line continued on the
    // next one, or a line that is neither a group, a key nor a comment: whether Qt reads all of
    // it, and writes it back unchanged, takes Qt's parser to tell.
    bool needsParsing = false;
};

IniTextFindings scanIniText(const QByteArray& text);

/// Why Qt 5 would misread such a file and write it back mangled, when the findings say so: a
/// UTF-8 byte-order mark, or a line starting with '#'.
std::optional<std::string> misreadText(const IniTextFindings& findings);

/// The same for the file's text: nothing when it has neither. QSettingsStorage refuses such a
/// file, and SettingsWatcher reports it.
std::optional<std::string> iniTextProblem(const QByteArray& text);

}  // namespace Zelkar::App::storage
