// Renders the preferences dialog, with a few values set, into a PNG: the picture in the
// project's README. Run under Qt's offscreen platform (the project's scripts/screenshot does):
//   QT_QPA_PLATFORM=offscreen preferences_screenshot OUTPUT.png

#include "PreferencesDialog.h"
#include "Settings.h"

#include <SettingsWrapper/QSettingsStorage.h>

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: preferences_screenshot OUTPUT.png\n");
        return 2;
    }
    try {
        const QTemporaryDir folder;
        const auto storage = std::make_shared<Zelkar::App::QSettingsStorage>(
            folder.filePath(QStringLiteral("preferences.ini")));
        preferences::Settings settings(storage);
        settings.autosaveMinutes->set(10);
        settings.fontSize->set(12.5);
        settings.userName->set(QString::fromUtf8("Zo\xc3\xab"));
        settings.theme->set(QStringLiteral("Dark"));

        preferences::PreferencesDialog dialog(settings);
        dialog.show();
        QApplication::processEvents();
        if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            return 1;
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
