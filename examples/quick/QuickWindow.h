#pragma once

#include <QQmlApplicationEngine>

class QQuickWindow;

namespace quick {

struct QuickSettings;

// Loads the window (main.qml) into `engine`, with `settings.qml` as the QML object `settings`
// and its group as `settingsGroup`. Returns the window, or nullptr when the QML did not load
// (the engine has printed why). The settings must outlive the engine's objects.
QQuickWindow* loadWindow(QQmlApplicationEngine& engine, QuickSettings& settings);

}  // namespace quick
