// The QML module Zelkar.Settings: makes the types of declared settings known to QML, so that a
// QML file can name them (`property Setting zoom: settings.setting("view/zoom")`, the enumeration
// `Setting.OtherProgram`) and use what their methods return. Every object comes from C++:
// none of the types can be created in QML.

#include <SettingsWrapper/QmlSettings.h>
#include <SettingsWrapper/Setting.h>
#include <SettingsWrapper/SettingsGroup.h>

#include <QQmlExtensionPlugin>
#include <QString>
#include <QtQml>

namespace {

class ZelkarSettingsPlugin final : public QQmlExtensionPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char* uri) override
    {
        const QString madeInCpp = QStringLiteral("made by SettingsGroup and QmlSettings in C++");
        qmlRegisterUncreatableType<Zelkar::App::Setting>(uri, 1, 0, "Setting", madeInCpp);
        qmlRegisterUncreatableType<Zelkar::App::SettingsGroup>(uri, 1, 0, "SettingsGroup",
                                                               madeInCpp);
        qmlRegisterUncreatableType<Zelkar::App::QmlSettings>(uri, 1, 0, "QmlSettings", madeInCpp);
    }
};

}  // namespace

#include "ZelkarSettingsPlugin.moc"
