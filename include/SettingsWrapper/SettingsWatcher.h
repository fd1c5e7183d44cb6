#pragma once

#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/settingswrapper_storage_export.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace Zelkar::App {

namespace storage {
class FileWatch;
}

/// Watches the file of a `QSettingsStorage` and tells the application, in its event loop,
/// which keys changed when the file changes: written by another program or another process,
/// or by this one through the storage (once the change reaches the file: `sync()`, or the
/// storage's own write from the event loop). CMake target `SettingsWrapper::Storage`.
///
/// The file is read once it has rested for `delay()` after the last sign of a change (each
/// sign starts the wait again), so that a burst of writes, or a file that another program
/// rewrites in place in parts, is reported once and whole; a file that never rests that long
/// is read at the latest ten delays after the first sign. A read counts only when the file's
/// size and modification time are the same before and after it; otherwise the watcher waits
/// another delay. It then compares every key with what the file held before and, if anything
/// differs, makes the storage read the file too (through its `sync()`) and emits
/// `settingsChanged`: the storage then returns the new values. No change, no signal. Keys are
/// named as `QSettings` names them (groups joined by `/`), as `QSettingsStorage::keys()` does.
///
/// It never writes the file. A file that vanishes, is replaced by a folder, cannot be read, or
/// holds what QSettings reads with a format error is reported through `problem()` and
/// `problemChanged`; the storage is then left alone, so it keeps what it held. When the file
/// is back and readable, the problem is cleared (`problemChanged` with an empty text) and the
/// keys that differ from what the watcher last read are reported. A file that does not exist
/// yet holds nothing and is no problem. Because `sync()` also writes changes made through the
/// storage that are still pending, such changes reach the file when the watcher makes the
/// storage read it, merged with what the file holds, as the storage's own next `sync()` would.
///
/// The file is read as an INI file (on Linux that is also the native format). Nothing of this
/// runs unless the application creates a watcher; the watcher lives in the thread that created
/// it and must be used there. It keeps a share of the storage.
class SETTINGSWRAPPER_STORAGE_EXPORT SettingsWatcher : public QObject {
    Q_OBJECT

public:
    /// Starts watching `storage`'s file. Throws std::invalid_argument for an empty pointer. A
    /// problem with the file itself does not throw: see `problem()`.
    explicit SettingsWatcher(std::shared_ptr<QSettingsStorage> storage, QObject* parent = nullptr);
    ~SettingsWatcher() override;
    SettingsWatcher(const SettingsWatcher&) = delete;
    SettingsWatcher& operator=(const SettingsWatcher&) = delete;

    const std::shared_ptr<QSettingsStorage>& storage() const;
    /// Why the file cannot be read now, naming it; empty when it can (or does not exist yet).
    QString problem() const;

    /// How many milliseconds the file must rest after the last sign of a change before it is
    /// read (ten times this at most after the first sign); 200 unless set.
    int delay() const;
    void setDelay(int milliseconds);

Q_SIGNALS:
    /// The keys that appeared, changed their value or disappeared since the file was last read,
    /// each list sorted. At least one list is not empty.
    void settingsChanged(const QStringList& added, const QStringList& changed,
                         const QStringList& removed);
    /// `problem()` changed: the new problem, or an empty text when the file is readable again.
    void problemChanged(const QString& problem);

private:
    std::unique_ptr<storage::FileWatch> m_watch;
};

}  // namespace Zelkar::App
