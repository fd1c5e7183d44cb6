#pragma once

#include "Settings.h"

#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWatcher.h>

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace preferences {

// The preferences: OK and Apply write them and sync the file, Cancel leaves the file as it
// was, Restore defaults removes them from the file. A value that another program changes
// while the dialog is open shows up in it, unless the user has edited that field.
class PreferencesDialog : public QDialog {
    Q_OBJECT

public:
    PreferencesDialog(Settings& settings, std::shared_ptr<Zelkar::App::QSettingsStorage> storage,
                      Zelkar::App::SettingsWatcher& watcher, QWidget* parent = nullptr);

    // Writes every field and syncs; tells the user and returns false if the file cannot be
    // written.
    bool apply();
    void restoreDefaults();

private:
    // One preference: its key and what the dialog does with it.
    struct Field {
        QString key;
        std::function<std::optional<std::string>()> load;  // the reason if the value is unusable
        std::function<void()> save;
        std::function<void()> reset;
        std::function<bool()> edited;  // changed in the dialog since it was shown
    };

    template <typename T, typename Read, typename Show>
    void addField(Zelkar::App::SettingsWrapper<T>& setting, Read read, Show show);
    void loadAll();
    void loadChanged(const QStringList& keys);
    bool sync();
    void showNotes();

    std::shared_ptr<Zelkar::App::QSettingsStorage> m_storage;
    std::vector<Field> m_fields;
    QStringList m_readErrors;
    QString m_fileProblem;

    QCheckBox* m_autosave;
    QSpinBox* m_autosaveMinutes;
    QDoubleSpinBox* m_fontSize;
    QLineEdit* m_userName;
    QComboBox* m_theme;
    QLabel* m_notes;
    QDialogButtonBox* m_buttons;
};

}  // namespace preferences
