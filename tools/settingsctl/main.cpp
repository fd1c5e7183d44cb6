// settingsctl: reads, writes and inspects stored settings from the command line.

#include "CommandLine_p.h"
#include "Commands_p.h"
#include "Declarations_p.h"
#include "DisplayText_p.h"
#include "Terminal_p.h"
#include "UsageError_p.h"
#include "Version_p.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#include <exception>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

namespace {

constexpr int failedOperation = 1;
constexpr int usageError = 2;
constexpr int noDescription = 3;

int run(const QStringList& arguments)
{
    settingsctl::CommandLine commandLine;
    try {
        const settingsctl::Invocation invocation = commandLine.parse(arguments);
        switch (invocation.action) {
        case settingsctl::Invocation::Action::Help:
            std::cout << commandLine.helpText().toUtf8().toStdString();
            break;
        case settingsctl::Invocation::Action::Version:
            std::cout << "settingsctl " << settingsctl::version << '\n';
            break;
        case settingsctl::Invocation::Action::Run:
            settingsctl::runCommand(invocation, {std::cout, settingsctl::isTerminal(stdout)});
            break;
        }
    } catch (const settingsctl::UsageError& error) {
        // Messages name keys and files, which may hold controls that a terminal acts on.
        std::cerr << "settingsctl: " << settingsctl::escapeForDisplay(error.what())
                  << "\nTry 'settingsctl --help'.\n";
        return usageError;
    } catch (const settingsctl::NoDescription& error) {
        std::cerr << "settingsctl: " << settingsctl::escapeForDisplay(error.what()) << '\n';
        return noDescription;
    } catch (const std::exception& error) {
        std::cerr << "settingsctl: " << settingsctl::escapeForDisplay(error.what()) << '\n';
        return failedOperation;
    }
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "settingsctl: cannot write to standard output\n";
        return failedOperation;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
#ifdef _WIN32
    // The output is UTF-8 text with '\n' line ends on every platform, byte for byte: in the
    // C runtime's text mode Windows would write each '\n' as "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // set --stdin takes bytes as they are: in text mode Ctrl-Z would end them and "\r\n"
    // become "\n".
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    // Arguments, output and file names are UTF-8 whatever the locale says: under the C locale
    // Qt 5 would take them as Latin-1 and mangle every non-ASCII key, value and path. Qt 6 takes
    // the local 8-bit encoding to be UTF-8 on Unix under any locale, as this sets for Qt 5.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
#endif
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromUtf8(argv[i]));
    }
    // QCommandLineParser's help text reads the program name from the application object.
    const QCoreApplication application(argc, argv);
#ifdef _WIN32
    // Windows hands a program its command line as UTF-16, which Qt reads; argv holds it in the
    // ANSI code page, which loses every character outside that code page.
    arguments = QCoreApplication::arguments();
#endif
    QCoreApplication::setApplicationName(QStringLiteral("settingsctl"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(settingsctl::version));
    return run(arguments);
}
