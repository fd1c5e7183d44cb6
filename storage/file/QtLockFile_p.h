#pragma once

#include <QString>

#include <chrono>

// Qt's lock file beside a settings file (`<file>.lock`), which QSettings creates empty, locks
// with the system and then fills with its process id while it writes the file. A process killed
// between creating it and writing the id leaves it empty, and Qt 5 then takes it for stale only
// after 30 seconds.

namespace Zelkar::App::storage {

/// Removes Qt's lock file beside `fileName` when nobody holds it and it has stayed empty for two
/// seconds (far longer than QLockFile takes between making it and writing its id into it, on
/// the slowest machine): waits that long for a younger one. A lock that a process
/// holds, or that names a process, is left to QLockFile, which waits for its holder or judges
/// the process. Call before taking the lock; it waits no longer than `deadline`.
void removeAbandonedQtLock(const QString& fileName, std::chrono::steady_clock::time_point deadline);

}  // namespace Zelkar::App::storage
