#pragma once

#include <string>
#include <string_view>

namespace settingsctl {

/// `text` (UTF-8) in a form that a terminal shows as it is, on one line, without acting on any
/// of it: backslash as `\\`; tab, newline and carriage return as `\t`, `\n`, `\r`; the other C0
/// controls and DEL as `\xHH`; the C1 controls (U+0080 to U+009F), the line and paragraph
/// separators and the bidirectional controls as `\uHHHH`; a byte that is not part of valid
/// UTF-8 as `\xHH` (from `\x80` up, so never mistaken for a control). Every other character
/// stays as it is, so the form reads back unambiguously.
std::string escapeForDisplay(std::string_view text);

/// `json` (compact JSON text, UTF-8, whose strings Qt has escaped already) with DEL, the C1
/// controls, the separators and the bidirectional controls written as `\uHHHH`, which keeps it
/// valid JSON of the same value.
std::string escapeJsonForDisplay(std::string_view json);

}  // namespace settingsctl
