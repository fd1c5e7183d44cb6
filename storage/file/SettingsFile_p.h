#pragma once

#include "file/PendingChanges_p.h"

#include <SettingsWrapper/detail/StorageLock.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Zelkar::App::storage {

/// The settings of one QSettingsStorage: what the file holds, the changes not written yet, and
/// the one way in which they reach the file. The storage's sync(), its destructor and, in a
/// program with an event loop, that loop (soon after a change) all write through it. How the
/// file is read and written is the subclass's: an INI file by the library itself
/// (IniSettingsFile), the formats that are no text file (the Windows registry, macOS property
/// lists) through QSettings (QtSettingsFile).
///
/// Every member except the event loop's write expects the caller to hold `mutex` (the
/// storage's), which the event loop's write takes itself.
class SettingsFile {
public:
    explicit SettingsFile(detail::Mutex& mutex);
    virtual ~SettingsFile();  // writes nothing
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    virtual QString fileName() const = 0;
    /// Whether the file is an INI file (whose keys have the INI format's rules).
    virtual bool readsAsIni() const = 0;

    /// Keys are normalised. An invalid QVariant: the key holds nothing.
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;
    /// The UTF-8 of the text that `key` holds, when the file holds it as plain text that needs
    /// no decoding (the common case, read without a detour through QString); nothing
    /// otherwise, and then value() tells.
    std::optional<std::string> plainText(const QString& key) const;

    /// Accepts a change; in a program with an event loop, asks it to write the change soon.
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);

    bool hasChanges() const { return !m_pending.empty(); }
    /// Writes the changes, or, when there are none, reads what other programs have written.
    /// Throws std::runtime_error naming the file and the reason; the changes then stay.
    void sync();
    /// Why the last write that the event loop made failed; empty once a write succeeded.
    const std::string& deferredWriteError() const { return m_deferredWriteError; }
    /// How long a write waits for the file's lock, where it has one.
    std::chrono::milliseconds lockTimeout() const { return m_lockTimeout; }
    void setLockTimeout(std::chrono::milliseconds timeout) { m_lockTimeout = timeout; }
    /// Called, outside the lock, with the reason whenever a write from the event loop fails.
    void setFailureHandler(std::function<void(const std::string&)> handler)
    {
        m_failureHandler = std::move(handler);
    }

protected:
    /// What the file holds for `key`: an invalid QVariant for nothing.
    virtual QVariant storedValue(const QString& key) const = 0;
    virtual bool storedContains(const QString& key) const = 0;
    virtual QStringList storedKeys() const = 0;
    virtual std::optional<std::string> storedPlainText(const QString& /*key*/) const
    {
        return std::nullopt;
    }
    /// Writes `changes` into the file, merged with what it holds now. Throws
    /// std::runtime_error naming the file and the reason, leaving the file as it was.
    virtual void write(const PendingChanges& changes) = 0;
    /// Reads the file again. Throws std::runtime_error naming the file and the reason.
    virtual void refresh() = 0;

private:
    void requestDeferredWrite();
    void writeFromEventLoop();

    detail::Mutex& m_mutex;
    PendingChanges m_pending;
    std::string m_deferredWriteError;
    std::unique_ptr<QObject> m_deferredWrite;  // lives in the thread that made the storage
    bool m_writeRequested = false;
    std::chrono::milliseconds m_lockTimeout{5000};
    std::function<void(const std::string&)> m_failureHandler;
};

}  // namespace Zelkar::App::storage
