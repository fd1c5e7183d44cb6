#pragma once

#include "Settings.h"

#include <QMainWindow>

class QMenu;
class QPlainTextEdit;

namespace preferences {

// A text editor's window: it comes back with the geometry and toolbars it had, keeps the files
// last opened, and follows the font size and name set in the preferences, also when another
// program changes them.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(Settings& settings);

    void openFile(const QString& fileName);
    void showPreferences();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void applyPreferences();
    void fillRecentMenu();

    Settings& m_settings;
    QPlainTextEdit* m_editor;
    QMenu* m_recent;
};

}  // namespace preferences
