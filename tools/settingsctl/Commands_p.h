#pragma once

#include "CommandLine_p.h"

#include <ostream>

namespace settingsctl {

// Each command prints its results on `out`. Values given on the command line are parsed
// before any file is opened, so a UsageError leaves every file as it was. Failed operations
// throw what the library throws: std::runtime_error naming the file when it cannot be read,
// parsed or written, std::invalid_argument or std::out_of_range naming the key when a stored
// value is not of the type asked for.

/// Runs the command of `invocation`.
void runCommand(const Invocation& invocation, std::ostream& out);

void runGet(const Invocation& invocation, std::ostream& out);
void runSet(const Invocation& invocation);
void runUnset(const Invocation& invocation);
void runKeys(const Invocation& invocation, std::ostream& out);
void runDump(const Invocation& invocation, std::ostream& out);
void runEncode(const Invocation& invocation, std::ostream& out);
void runDecode(const Invocation& invocation, std::ostream& out);

}  // namespace settingsctl
