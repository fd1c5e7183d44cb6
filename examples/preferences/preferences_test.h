#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The preferences dialog driven as a user would, under Qt's offscreen platform: what the INI
// file holds after OK, Apply, Cancel and Restore defaults then Apply (read back by settingsctl,
// another process), and a change made with settingsctl while the dialog is open.
class PreferencesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void okWritesEveryField();
    void applyWritesAndKeepsTheDialogOpen();
    void cancelLeavesTheFileAsItWas();
    void restoreDefaultsThenApplyRemovesThePreferencesAlone();
    void applyIsEnabledWhileThereIsSomethingToWrite();
    void aChangeMadeWithSettingsctlShowsInTheOpenDialog();
    void aValueTypedWronglyShowsItsDefaultAndANote();
    void theWindowKeepsItsGeometryAndRecentFiles();

private:
    // What the file holds, as `settingsctl dump` prints it.
    QString dump() const;
    // settingsctl set KEY --type TYPE VALUE on the file.
    void set(const char* key, const char* type, const char* value) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};
