#pragma once

#include "watch/IniSnapshot_p.h"

#include <SettingsWrapper/QSettingsStorage.h>

#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>

#include <memory>

namespace Zelkar::App {
class SettingsWatcher;
}

namespace Zelkar::App::storage {

// What a SettingsWatcher does: watches the file and the folder it is in (Qt writes a settings
// file by renaming a new one over it, which ends a watch on the file alone), reads the file a
// moment after it changed, and tells its owner what differs.
class FileWatch {
public:
    FileWatch(SettingsWatcher& owner, std::shared_ptr<QSettingsStorage> storage);

    const std::shared_ptr<QSettingsStorage>& storage() const { return m_storage; }
    const QString& problem() const { return m_problem; }
    int delay() const { return m_timer.interval(); }
    void setDelay(int milliseconds) { m_timer.setInterval(milliseconds); }

private:
    void schedule();
    void watchPaths();
    void check();
    void setProblem(const QString& problem);

    SettingsWatcher& m_owner;
    std::shared_ptr<QSettingsStorage> m_storage;
    QString m_fileName;
    QFileSystemWatcher m_watcher;
    QTimer m_timer;
    IniValues m_known;    // what the file held when it was last read
    bool m_seen = false;  // whether the file has existed since the watch began
    QString m_problem;
};

}  // namespace Zelkar::App::storage
