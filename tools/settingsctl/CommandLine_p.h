#pragma once

#include "ValueType_p.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace settingsctl {

enum class Command { Get, Set, Unset, Keys, Dump, Declared, Encode, Decode };

/// Where the settings live: an INI file, or the application's standard location in the
/// platform's native format (QSettings' own lookup by organization and application).
struct Location {
    QString file;
    QString organization;
    QString application;
};

/// What one run of the tool is asked to do, checked against the command's rules.
struct Invocation {
    enum class Action { Run, Help, Version };

    Action action = Action::Run;
    Command command = Command::Get;
    Location location;
    std::string key;  // UTF-8; get, set and unset only
    ValueType type = ValueType::String;
    QStringList values;                   // set: the items; encode: the value; decode: the hex
    std::optional<QStringList> defaults;  // get: the --default values, when given
    bool json = false;                    // get --type strings, declared
    bool valueFromStdin = false;          // set: the value is standard input, not an argument
};

/// The tool's command line, parsed with QCommandLineParser.
class CommandLine {
public:
    CommandLine();

    /// Parses `arguments` (the program name first). Throws UsageError for an unknown
    /// command, option or type, a missing or surplus argument, or an option that does not
    /// apply to the command. Values are not parsed here, only counted, and no message quotes
    /// an argument that may be a value.
    Invocation parse(const QStringList& arguments);

    /// The text that `--help` prints.
    [[nodiscard]] QString helpText() const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_file;
    QCommandLineOption m_organization;
    QCommandLineOption m_application;
    QCommandLineOption m_type;
    QCommandLineOption m_default;
    QCommandLineOption m_json;
    QCommandLineOption m_stdin;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
};

}  // namespace settingsctl
