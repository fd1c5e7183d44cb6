#include "ZelkarSettingsPlugin_p.h"

#include <SettingsWrapper/QmlSettings.h>
#include <SettingsWrapper/Setting.h>
#include <SettingsWrapper/SettingsGroup.h>

#include <QString>
#include <QtQml>

void ZelkarSettingsPlugin::registerTypes(const char* uri)
{
    const QString madeInCpp = QStringLiteral("made by SettingsGroup and QmlSettings in C++");
    qmlRegisterUncreatableType<Zelkar::App::Setting>(uri, 1, 0, "Setting", madeInCpp);
    qmlRegisterUncreatableType<Zelkar::App::SettingsGroup>(uri, 1, 0, "SettingsGroup", madeInCpp);
    qmlRegisterUncreatableType<Zelkar::App::QmlSettings>(uri, 1, 0, "QmlSettings", madeInCpp);
}
