#pragma once

#include <SettingsWrapper/SettingsBinder.h>

#include <QMetaObject>
#include <QObject>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

namespace Zelkar::App {

// One widget bound to one setting. The widget holds a value in its own form (an int, a text, an
// item's data); `loaded` is that form of the stored value as last shown, so that an edit back
// to the stored value counts as none, and so that a rounded value (a double spin box's
// decimals) is not taken for an edit.
struct SettingsBinder::Binding {
    Binding(QWidget* boundWidget, Setting* boundSetting)
        : widget(boundWidget), setting(boundSetting)
    {
    }
    ~Binding()
    {
        for (const QMetaObject::Connection& connection : connections) {
            QObject::disconnect(connection);
        }
    }
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;
    Binding(Binding&&) = delete;
    Binding& operator=(Binding&&) = delete;

    // Whether the widget holds the user's choice rather than the stored value.
    bool edited() const { return resetPending || read() != loaded; }
    // Whether apply() has something to write.
    bool pending() const { return edited() || unusable; }

    QWidget* widget;
    Setting* setting;
    std::function<QVariant()> read;
    std::function<void(const QVariant&)> show;
    // Invalid once the stored value changed while the user was editing: what the widget would
    // show for it is not known then, and the edit stands until apply() or cancel().
    QVariant loaded;
    // restoreDefaults() showed the default: apply() resets the setting.
    bool resetPending = false;
    // The stored value cannot be used (the widget shows the default): apply() replaces it.
    bool unusable = false;
    // Disconnected with the binding, so that no signal reaches a binding that has ended.
    std::vector<QMetaObject::Connection> connections;
};

}  // namespace Zelkar::App
