#pragma once

#include <SettingsWrapper/QSettingsStorage.h>

#include <string>
#include <string_view>

namespace settingsctl {

/// `text` with backslash, tab, newline, carriage return and the other control characters
/// written as `\\`, `\t`, `\n`, `\r` and `\xHH`, so that it fits on one line.
std::string escapeControls(std::string_view text);

/// What is stored under `key`, as `dump` shows it on one line: text escaped with
/// `escapeControls`, bytes as `hex:` and their hex, and `(neither text nor bytes)` for a value
/// of another kind written by another program (a Qt list, a size).
///
/// The storage reads a value only as the kind it is stored as (bytes do not read as text, nor
/// text as bytes), which tells the two apart. Throws what the storage throws otherwise.
std::string dumpText(const Zelkar::App::QSettingsStorage& storage, const std::string& key);

}  // namespace settingsctl
