#include "file/QtSettingsFile_p.h"

#include "file/FileAccess_p.h"

#include <stdexcept>
#include <utility>

namespace Zelkar::App::storage {

namespace {

[[noreturn]] void refuse(const char* what, const QString& fileName)
{
    throw std::runtime_error(std::string("QSettingsStorage: cannot ") + what + " "
                             + quotedName(fileName) + ": Qt reports an access error");
}

}  // namespace

QtSettingsFile::QtSettingsFile(std::unique_ptr<QSettings> settings, detail::Mutex& mutex)
    : SettingsFile(mutex), m_settings(std::move(settings))
{
}

// Qt would write what it holds when its object goes; it holds nothing unwritten.
QtSettingsFile::~QtSettingsFile() = default;

void QtSettingsFile::write(const PendingChanges& changes)
{
    renewIfFailed();
    try {
        changes.applyTo(*m_settings);
    } catch (...) {
        m_settings->sync();  // what Qt took, rather than leave it to a write of Qt's own
        throw;
    }
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        refuse("write", fileName());
    }
}

void QtSettingsFile::refresh()
{
    renewIfFailed();
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        refuse("read", fileName());
    }
}

// A QSettings object keeps reporting its first error for good; a new one on the same store
// reports only what happens from now on.
void QtSettingsFile::renewIfFailed()
{
    if (m_settings->status() == QSettings::NoError) {
        return;
    }
    if (!m_settings->organizationName().isEmpty()) {
        m_settings = std::make_unique<QSettings>(m_settings->format(), m_settings->scope(),
                                                 m_settings->organizationName(),
                                                 m_settings->applicationName());
    } else {
        m_settings = std::make_unique<QSettings>(m_settings->fileName(), m_settings->format());
    }
}

}  // namespace Zelkar::App::storage
