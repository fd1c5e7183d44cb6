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

/// Why the file cannot be written, as far as can be told before trying: the file is read-only,
/// its folder cannot be created or is not writable, its disk is full. Nothing when it looks
/// writable. A write refused here leaves QSettings without changes that it could write later
/// by itself.
std::optional<std::string> writeBlocker(const QString& fileName);

/// Why Qt could not write the file, once it has tried: the reasons above, else Qt's error.
std::string writeErrorReason(const QString& fileName);

/// Whether a write that Qt reported as an access error, with none of the lasting reasons
/// above, may succeed if tried again soon: on Windows, where a file cannot be replaced while
/// another handle has it open without delete sharing (as any reader that Qt opens has, for a
/// moment); never elsewhere, where a rename replaces an open file.
bool writeMayPassSoon(const QString& fileName);

}  // namespace Zelkar::App::storage
