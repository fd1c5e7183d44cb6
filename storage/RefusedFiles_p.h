#pragma once

#include <QString>

#include <optional>
#include <string>

// Qt keeps what it has parsed of a settings file for the whole process and reads the file
// again only once its size or modification time changes. After a format error, a second
// QSettings on the unchanged file therefore reports no error at all, and its first write would
// rewrite the file from the part that Qt could parse. So the files refused for a format error
// are remembered here, with the size and time they had, and stay refused until they change.
//
// Safe for concurrent use.

namespace Zelkar::App::storage {

void rememberRefusedFile(const QString& fileName, const std::string& message);

/// The message of the refusal when `fileName` was refused and has not changed since.
std::optional<std::string> refusalOf(const QString& fileName);

}  // namespace Zelkar::App::storage
