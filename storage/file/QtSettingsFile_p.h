#pragma once

#include "file/SettingsFile_p.h"

#include <QSettings>

#include <memory>

namespace Zelkar::App::storage {

/// Settings in a format that is no text file, the Windows registry or a macOS property list,
/// kept by QSettings itself. A write hands QSettings the changes and has it write them at
/// once, so that its status tells the result.
class QtSettingsFile final : public SettingsFile {
public:
    /// `settings` must have read its store already.
    QtSettingsFile(std::unique_ptr<QSettings> settings, detail::Mutex& mutex);
    ~QtSettingsFile() override;

    QString fileName() const override { return m_settings->fileName(); }
    bool readsAsIni() const override { return false; }

private:
    QVariant storedValue(const QString& key) const override { return m_settings->value(key); }
    bool storedContains(const QString& key) const override { return m_settings->contains(key); }
    QStringList storedKeys() const override { return m_settings->allKeys(); }
    void write(const PendingChanges& changes) override;
    void refresh() override;
    void renewIfFailed();

    std::unique_ptr<QSettings> m_settings;
};

}  // namespace Zelkar::App::storage
