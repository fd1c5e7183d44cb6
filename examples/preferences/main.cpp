// A small text editor's window and preferences, with every setting declared in a SettingsGroup
// and kept in the user's settings file (on Linux ~/.config/SettingsWrapper/Preferences.conf), or
// in the INI file named by --settings FILE.

#include "MainWindow.h"
#include "Settings.h"

#include <SettingsWrapper/QSettingsStorage.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include <memory>
#include <stdexcept>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("SettingsWrapper"));
    QApplication::setApplicationName(QStringLiteral("Preferences"));

    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({QStringLiteral("settings"), QStringLiteral("Keep the settings in FILE."),
                       QStringLiteral("FILE")});
    options.process(app);

    // A file that Qt cannot read, or would write back mangled, is refused: the program says so
    // and leaves it as it is.
    std::shared_ptr<Zelkar::App::QSettingsStorage> storage;
    try {
        storage = options.isSet(QStringLiteral("settings"))
            ? std::make_shared<Zelkar::App::QSettingsStorage>(
                options.value(QStringLiteral("settings")))
            : std::make_shared<Zelkar::App::QSettingsStorage>(QApplication::organizationName(),
                                                              QApplication::applicationName());
    } catch (const std::runtime_error& error) {
        QMessageBox::critical(nullptr, QApplication::applicationName(),
                              QString::fromStdString(error.what()));
        return 1;
    }
    preferences::Settings settings(storage);
    preferences::MainWindow window(settings);
    window.show();
    return QApplication::exec();
}
