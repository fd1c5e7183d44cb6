#pragma once

#include <QString>

#include <optional>
#include <string>

// Why a settings file cannot be read or written, in the words of QSettingsStorage's errors.

namespace Zelkar::App::storage {

/// The file's name as the messages quote it.
std::string quotedName(const QString& fileName);

/// Why Qt could not read the file: a folder in its place, no permission, else Qt's error.
std::string readErrorReason(const QString& fileName);

/// Why the file could not be written, once a write has been tried: the file is read-only, its
/// folder cannot be created or is not writable, its disk is full; else
/// `error`, the error that the write reported.
std::string writeErrorReason(const QString& fileName, const QString& error);

/// Whether a write that Qt reported as an access error, with none of the lasting reasons
/// above, may succeed if tried again soon: on Windows, where a file cannot be replaced while
/// another handle has it open without delete sharing (as any reader that Qt opens has, for a
/// moment); never elsewhere, where a rename replaces an open file.
bool writeMayPassSoon(const QString& fileName);

}  // namespace Zelkar::App::storage
