#include "watch/FileWatch_p.h"

#include <SettingsWrapper/SettingsWatcher.h>

#include <ZQtUtil/Utf8.h>

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace Zelkar::App::storage {

namespace {

constexpr int defaultDelayMs = 200;

// The folder to watch for the file to appear: its own, or the nearest one above it that
// exists, when the folders are not there yet.
QString nearestFolder(const QString& fileName)
{
    QString folder = QFileInfo(fileName).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    return folder;
}

}  // namespace

FileWatch::FileWatch(SettingsWatcher& owner, std::shared_ptr<QSettingsStorage> storage)
    : m_owner(owner), m_storage(std::move(storage))
{
    if (!m_storage) {
        throw std::invalid_argument("SettingsWatcher: no storage to watch");
    }
    m_fileName = QFileInfo(m_storage->fileName()).absoluteFilePath();
    m_timer.setSingleShot(true);
    m_timer.setInterval(defaultDelayMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_owner, [this] { check(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_owner,
                     [this] { schedule(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_owner,
                     [this] { schedule(); });

    watchPaths();
    const IniSnapshot snapshot = readIniSnapshot(m_fileName);
    if (const auto* values = std::get_if<IniValues>(&snapshot)) {
        m_known = *values;
        m_seen = true;
    } else if (const auto* unreadable = std::get_if<UnreadableFile>(&snapshot)) {
        m_problem = Zelkar::Util::Utf8ToQString(unreadable->reason);
        m_seen = true;
    }
}

// A burst of events (Qt's lock file, its new file, the rename) is read once, a delay after the
// first of them; later events do not push the read further away.
void FileWatch::schedule()
{
    if (!m_timer.isActive()) {
        m_timer.start();
    }
}

// A watch on the file ends when the file is renamed over or removed; the folder's watch sees
// it come back. Both are set up afresh before each read.
void FileWatch::watchPaths()
{
    QStringList wanted;
    const QFileInfo file(m_fileName);
    if (file.exists() && !file.isDir()) {
        wanted.append(m_fileName);
    }
    wanted.append(nearestFolder(m_fileName));

    QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList stale;
    for (const QString& path : watched) {
        if (!wanted.contains(path)) {
            stale.append(path);
        }
    }
    if (!stale.isEmpty()) {
        m_watcher.removePaths(stale);
    }
    QStringList fresh;
    for (const QString& path : wanted) {
        if (!watched.contains(path)) {
            fresh.append(path);
        }
    }
    if (!fresh.isEmpty()) {
        m_watcher.addPaths(fresh);
    }
}

void FileWatch::check()
{
    // Runs in the event loop, where an exception would end the program: whatever fails is
    // reported as the problem, and the next change tries again.
    try {
        watchPaths();
        const IniSnapshot snapshot = readIniSnapshot(m_fileName);
        if (std::holds_alternative<MissingFile>(snapshot)) {
            if (m_seen) {
                setProblem(QStringLiteral("'%1' no longer exists").arg(m_fileName));
            }
            return;
        }
        m_seen = true;
        if (const auto* unreadable = std::get_if<UnreadableFile>(&snapshot)) {
            setProblem(Zelkar::Util::Utf8ToQString(unreadable->reason));
            return;
        }
        const auto& values = std::get<IniValues>(snapshot);
        const KeyChanges changes = changesBetween(m_known, values);
        if (changes.empty() && m_problem.isEmpty()) {
            return;
        }
        // The file was read and parses, so the storage may read it: Qt re-reads a file on sync
        // when its size or time changed. (Should the file break in between, sync reports it.)
        m_storage->sync();
        m_known = values;
        setProblem(QString());
        if (!changes.empty()) {
            Q_EMIT m_owner.settingsChanged(changes.added, changes.changed, changes.removed);
        }
    } catch (const std::exception& error) {
        setProblem(Zelkar::Util::Utf8ToQString(error.what()));
    }
}

void FileWatch::setProblem(const QString& problem)
{
    if (problem == m_problem) {
        return;
    }
    m_problem = problem;
    Q_EMIT m_owner.problemChanged(m_problem);
}

}  // namespace Zelkar::App::storage
