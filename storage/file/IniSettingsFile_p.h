#pragma once

#include "file/SettingsFile_p.h"
#include "file/SharedIniFile_p.h"

#include <memory>
#include <vector>

namespace Zelkar::App::storage {

/// Settings in an INI file, read and written by the library's own reader and writer
/// (format/): a write edits the file's text instead of regenerating it.
///
/// A write is one transaction: it takes Qt's lock file beside the settings file
/// (`<file>.lock`, through QLockFile, so that QSettings writers in other programs and other
/// storages wait for each other), reads the file again under it, applies the pending changes
/// to that text, replaces the file atomically (QSaveFile) and lets the lock go. No change that
/// another writer made meanwhile is lost, and the file is either the old one or the new one.
class IniSettingsFile final : public SettingsFile {
public:
    /// Reads `fileName` and, for reading only, the files of `fallbacks` in order (those that
    /// cannot be read count as empty). Throws std::runtime_error naming the file and the
    /// reason when it exists but cannot be read, or is malformed.
    IniSettingsFile(const QString& fileName, const std::vector<QString>& fallbacks,
                    detail::Mutex& mutex);

    QString fileName() const override { return m_fileName; }
    bool readsAsIni() const override { return true; }

private:
    QVariant storedValue(const QString& key) const override;
    bool storedContains(const QString& key) const override;
    QStringList storedKeys() const override;
    std::optional<std::string> storedPlainText(const QString& key) const override;
    void write(const PendingChanges& changes) override;
    void refresh() override;

    QString m_fileName;  // absolute
    std::shared_ptr<SharedIniFile> m_file;
    std::vector<std::shared_ptr<SharedIniFile>> m_fallbacks;
    std::vector<QString> m_fallbackNames;
};

}  // namespace Zelkar::App::storage
