#pragma once

#include <SettingsWrapper/QSettingsStorage.h>

#include <string>

namespace settingsctl {

/// What is stored under `key`, as `dump` shows it on one line: text escaped with
/// `escapeForDisplay` (to a terminal, a pipe or a file alike), bytes as `hex:` and their hex,
/// and `(neither text nor bytes)` for a value of another kind written by another program (a
/// Qt list, a size).
///
/// The storage reads a value only as the kind it is stored as (bytes do not read as text, nor
/// text as bytes), which tells the two apart. Throws what the storage throws otherwise.
std::string dumpText(const Zelkar::App::QSettingsStorage& storage, const std::string& key);

}  // namespace settingsctl
