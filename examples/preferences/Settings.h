#pragma once

#include <SettingsWrapper/SettingsStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace preferences {
Q_NAMESPACE

// Registered with Qt, so the file shows its name: theme=Dark.
enum class Theme { System, Light, Dark };
Q_ENUM_NS(Theme)

// Every setting of the application, each with its key, type and default, over one storage.
struct Settings {
    explicit Settings(const std::shared_ptr<Zelkar::App::SettingsStorage>& storage);

    // The main window.
    Zelkar::App::SettingsWrapper<QByteArray> geometry;
    Zelkar::App::SettingsWrapper<QByteArray> windowState;
    Zelkar::App::SettingsWrapper<QStringList> recentFiles;

    // The preferences dialog.
    Zelkar::App::SettingsWrapper<bool> autosave;
    Zelkar::App::SettingsWrapper<int> autosaveMinutes;
    Zelkar::App::SettingsWrapper<double> fontSize;
    Zelkar::App::SettingsWrapper<QString> userName;
    Zelkar::App::SettingsWrapper<Theme> theme;
};

}  // namespace preferences
