#pragma once

#include <cstdio>

namespace settingsctl {

/// Whether `stream` (stdin, stdout or stderr) is a terminal rather than a pipe or a file.
bool isTerminal(std::FILE* stream);

}  // namespace settingsctl
