#pragma once

#include <string>

namespace settingsctl {

/// `value` in the tool's text form, as UTF-8: `true`/`false`; numbers in decimal;
/// `float`/`double` in the shortest form that reads back to the same value (`-0` keeps its
/// sign; `inf`, `-inf`, `nan`); text as it is; bytes as lower-case hex. The inverse of
/// `parseValue`.
template <typename T>
std::string formatValue(const T& value);

}  // namespace settingsctl
