#pragma once

#include <QQmlExtensionPlugin>

// The QML module Zelkar.Settings: makes the types of declared settings known to QML, so that a
// QML file can name them (`property Setting zoom: settings.setting("view/zoom")`, the enumeration
// `Setting.OtherProgram`) and use what their methods return. Every object comes from C++:
// none of the types can be created in QML.
class ZelkarSettingsPlugin final : public QQmlExtensionPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char* uri) override;
};
