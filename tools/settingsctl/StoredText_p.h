#pragma once

#include "CommandLine_p.h"

#include <SettingsWrapper/QSettingsStorage.h>

#include <QSettings>

#include <memory>
#include <string>
#include <string_view>

namespace settingsctl {

/// `text` with backslash, tab, newline, carriage return and the other control characters
/// written as `\\`, `\t`, `\n`, `\r` and `\xHH`, so that it fits on one line.
std::string escapeControls(std::string_view text);

/// The stored values as `dump` shows them: byte arrays as `hex:` and their hex, every other
/// value as the text that the storage reads for it, escaped to one line.
///
/// `SettingsStorage` has no operation that tells a byte array from text, and reading bytes
/// as text would mangle them. So a second, read-only `QSettings` on the same settings tells
/// which values Qt holds as byte arrays. It never writes: nothing is set on it.
class StoredText {
public:
    StoredText(const Location& location,
               std::shared_ptr<const Zelkar::App::QSettingsStorage> storage);

    /// What is stored under `key`, as one line of text.
    [[nodiscard]] std::string text(const std::string& key) const;

private:
    std::unique_ptr<QSettings> m_view;
    std::shared_ptr<const Zelkar::App::QSettingsStorage> m_storage;
};

}  // namespace settingsctl
