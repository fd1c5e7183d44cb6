// A SettingsWatcher in a process of its own, for the watcher tests that need one without
// root's capabilities (root reads a file whatever its mode).
//
// Usage: watch_probe FILE
// Watches FILE's settings and prints "ready" once it does, then one line per signal:
//   changed ADDED CHANGED REMOVED   each a comma-separated list of keys, "-" when empty
//   problem TEXT                    TEXT empty when the problem is cleared
// It ends when its standard input ends.

#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWatcher.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int usageError = 64;
constexpr int failed = 70;

std::string listed(const QStringList& keys)
{
    return keys.isEmpty() ? std::string("-") : keys.join(QLatin1Char(',')).toStdString();
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        say("usage: watch_probe FILE");
        return usageError;
    }
    try {
        const auto storage
            = std::make_shared<Zelkar::App::QSettingsStorage>(QString::fromLocal8Bit(argv[1]));
        Zelkar::App::SettingsWatcher watcher(storage);
        watcher.setDelay(50);
        QObject::connect(
            &watcher, &Zelkar::App::SettingsWatcher::settingsChanged,
            [](const QStringList& added, const QStringList& changed, const QStringList& removed) {
                say("changed " + listed(added) + " " + listed(changed) + " " + listed(removed));
            });
        QObject::connect(&watcher, &Zelkar::App::SettingsWatcher::problemChanged,
                         [](const QString& problem) { say("problem " + problem.toStdString()); });

        // Standard input is read on a thread of its own, which ends the event loop at its end.
        std::thread input([&app] {
            std::string line;
            while (std::getline(std::cin, line)) {
            }
            QMetaObject::invokeMethod(
                &app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
        });
        say("ready");
        const int status = QCoreApplication::exec();
        input.join();
        return status;
    } catch (const std::exception& error) {
        say(std::string("error ") + error.what());
        return failed;
    }
}
