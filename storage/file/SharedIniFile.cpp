#include "file/SharedIniFile_p.h"

#include <QDir>

#include <map>
#include <mutex>
#include <utility>

namespace Zelkar::App::storage {

namespace {

QString registryKey(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
#if defined(Q_OS_WIN)
    return clean.toLower();  // Windows's file names ignore case
#else
    return clean;
#endif
}

}  // namespace

std::shared_ptr<SharedIniFile> SharedIniFile::of(const QString& path)
{
    static detail::Mutex registryMutex;
    static std::map<QString, std::weak_ptr<SharedIniFile>> registry;
    const std::lock_guard lock(registryMutex);
    for (auto entry = registry.begin(); entry != registry.end();) {
        entry = entry->second.expired() ? registry.erase(entry) : std::next(entry);
    }
    std::weak_ptr<SharedIniFile>& slot = registry[registryKey(path)];
    std::shared_ptr<SharedIniFile> file = slot.lock();
    if (!file) {
        file = std::make_shared<SharedIniFile>();
        slot = file;
    }
    return file;
}

std::shared_ptr<const IniDocument> SharedIniFile::document() const
{
    const std::lock_guard lock(m_mutex);
    if (!m_document) {
        m_document = std::make_shared<const IniDocument>(m_unread);
        m_unread.clear();
    }
    return m_document;
}

void SharedIniFile::setDocument(std::shared_ptr<const IniDocument> document)
{
    const std::lock_guard lock(m_mutex);
    m_document = std::move(document);
    m_unread.clear();
}

void SharedIniFile::setText(QByteArray text)
{
    const std::lock_guard lock(m_mutex);
    m_unread = std::move(text);
    m_document.reset();
}

}  // namespace Zelkar::App::storage
