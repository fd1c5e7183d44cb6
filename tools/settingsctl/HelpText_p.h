#pragma once

#include <string_view>

namespace settingsctl {

// The parts of `--help` that QCommandLineParser does not write from the options itself.

/// The usage line, naming the program plainly.
std::string_view helpUsage();
/// What the tool is for, shown below the usage line.
std::string_view helpDescription();
/// The commands, the types and their text forms, negative numbers and the exit status,
/// shown after the options.
std::string_view helpDetails();

}  // namespace settingsctl
