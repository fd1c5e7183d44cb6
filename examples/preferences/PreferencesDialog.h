#pragma once

#include "Settings.h"

#include <SettingsWrapper/SettingsBinder.h>

#include <QDialog>

class QLabel;

namespace preferences {

// The preferences: OK and Apply write the edits and sync the file, Cancel leaves the file as it
// was, Restore defaults shows the defaults, which OK and Apply write. A value that another
// program changes while the dialog is open shows up in it, unless the user has edited that
// field (the binder's rules).
class PreferencesDialog : public QDialog {
    Q_OBJECT

public:
    explicit PreferencesDialog(Settings& settings, QWidget* parent = nullptr);

    // Writes the edits and syncs; shows what was refused, tells the user if the file cannot be
    // written, and returns false in either case.
    bool apply();

private:
    void showNotes(const QStringList& refused);

    Settings& m_settings;
    Zelkar::App::SettingsBinder* m_binder;
    QLabel* m_notes;
};

}  // namespace preferences
