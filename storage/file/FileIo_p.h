#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

// How a settings file is read and written, so that another local user who can write into a
// shared folder (/tmp, a group folder) can neither stall nor redirect the program: special
// files and oversized files are refused, a write never follows another user's link in a
// sticky folder, new files and folders are the owner's alone, and a rewrite keeps what the
// file had (mode, owner, group, ACL, extended attributes, hard links). docs/security.md.
//
// Every function throws std::runtime_error whose message is the reason alone; the caller names
// the file. A FileRefused is a refusal of the file itself ("it is not a regular file (a
// FIFO)"); any other is the system's error, which the caller may explain further.

namespace Zelkar::App::storage {

class FileRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The largest settings file that is read or written: 256 MiB, far above any real settings
/// file (a large one holds a few megabytes), and below what would make a read cost more
/// memory than a desktop program can spare.
constexpr qint64 maxSettingsFileSize = qint64(256) * 1024 * 1024;

/// The file's bytes; nothing when it does not exist (a link to nothing among them). Refused:
/// what is not a regular file, or a link to one (a folder, FIFO, device, socket), without
/// opening it for long; a file larger than maxSettingsFileSize; one that cannot be read.
std::optional<QByteArray> readSettingsFile(const QString& fileName);

/// Makes `folder` and every missing folder above it, each new one for the user alone (0700
/// on POSIX, whatever the umask).
void makeSettingsFolder(const QString& folder);

/// Makes `text` the file's whole content, durably: on POSIX the data is synced before the new
/// file takes the old one's place and the folder is synced after. An existing file keeps its
/// mode, owner, group and (on Linux) its ACL and extended attributes; a new one is 0600,
/// whatever the umask. The file is replaced at once (it is the old one or the new one,
/// whatever happens), except where replacing would lose something (a hard-linked file, one
/// owned by another user, one whose group or attributes the new file cannot take, one in a
/// folder the user may not write): then it is rewritten in place, with the room for it taken
/// first, so that a full disk leaves it as it was. A link is followed to its file, except a
/// link that another user owns in a sticky world-writable folder, which is refused.
void writeSettingsFile(const QString& fileName, const QByteArray& text);

}  // namespace Zelkar::App::storage
