#include "SettingsFile_p.h"

#include "FileAccess_p.h"
#include "FolderLock_p.h"
#include "IniText_p.h"
#include "QtFileCache_p.h"
#include "QtLockFile_p.h"
#include "RewriteCheck_p.h"
#include "SettingsKeys_p.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace Zelkar::App::storage {

namespace {

// Formats that Qt keeps in a file of its own and replaces on every write (not the registry, not
// macOS's preferences).
bool keptInOwnFile(QSettings::Format format)
{
#if defined(Q_OS_DARWIN) || defined(Q_OS_WIN)
    return format != QSettings::NativeFormat;
#else
    (void)format;
    return true;
#endif
}

// QSettings posts itself an update request when it is changed and writes the file when the
// event loop delivers it, without any check and without telling anyone if it fails. This
// filter takes the request and runs the storage's own write instead.
class UpdateFilter final : public QObject {
public:
    explicit UpdateFilter(std::function<void()> write) : m_write(std::move(write)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest) {
            return QObject::eventFilter(watched, event);
        }
        m_write();
        return true;
    }

private:
    std::function<void()> m_write;
};

// A new QSettings on the same settings, made the same way (so with the same fallbacks).
std::unique_ptr<QSettings> reopened(const QSettings& settings)
{
    std::unique_ptr<QSettings> fresh;
    if (!settings.organizationName().isEmpty()) {
        fresh
            = std::make_unique<QSettings>(settings.format(), settings.scope(),
                                          settings.organizationName(), settings.applicationName());
    } else {
        fresh = std::make_unique<QSettings>(settings.fileName(), settings.format());
    }
    prepareIniText(*fresh);
    return fresh;
}

constexpr int busyFileRetries = 50;
constexpr std::chrono::milliseconds busyFileRetryPause{20};

[[noreturn]] void refuse(const char* what, const QString& fileName, const std::string& reason)
{
    throw std::runtime_error(std::string("QSettingsStorage: cannot ") + what + " "
                             + quotedName(fileName) + ": " + reason);
}

}  // namespace

bool readsAsIni(QSettings::Format format)
{
#if defined(Q_OS_DARWIN) || defined(Q_OS_WIN)
    return format == QSettings::IniFormat;
#else
    return format == QSettings::IniFormat || format == QSettings::NativeFormat;
#endif
}

SettingsFile::SettingsFile(std::unique_ptr<QSettings> settings, detail::Mutex& mutex)
    : m_mutex(mutex), m_settings(std::move(settings))
{
    interceptUpdates();
}

SettingsFile::~SettingsFile() = default;

QString SettingsFile::fileName() const
{
    return m_settings->fileName();
}

bool SettingsFile::readsAsIni() const
{
    return storage::readsAsIni(m_settings->format());
}

QVariant SettingsFile::value(const QString& key) const
{
    if (std::optional<QVariant> pending = m_pending.valueOf(key)) {
        return *pending;
    }
    return IniReader(*m_settings)->value(key);
}

bool SettingsFile::contains(const QString& key) const
{
    if (std::optional<QVariant> pending = m_pending.valueOf(key)) {
        return pending->isValid();
    }
    return IniReader(*m_settings)->contains(key);
}

QStringList SettingsFile::keys() const
{
    return m_pending.keysAfter(IniReader(*m_settings)->allKeys());
}

void SettingsFile::set(const QString& key, const QVariant& value)
{
    m_pending.set(key, value);
    requestDeferredWrite();
}

void SettingsFile::remove(const QString& key)
{
    const QStringList present = keys();
    const bool holdsAny = std::any_of(present.begin(), present.end(),
                                      [&key](const QString& k) { return isSameOrInside(k, key); });
    if (!holdsAny) {
        return;  // nothing to remove, so nothing to write
    }
    m_pending.remove(key);
    requestDeferredWrite();
}

bool SettingsFile::hasChanges() const
{
    return !m_pending.empty() || m_qtHoldsChanges;
}

void SettingsFile::sync()
{
    if (hasChanges()) {
        write();
    } else {
        refresh();
    }
}

const std::string& SettingsFile::deferredWriteError() const
{
    return m_deferredWriteError;
}

void SettingsFile::write()
{
    const QString name = fileName();
    const bool ownFile = keptInOwnFile(m_settings->format());
    std::optional<FolderLock> lock;
    if (ownFile) {
        lock.emplace(name, FolderLock::Kind::Exclusive);
    }
    if (readsAsIni()) {
        const auto replaced
            = [this](const QString& key) { return m_pending.valueOf(key).has_value(); };
        if (const std::optional<std::string> loss = rewriteLoss(name, replaced)) {
            refuse("write", name, *loss);
        }
    }
    if (ownFile) {
        if (const std::optional<std::string> blocker = writeBlocker(name)) {
            refuse("write", name, *blocker);
        }
    }
    renewIfFailed();
    if (ownFile) {
        makeQtReadAgain(name);
        removeAbandonedQtLock(name);
    }
    m_qtHoldsChanges = true;
    writeThroughQt();
    // A reader holding the file open for a moment keeps Windows from replacing it: the write
    // waits that out (about a second at most) rather than fail, or be lost in a destructor.
    for (int retry = 0; retry < busyFileRetries && m_settings->status() == QSettings::AccessError
         && writeMayPassSoon(name);
         ++retry) {
        std::this_thread::sleep_for(busyFileRetryPause);
        renewIfFailed();
        writeThroughQt();
    }
    switch (m_settings->status()) {
    case QSettings::NoError:
        break;
    case QSettings::AccessError:
        refuse("write", name, writeErrorReason(name));
    case QSettings::FormatError:
        refuse("write", name,
               "the file was changed by another program and Qt cannot parse it any more");
    }
    m_qtHoldsChanges = false;
    m_pending.clear();
    m_deferredWriteError.clear();
}

void SettingsFile::writeThroughQt()
{
    try {
        beforeIniChange(*m_settings);
        m_pending.applyTo(*m_settings);
    } catch (...) {
        // The checks have passed and the lock is held: write what Qt has, rather than leave it
        // to a later write of Qt's own.
        m_settings->sync();
        throw;
    }
    m_settings->sync();
    afterIniSync(*m_settings);
}

void SettingsFile::refresh()
{
    const QString name = fileName();
    std::optional<FolderLock> lock;
    if (keptInOwnFile(m_settings->format())) {
        lock.emplace(name, FolderLock::Kind::Shared);
    }
    renewIfFailed();
    m_settings->sync();
    afterIniSync(*m_settings);
    switch (m_settings->status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        refuse("read", name, readErrorReason(name));
    case QSettings::FormatError:
        refuse("read", name,
               "the file was changed by another program and Qt cannot parse it any more");
    }
}

// A QSettings object keeps reporting its first error for good; a new one on the same file
// reports only what happens from now on.
void SettingsFile::renewIfFailed()
{
    if (m_settings->status() == QSettings::NoError) {
        return;
    }
    std::unique_ptr<QSettings> renewed = reopened(*m_settings);
    m_updateFilter.reset();
    m_settings = std::move(renewed);
    m_writeRequested = false;  // the request posted to the old object went with it
    interceptUpdates();
}

void SettingsFile::interceptUpdates()
{
    auto filter = std::make_unique<UpdateFilter>([this] { writeFromEventLoop(); });
    m_settings->installEventFilter(filter.get());
    m_updateFilter = std::move(filter);
}

void SettingsFile::requestDeferredWrite()
{
    if (m_writeRequested || QCoreApplication::instance() == nullptr) {
        return;
    }
    QCoreApplication::postEvent(m_settings.get(),
                                std::make_unique<QEvent>(QEvent::UpdateRequest).release());
    m_writeRequested = true;
}

void SettingsFile::writeFromEventLoop()
{
    try {
        const std::lock_guard lock(m_mutex);
        m_writeRequested = false;
        if (!hasChanges()) {
            return;  // Qt's own request after a write, or the changes were written meanwhile
        }
        try {
            write();
        } catch (const std::runtime_error& error) {
            m_deferredWriteError = error.what();
        }
    } catch (...) {  // NOLINT(bugprone-empty-catch): out of memory; the changes stay pending
    }
}

}  // namespace Zelkar::App::storage
