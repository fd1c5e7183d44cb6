// The Qt Quick example: a window of four declared settings, bound in QML.
//   quick [--settings FILE]   (default: the user's configuration folder)

#include "QuickSettings.h"
#include "QuickWindow.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QStandardPaths>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("quick"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption file(QStringLiteral("settings"),
                                  QStringLiteral("The settings file (INI)."),
                                  QStringLiteral("file"));
    parser.addOption(file);
    parser.process(app);
    try {
        const QString path = parser.isSet(file)
            ? parser.value(file)
            : QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                + QStringLiteral("/quick.ini");
        quick::QuickSettings settings(std::make_shared<Zelkar::App::QSettingsStorage>(path));
        QQmlApplicationEngine engine;
        if (quick::loadWindow(engine, settings) == nullptr) {
            return 1;
        }
        const int status = QGuiApplication::exec();
        settings.storage->sync();
        return status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quick: %s\n", error.what());
        return 1;
    }
}
