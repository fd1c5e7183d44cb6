#pragma once

#include <SettingsWrapper/SettingsStorage.h>
#include <SettingsWrapper/detail/ExportableQtTypes.h>
#include <SettingsWrapper/detail/StorageLock.h>
#include <SettingsWrapper/settingswrapper_storage_export.h>

#include <QSettings>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zelkar::App {

namespace storage {
class SettingsFile;
}

/// A `SettingsStorage` over a settings file in one of `QSettings`' formats. CMake target
/// `SettingsWrapper::Storage`.
///
/// Keys are UTF-8 and become `QSettings` keys unchanged, so a `/` makes a group (and, as in
/// `QSettings`, `remove` of a group's name removes the keys inside it too). Values are kept the
/// way Qt keeps them (numbers as numbers, text as text, bytes as a `QByteArray`), so people
/// and other Qt programs can read the file. Everything written through this class reads back
/// exactly, in this process and in any other (text must be valid UTF-8; invalid sequences
/// become U+FFFD). A `get…` returns its default exactly when the key holds nothing; otherwise
/// the stored value is converted to the kind asked for only when it reads as that kind exactly
/// and in range.
///
/// An INI file (IniFormat, and the native format on Linux and other Unix) is read and written
/// by the library itself, as QSettings reads it: a write changes the lines of the keys that
/// changed and keeps every other byte (comments, layout, other programs' values, the file's
/// form of non-ASCII text). The Windows registry and macOS property lists go through QSettings.
/// What an INI file holds, and which files and keys are refused: docs/ini-files.md.
///
/// Changes stay in this object until they are written: by `sync()`, by the destructor, and in a
/// program with a QCoreApplication by the event loop of the thread that made the object, soon
/// after a change. An INI write is one transaction under Qt's lock file (`<file>.lock`, which
/// QSettings writers take too): the file is read again, the changes applied to what it holds
/// now, and the file replaced at once, so that no change another writer made is lost
/// (docs/reliability.md). Every QSettingsStorage on one file in a process shares what the file
/// holds: once one of them has written or read it, all of them read that.
///
/// On POSIX a new settings file is the user's alone (0600) and so is every folder made for it
/// (0700), whatever the umask; a rewrite keeps the file's mode, owner, group, ACL, extended
/// attributes and hard links, syncs the data before the new file takes the old one's place and
/// the folder after, and follows no link that another user owns in a sticky folder such as /tmp.
/// What this guards against, and what not: docs/security.md.
///
/// Throws:
/// - the constructors: std::runtime_error naming the file and the reason when the file exists
///   but cannot be read, is refused (not a regular file, such as a FIFO, a device or a link to
///   one; larger than 256 MiB), or holds what QSettings reads with a format error (the message
///   names the line). The file is left untouched;
/// - a `get…`: std::invalid_argument naming the key when the stored value does not convert
///   to the kind asked for (a value of another program's type, kept but not read, among them);
/// - a `set…`: std::invalid_argument for a key that names no value (empty or only slashes) and,
///   in an INI file, for one that would not read back in QSettings (a first group named
///   `general` in any case but `General`); `remove` and `contains` take a key that names no
///   value for one that holds nothing;
/// - `sync()`: std::runtime_error naming the file and the reason when the file cannot be
///   written (read-only, its folder cannot be made, a full disk, its lock file cannot be made
///   or is still held after lockTimeout()), is refused (as in reading), or another program has
///   changed it into one with a format error. The file is left as it was, and the changes stay
///   pending.
/// The destructor writes pending changes and never throws; changes whose write fails there are
/// dropped without a word. Where that matters (a program that is quitting), call `sync()`
/// before the last share goes and handle its error: after it succeeds there is nothing left to
/// write.
///
/// Thread safety: operations are serialised by a mutex, so several threads may use one
/// object (and the wrappers sharing it) at once. When the thread that made it runs an event
/// loop, destroy it in that thread.
class SETTINGSWRAPPER_STORAGE_EXPORT QSettingsStorage final : public SettingsStorage {
public:
    /// Opens `fileName` in `format` (INI unless asked otherwise).
    explicit QSettingsStorage(const QString& fileName,
                              QSettings::Format format = QSettings::IniFormat);
    /// Opens the application's settings in the platform's native format, user scope (with
    /// Qt's fallbacks to the organisation-wide and system-wide settings for reading).
    QSettingsStorage(const QString& organization, const QString& application);
    ~QSettingsStorage() override;
    QSettingsStorage(const QSettingsStorage&) = delete;
    QSettingsStorage& operator=(const QSettingsStorage&) = delete;

    /// Writes pending changes to the file, or without any, reads what other programs wrote;
    /// throws `std::runtime_error` naming the file and the reason (a read-only file, a folder
    /// that cannot be created, a full disk, a file with a format error). The changes stay
    /// pending, and a later `sync()` tries and reports afresh.
    void sync();
    /// Why the last write that the event loop made failed (as `sync()` would have thrown it);
    /// empty when it succeeded, before any, and once any later write succeeds. Its changes stay
    /// pending.
    std::string deferredWriteError() const;
    /// Calls `handler` with the reason (as deferredWriteError() gives it) each time a write that
    /// the event loop made fails, in that loop's thread, without the storage's lock held (it
    /// may use the storage). One handler at a time; an empty function removes it.
    /// SettingsGroup turns this into its writeFailed() signal.
    void setDeferredWriteFailureHandler(std::function<void(const std::string&)> handler);
    /// How long a write of an INI file waits for the file's lock (`<file>.lock`) while another
    /// writer holds it: 5 seconds unless set. Writers hold it for moments; a longer wait means
    /// that a program hangs, or that another user has made the lock file (in a folder others
    /// may write, such as /tmp). The write then fails as `sync()` does, with a message naming
    /// the lock file and what it tells of its holder (process, program, host, owner), and the
    /// changes stay pending. It bounds every write: `sync()`, the destructor's, and the event
    /// loop's, which blocks the loop for no longer than this. Zero: one try.
    std::chrono::milliseconds lockTimeout() const;
    /// Sets lockTimeout(); throws std::invalid_argument for a negative time.
    void setLockTimeout(std::chrono::milliseconds timeout);
    /// The stored keys, as UTF-8, as QSettings names them (groups joined by `/`).
    std::vector<std::string> keys() const;
    /// The file that the settings live in.
    QString fileName() const;

    void setBool(const std::string& key, bool value) override;
    void setInt(const std::string& key, std::int64_t value) override;
    void setUInt(const std::string& key, std::uint64_t value) override;
    void setDouble(const std::string& key, double value) override;
    void setString(const std::string& key, const std::string& value) override;
    void setBytes(const std::string& key, const ByteVector& value) override;
    bool getBool(const std::string& key, bool defaultValue) const override;
    std::int64_t getInt(const std::string& key, std::int64_t defaultValue) const override;
    std::uint64_t getUInt(const std::string& key, std::uint64_t defaultValue) const override;
    double getDouble(const std::string& key, double defaultValue) const override;
    std::string getString(const std::string& key, const std::string& defaultValue) const override;
    ByteVector getBytes(const std::string& key, const ByteVector& defaultValue) const override;
    bool contains(const std::string& key) const override;
    void remove(const std::string& key) override;

private:
    mutable detail::Mutex m_mutex;
    std::unique_ptr<storage::SettingsFile> m_file;
};

}  // namespace Zelkar::App
