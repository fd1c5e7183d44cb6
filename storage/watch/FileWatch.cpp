#include "watch/FileWatch_p.h"

#include <SettingsWrapper/SettingsWatcher.h>

#include <ZQtUtil/Utf8.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <variant>

namespace Zelkar::App::storage {

namespace {

constexpr int defaultDelayMs = 200;
// A file that never rests for a whole delay (a program that rewrites it again and again) is
// still read this many delays after the first sign of a change.
constexpr int longestWaitInDelays = 10;

FileStamp stampOf(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists()) {
        return {};
    }
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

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
    : m_owner(owner), m_storage(std::move(storage)), m_delayMs(defaultDelayMs)
{
    if (!m_storage) {
        throw std::invalid_argument("SettingsWatcher: no storage to watch");
    }
    m_fileName = QFileInfo(m_storage->fileName()).absoluteFilePath();
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_owner, [this] { check(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_owner,
                     [this] { schedule(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_owner,
                     [this] { schedule(); });

    watchPaths();
    m_stamp = stampOf(m_fileName);
    const IniSnapshot snapshot = readIniSnapshot(m_fileName);
    if (const auto* values = std::get_if<IniValues>(&snapshot)) {
        m_known = *values;
        m_seen = true;
    } else if (const auto* unreadable = std::get_if<UnreadableFile>(&snapshot)) {
        m_problem = Zelkar::Util::Utf8ToQString(unreadable->reason);
        m_seen = true;
    }
}

// A program that rewrites the file in place may write it in parts, with pauses between them:
// the file is read only once it has rested for a delay, so that a half-written file is never
// taken for what the program meant. Each sign of a change starts the wait afresh, and the look
// at the file here is what the timer compares with.
void FileWatch::schedule()
{
    if (!m_firstSign.isValid()) {
        m_firstSign.start();
    }
    m_stamp = stampOf(m_fileName);
    waitAgain();
}

// Another delay, but not past the longest wait from the first sign.
void FileWatch::waitAgain()
{
    const qint64 delay = std::max(m_delayMs, 0);
    const qint64 left = longestWaitInDelays * delay - m_firstSign.elapsed();
    m_timer.start(static_cast<int>(std::clamp<qint64>(left, 0, delay)));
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
        // A change that gave no sign yet (or whose sign is still queued) shows in the stamp.
        const FileStamp before = stampOf(m_fileName);
        const bool waitedLongest
            = m_firstSign.hasExpired(qint64(longestWaitInDelays) * std::max(m_delayMs, 0));
        if (before != m_stamp && !waitedLongest) {
            m_stamp = before;
            waitAgain();
            return;
        }
        const IniSnapshot snapshot = readIniSnapshot(m_fileName);
        m_stamp = stampOf(m_fileName);
        if (m_stamp != before) {
            // Written while it was read: what was read may mix two states of the file. Even past
            // the longest wait, a read is only taken when the file held still around it.
            m_timer.start(std::max(m_delayMs, 0));
            return;
        }
        m_firstSign.invalidate();
        report(snapshot);
    } catch (const std::exception& error) {
        m_firstSign.invalidate();
        setProblem(Zelkar::Util::Utf8ToQString(error.what()));
    }
}

void FileWatch::report(const IniSnapshot& snapshot)
{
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
    // The file was read whole and parses, so the storage may read it: its sync() reads the file
    // again when it changed. (Should the file break in between, sync reports it.)
    m_storage->sync();
    m_known = values;
    setProblem(QString());
    if (!changes.empty()) {
        Q_EMIT m_owner.settingsChanged(changes.added, changes.changed, changes.removed);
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
