#pragma once

#include <QByteArray>

#include <optional>
#include <string>

namespace Zelkar::App::storage {

/// What Qt 5 reads wrongly in an INI file's text without calling it an error, or calls an error
/// without saying where (a UTF-8 byte-order mark, a line starting with '#'): nothing when the
/// text has neither. QSettingsStorage refuses such a file, and SettingsWatcher reports it.
std::optional<std::string> iniTextProblem(const QByteArray& text);

}  // namespace Zelkar::App::storage
