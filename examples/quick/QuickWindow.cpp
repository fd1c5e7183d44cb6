#include "QuickWindow.h"

#include "QuickSettings.h"

#include <QQmlContext>
#include <QQuickWindow>
#include <QUrl>

namespace quick {

QQuickWindow* loadWindow(QQmlApplicationEngine& engine, QuickSettings& settings)
{
    engine.rootContext()->setContextProperty(QStringLiteral("settings"), &settings.qml);
    engine.rootContext()->setContextProperty(QStringLiteral("settingsGroup"), &settings.group);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    const QList<QObject*> roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

}  // namespace quick
