#include "file/SettingsFile_p.h"

#include "format/SettingsKeys_p.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Zelkar::App::storage {

namespace {

// Receives, in the thread that made the storage, the event that asks for the changes to be
// written; being a plain object of the storage's, it is destroyed with it, and the event with
// it when it has not come yet.
class DeferredWrite final : public QObject {
public:
    explicit DeferredWrite(std::function<void()> write) : m_write(std::move(write)) {}

    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest) {
            return QObject::event(event);
        }
        m_write();
        return true;
    }

private:
    std::function<void()> m_write;
};

}  // namespace

SettingsFile::SettingsFile(detail::Mutex& mutex)
    : m_mutex(mutex),
      m_deferredWrite(std::make_unique<DeferredWrite>([this] { writeFromEventLoop(); }))
{
}

SettingsFile::~SettingsFile() = default;

QVariant SettingsFile::value(const QString& key) const
{
    if (std::optional<QVariant> pending = m_pending.valueOf(key)) {
        return *pending;
    }
    return storedValue(key);
}

bool SettingsFile::contains(const QString& key) const
{
    if (std::optional<QVariant> pending = m_pending.valueOf(key)) {
        return pending->isValid();
    }
    return storedContains(key);
}

std::optional<std::string> SettingsFile::plainText(const QString& key) const
{
    if (m_pending.valueOf(key)) {
        return std::nullopt;
    }
    return storedPlainText(key);
}

QStringList SettingsFile::keys() const
{
    return m_pending.keysAfter(storedKeys());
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

void SettingsFile::sync()
{
    if (m_pending.empty()) {
        refresh();
        return;
    }
    write(m_pending);
    m_pending.clear();
    m_deferredWriteError.clear();
}

void SettingsFile::requestDeferredWrite()
{
    if (m_writeRequested || QCoreApplication::instance() == nullptr) {
        return;
    }
    QCoreApplication::postEvent(m_deferredWrite.get(),
                                std::make_unique<QEvent>(QEvent::UpdateRequest).release());
    m_writeRequested = true;
}

void SettingsFile::writeFromEventLoop()
{
    std::function<void(const std::string&)> report;
    std::string failure;
    try {
        const std::lock_guard lock(m_mutex);
        m_writeRequested = false;
        if (!hasChanges()) {
            return;  // written meanwhile
        }
        try {
            sync();
        } catch (const std::runtime_error& error) {
            m_deferredWriteError = error.what();
            failure = m_deferredWriteError;
            report = m_failureHandler;
        }
    } catch (...) {  // NOLINT(bugprone-empty-catch): out of memory; the changes stay pending
        return;
    }
    // Outside the lock: the handler may well read the storage.
    if (report) {
        report(failure);
    }
}

}  // namespace Zelkar::App::storage
