#pragma once

#include "PendingChanges_p.h"

#include <SettingsWrapper/detail/StorageLock.h>

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <string>

namespace Zelkar::App::storage {

/// Whether Qt reads files of `format` with its INI parser.
bool readsAsIni(QSettings::Format format);

/// The settings of one QSettingsStorage: Qt's QSettings object, which serves the reads, the
/// changes not written yet, and the one way in which they reach the file. That way runs under
/// the folder's exclusive lock, after the checks that the file would not come back worse, with
/// Qt made to read the file again first; the storage's sync(), its destructor and the event
/// loop all take it. Qt's own writes from its event loop are intercepted and take it too.
///
/// Every member except the event loop's write expects the caller to hold `mutex` (the
/// storage's), which the event loop's write takes itself.
class SettingsFile {
public:
    /// `settings` must have read its file already.
    SettingsFile(std::unique_ptr<QSettings> settings, detail::Mutex& mutex);
    ~SettingsFile();  // writes nothing
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    QString fileName() const;
    bool readsAsIni() const;

    /// Keys are normalised. An invalid QVariant: the key holds nothing.
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;

    /// Accepts a change; in a program with an event loop, asks it to write the change soon.
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);

    bool hasChanges() const;
    /// Writes the changes, or, when there are none, reads what other programs have written.
    /// Throws std::runtime_error naming the file and the reason; the changes then stay.
    void sync();
    /// Why the last write that the event loop made failed; empty once a write succeeded.
    const std::string& deferredWriteError() const;

private:
    void write();
    /// Hands the pending changes to Qt and has it write the file; Qt's status tells the result.
    void writeThroughQt();
    void refresh();
    void renewIfFailed();
    void interceptUpdates();
    void requestDeferredWrite();
    void writeFromEventLoop();

    detail::Mutex& m_mutex;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QObject> m_updateFilter;
    PendingChanges m_pending;
    std::string m_deferredWriteError;
    bool m_writeRequested = false;
    // Qt was handed changes that it did not write; it holds them until it writes the file.
    bool m_qtHoldsChanges = false;
};

}  // namespace Zelkar::App::storage
