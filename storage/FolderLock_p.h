#pragma once

#include <QString>

// An operating-system lock on the folder that holds a settings file, taken by every
// QSettingsStorage around its reading and writing of the file (shared to read, exclusive to
// write). The system drops it when its holder ends, so a killed process leaves nothing behind,
// and it creates no file. Where the folder cannot be locked (it does not exist, a file system
// without locks, a system other than POSIX), the lock is not taken and Qt's own lock file is
// the only protection, as for any QSettings.

namespace Zelkar::App::storage {

class FolderLock {
public:
    enum class Kind { Shared, Exclusive };

    /// Blocks until the lock is held. An exclusive lock first creates the folder if it is
    /// missing, as Qt does before it writes.
    FolderLock(const QString& fileName, Kind kind);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_descriptor = -1;
};

}  // namespace Zelkar::App::storage
