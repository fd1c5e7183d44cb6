#pragma once

#include <QLockFile>
#include <QString>

#include <chrono>

namespace Zelkar::App::storage {

/// Qt's lock file beside a settings file (`<file>.lock`, through QLockFile, so that QSettings
/// writers in other programs wait for this one and this one for them), held while it lives.
///
/// The wait for it is bounded: a lock file is something another user can make wherever they
/// may write (a shared folder), and a write that waits for ever on it would stall the program
/// (its event loop, when it writes from there) for as long as they like.
class WriteLock {
public:
    /// Takes the lock of `fileName`, waiting at most `timeout` (zero: one try). Throws
    /// std::runtime_error whose message, the reason alone, names the lock file and, where it
    /// can be told, its holder: process, program, host and the user who owns the lock file.
    WriteLock(const QString& fileName, std::chrono::milliseconds timeout);
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    ~WriteLock() = default;  // QLockFile lets the lock go

private:
    QLockFile m_lock;
};

}  // namespace Zelkar::App::storage
