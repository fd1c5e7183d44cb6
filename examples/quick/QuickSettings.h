#pragma once

#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/QmlSettings.h>
#include <SettingsWrapper/Setting.h>
#include <SettingsWrapper/SettingsGroup.h>

#include <QObject>

#include <memory>

namespace quick {
Q_NAMESPACE

// Registered with Qt, so the file shows its name (theme=Dark) and QML offers its names.
enum class Theme { System, Light, Dark };
Q_ENUM_NS(Theme)

// Every setting of the window, each declared once with its key, type, default, description and
// range, over one settings file, and all of them as the properties of one QML object (`qml`):
// view/zoom is qml.viewZoom, view/theme qml.viewTheme, user/name qml.userName,
// editor/autosave qml.editorAutosave. The group watches the file, so QML sees the changes
// that other programs make.
struct QuickSettings {
    explicit QuickSettings(std::shared_ptr<Zelkar::App::QSettingsStorage> file);

    std::shared_ptr<Zelkar::App::QSettingsStorage> storage;
    Zelkar::App::SettingsGroup group;
    Zelkar::App::Setting* zoom;
    Zelkar::App::Setting* theme;
    Zelkar::App::Setting* userName;
    Zelkar::App::Setting* autosave;
    Zelkar::App::QmlSettings qml;
};

}  // namespace quick
