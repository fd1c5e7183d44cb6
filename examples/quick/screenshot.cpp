// Renders the window, with a few values set, into a PNG: the picture in the project's
// documentation. Run under Qt's offscreen platform (the project's scripts/screenshot-quick does):
//   QT_QPA_PLATFORM=offscreen quick_screenshot OUTPUT.png

#include "QuickSettings.h"
#include "QuickWindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSharedPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    // Drawn without a GPU, so that the picture is the same on every machine.
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quick_screenshot OUTPUT.png\n");
        return 2;
    }
    try {
        const QTemporaryDir folder;
        quick::QuickSettings settings(std::make_shared<Zelkar::App::QSettingsStorage>(
            folder.filePath(QStringLiteral("quick.ini"))));
        settings.zoom->set(150);
        settings.theme->set(QStringLiteral("Dark"));
        settings.userName->set(QString::fromUtf8("Zo\xc3\xab"));

        QQmlApplicationEngine engine;
        QQuickWindow* const window = quick::loadWindow(engine, settings);
        if (window == nullptr) {
            return 1;
        }
        // Shown and laid out first.
        QElapsedTimer waited;
        waited.start();
        while ((!window->isExposed() || window->contentItem()->width() <= 0)
               && waited.elapsed() < 10000) {
            QGuiApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        // The item draws itself into an image once the window renders its next frame.
        const QSharedPointer<QQuickItemGrabResult> grab = window->contentItem()->grabToImage();
        if (grab == nullptr) {
            std::fprintf(stderr, "cannot render the window\n");
            return 1;
        }
        QEventLoop drawn;
        QObject::connect(grab.data(), &QQuickItemGrabResult::ready, &drawn, &QEventLoop::quit);
        QTimer::singleShot(10000, &drawn, &QEventLoop::quit);
        drawn.exec();
        if (!grab->image().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            return 1;
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
