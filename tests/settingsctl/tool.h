#pragma once

// Runs settingsctl in a process of its own, the way a user would, and gives each test a
// temporary folder for its settings files.

#include "support/emulator.h"
#include "tool_location.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tool {

using Arguments = std::vector<std::string>;

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline bool operator==(const Result& a, const Result& b)
{
    return a.exitCode == b.exitCode && a.out == b.out && a.err == b.err;
}

inline void PrintTo(const Result& result, std::ostream* os)
{
    *os << "exit " << result.exitCode << ", stdout '" << result.out << "', stderr '" << result.err
        << "'";
}

inline std::ostream& operator<<(std::ostream& os, const Result& result)
{
    PrintTo(result, &os);
    return os;
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

inline QString qt(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
}

inline std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

/// How to start the tool beyond its arguments.
struct Launch {
    Arguments wrapper;  // a command that runs the tool, such as setpriv
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString standardOutputFile;  // instead of capturing standard output
    QString standardInputFile;   // instead of `input`, such as QProcess::nullDevice()
    QByteArray input;            // written to standard input, which is then closed
    int waitMs = 60000;          // how long to wait for it to end before calling it hung
};

/// The command that runs `program` with `arguments`: through `wrapper`, then the cross build's
/// emulator, if any.
inline QStringList commandLine(const char* program, const Arguments& arguments,
                               const Arguments& wrapper = {})
{
    QStringList command;
    for (const std::string& item : wrapper) {
        command << qt(item);
    }
    for (const char* const* item = testing_support::emulator; *item != nullptr; ++item) {
        command << QString::fromUtf8(*item);
    }
    command << QString::fromUtf8(program);
    for (const std::string& argument : arguments) {
        command << qt(argument);
    }
    return command;
}

/// Runs settingsctl with `arguments` (through the cross build's emulator, if any) and waits
/// for it to end.
inline Result run(const Arguments& arguments, const Launch& launch = {})
{
    QStringList command = commandLine(tool_location::program, arguments, launch.wrapper);

    QProcess process;
    process.setProgram(command.takeFirst());
    process.setArguments(command);
    process.setProcessEnvironment(launch.environment);
    if (!launch.standardOutputFile.isEmpty()) {
        process.setStandardOutputFile(launch.standardOutputFile);
    }
    if (!launch.standardInputFile.isEmpty()) {
        process.setStandardInputFile(launch.standardInputFile);
    }
    process.start();
    Result result;
    const bool started = process.waitForStarted();
    if (started && launch.standardInputFile.isEmpty()) {
        // Closed after the input, so that a tool reading standard input sees its end, never
        // waits for more.
        process.write(launch.input);
        process.closeWriteChannel();
    }
    if (!started || !process.waitForFinished(launch.waitMs)) {
        result.err = "did not run: " + utf8(process.errorString());
        process.kill();
        process.waitForFinished();
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

/// A temporary folder and a settings file in it that does not exist yet.
class ToolTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return utf8(m_folder.filePath(qt(name))); }
    const std::string& file() const { return m_file; }

    /// settingsctl set on `file()`; values come after "--", so negative numbers need nothing.
    Result set(const std::string& key, const std::string& type, const Arguments& values) const
    {
        Arguments arguments{"set", "--file", m_file, key, "--type", type, "--"};
        arguments.insert(arguments.end(), values.begin(), values.end());
        return run(arguments);
    }

    /// settingsctl get on `file()`, with further options such as --default.
    Result get(const std::string& key, const std::string& type, const Arguments& more = {}) const
    {
        Arguments arguments{"get", "--file", m_file, key, "--type", type};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return run(arguments);
    }

    static QByteArray contents(const std::string& name)
    {
        QFile file(qt(name));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return file.readAll();
    }

    /// The file's lines, each ended by '\n' whatever line end the platform's Qt writes
    /// ("\r\n" on Windows).
    static QByteArray lines(const std::string& name)
    {
        QFile file(qt(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            return {};
        }
        return file.readAll();
    }

    static void write(const std::string& name, const QByteArray& bytes)
    {
        QFile file(qt(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static bool exists(const std::string& name) { return QFile::exists(qt(name)); }

private:
    QTemporaryDir m_folder;
    std::string m_file = path("settings.ini");
};

}  // namespace tool
