#pragma once

#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/Setting.h>
#include <SettingsWrapper/SettingsGroup.h>

#include <QObject>

#include <memory>

class QWidget;

namespace preferences {
Q_NAMESPACE

// Registered with Qt, so the file shows its name (theme=Dark) and a combo box its names.
enum class Theme { System, Light, Dark };
Q_ENUM_NS(Theme)

// Every setting of the application, each declared once with its key, type, default, description
// and range, over one settings file. Its group watches the file, so each setting signals the
// changes that other programs make.
struct Settings {
    explicit Settings(std::shared_ptr<Zelkar::App::QSettingsStorage> file);

    // Writes the changes to the file; tells the user and returns false if it cannot.
    bool save(QWidget* parent) const;

    std::shared_ptr<Zelkar::App::QSettingsStorage> storage;
    Zelkar::App::SettingsGroup group;

    // The main window.
    Zelkar::App::Setting* geometry;
    Zelkar::App::Setting* windowState;
    Zelkar::App::Setting* recentFiles;

    // The preferences dialog.
    Zelkar::App::Setting* autosave;
    Zelkar::App::Setting* autosaveMinutes;
    Zelkar::App::Setting* fontSize;
    Zelkar::App::Setting* userName;
    Zelkar::App::Setting* theme;
};

}  // namespace preferences
