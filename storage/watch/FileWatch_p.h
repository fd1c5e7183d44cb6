#pragma once

#include "watch/IniSnapshot_p.h"

#include <SettingsWrapper/QSettingsStorage.h>

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>

#include <memory>

namespace Zelkar::App {
class SettingsWatcher;
}

namespace Zelkar::App::storage {

/// What a look at the file shows without reading it: whether it is there, its size and its
/// modification time. Two equal stamps around a read mean the read saw one state of the file.
struct FileStamp {
    bool exists = false;
    qint64 size = -1;
    qint64 modifiedMs = 0;
    bool operator==(const FileStamp& other) const
    {
        return exists == other.exists && size == other.size && modifiedMs == other.modifiedMs;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// What a SettingsWatcher does: watches the file and the folder it is in (Qt writes a settings
// file by renaming a new one over it, which ends a watch on the file alone), reads the file
// once it has stopped changing, and tells its owner what differs.
class FileWatch {
public:
    FileWatch(SettingsWatcher& owner, std::shared_ptr<QSettingsStorage> storage);

    const std::shared_ptr<QSettingsStorage>& storage() const { return m_storage; }
    const QString& problem() const { return m_problem; }
    int delay() const { return m_delayMs; }
    void setDelay(int milliseconds) { m_delayMs = milliseconds; }

private:
    void schedule();
    void waitAgain();
    void watchPaths();
    void check();
    void report(const IniSnapshot& snapshot);
    void setProblem(const QString& problem);

    SettingsWatcher& m_owner;
    std::shared_ptr<QSettingsStorage> m_storage;
    QString m_fileName;
    QFileSystemWatcher m_watcher;
    QTimer m_timer;
    int m_delayMs;
    QElapsedTimer m_firstSign;  // valid while a change waits to be read
    FileStamp m_stamp;          // the file as last looked at
    IniValues m_known;          // what the file held when it was last read
    bool m_seen = false;        // whether the file has existed since the watch began
    QString m_problem;
};

}  // namespace Zelkar::App::storage
