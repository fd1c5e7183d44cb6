#pragma once

#include "format/IniDocument_p.h"

#include <SettingsWrapper/detail/StorageLock.h>

#include <QString>

#include <memory>
#include <mutex>

namespace Zelkar::App::storage {

/// What one INI file holds as this process last read or wrote it, shared by every
/// QSettingsStorage on that file, so that all of them see the same state after any of them
/// reads or writes it. Safe for concurrent use.
class SharedIniFile {
public:
    /// The state of the file at `path` (absolute), made empty the first time.
    static std::shared_ptr<SharedIniFile> of(const QString& path);

    /// What the file holds, read from its text on the first call after setText().
    std::shared_ptr<const IniDocument> document() const;
    void setDocument(std::shared_ptr<const IniDocument> document);
    /// The file's text as this process has just written it; read once it is needed.
    void setText(QByteArray text);

private:
    mutable detail::Mutex m_mutex;
    mutable std::shared_ptr<const IniDocument> m_document = std::make_shared<const IniDocument>();
    mutable QByteArray m_unread;  // the text when m_document is empty
};

}  // namespace Zelkar::App::storage
