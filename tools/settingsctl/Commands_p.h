#pragma once

#include "CommandLine_p.h"

#include <ostream>

namespace settingsctl {

// Each command prints its results on `out`. Values given on the command line are parsed
// before any file is opened, so a UsageError leaves every file as it was. Failed operations
// throw what the library throws: std::runtime_error naming the file when it cannot be read,
// parsed or written, std::invalid_argument naming the key when a stored value is not of the
// type asked for. No message holds a value: where the library's would (a stored number out of
// the type's range), the tool throws its own, naming the key and the type.

/// Where a command prints its results, and whether that is a terminal: there, text that a
/// value holds is shown escaped (escapeForDisplay), as a terminal would act on its controls.
struct Output {
    std::ostream& stream;
    bool terminal = false;
};

/// Runs the command of `invocation`.
void runCommand(const Invocation& invocation, const Output& out);

void runGet(const Invocation& invocation, const Output& out);
/// Refuses (UsageError) a value that the settings' description refuses for its key; warns on
/// `warnings` when there is a description that cannot be used, and then sets as without one.
void runSet(const Invocation& invocation, std::ostream& warnings);
void runUnset(const Invocation& invocation);
void runKeys(const Invocation& invocation, const Output& out);
void runDump(const Invocation& invocation, std::ostream& out);
/// Throws NoDescription when the settings have no description beside them, and
/// std::runtime_error naming the description when it cannot be used.
void runDeclared(const Invocation& invocation, const Output& out);
void runEncode(const Invocation& invocation, std::ostream& out);
void runDecode(const Invocation& invocation, std::ostream& out);

}  // namespace settingsctl
