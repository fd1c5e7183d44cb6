#include "CommandLine_p.h"

#include "HelpText_p.h"
#include "UsageError_p.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace settingsctl {

namespace {

constexpr int unlimited = std::numeric_limits<int>::max();

// What each command takes. `set` takes one value, except for `strings`: one per item.
struct CommandRule {
    Command command;
    std::string_view name;
    std::string_view usage;
    bool takesKey;
    int values;
    bool takesLocation;
    bool takesType;
    bool takesDefault;
};

constexpr std::array<CommandRule, 8> commandRules{{
    {Command::Get, "get", "get KEY --type TYPE [--default VALUE]...", true, 0, true, true, true},
    {Command::Set, "set", "set KEY --type TYPE (VALUE... | --stdin)", true, 1, true, true, false},
    {Command::Unset, "unset", "unset KEY", true, 0, true, false, false},
    {Command::Keys, "keys", "keys", false, 0, true, false, false},
    {Command::Dump, "dump", "dump", false, 0, true, false, false},
    {Command::Declared, "declared", "declared [--json]", false, 0, true, false, false},
    {Command::Encode, "encode", "encode --type TYPE VALUE", false, 1, false, true, false},
    {Command::Decode, "decode", "decode --type TYPE HEX", false, 1, false, true, false},
}};

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString text(std::string_view utf8Text)
{
    return QString::fromUtf8(utf8Text.data(), static_cast<int>(utf8Text.size()));
}

[[noreturn]] void throwUsage(const CommandRule& rule, const std::string& what)
{
    throw UsageError(what + "; usage: settingsctl " + std::string(rule.usage));
}

// QCommandLineParser reads "-5" as the short options '5'; point the user at "--".
bool looksNegative(const QStringList& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(), [](const QString& argument) {
        return argument.size() > 1 && argument.front() == QLatin1Char('-')
            && (argument.at(1).isDigit() || argument.at(1) == QLatin1Char('.')
                || argument.startsWith(QLatin1String("-inf"))
                || argument.startsWith(QLatin1String("-nan")));
    });
}

// Whether `arguments` may hold a setting's value: those of a command that takes one. A
// message about such a command line quotes none of its arguments, which may be a password
// given without "--" (QCommandLineParser takes "-S3cret" for the options S, 3, c, ...). The
// command is not known when the parse failed, so any argument naming such a command counts.
bool mayHoldValues(const QStringList& arguments)
{
    return std::any_of(arguments.begin() + (arguments.isEmpty() ? 0 : 1), arguments.end(),
                       [](const QString& argument) {
                           return argument == QLatin1String("set")
                               || argument == QLatin1String("encode")
                               || argument == QLatin1String("decode");
                       });
}

QString singleValue(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    const QStringList values = parser.values(option);
    if (values.size() > 1) {
        throw UsageError("--" + utf8(option.names().constLast()) + " given more than once");
    }
    return values.isEmpty() ? QString() : values.constFirst();
}

}  // namespace

CommandLine::CommandLine()
    : m_file({QStringLiteral("f"), QStringLiteral("file")},
             QStringLiteral("The INI file that holds the settings."), QStringLiteral("PATH")),
      m_organization({QStringLiteral("o"), QStringLiteral("organization")},
                     QStringLiteral("With --application: the application's standard settings "
                                    "(native format, user scope) instead of --file."),
                     QStringLiteral("ORG")),
      m_application({QStringLiteral("a"), QStringLiteral("application")},
                    QStringLiteral("The application's name, with --organization."),
                    QStringLiteral("APP")),
      m_type({QStringLiteral("t"), QStringLiteral("type")},
             QStringLiteral("The value type: bool, char, schar, uchar, short, ushort, int, "
                            "uint, long, ulong, longlong, ulonglong, float, double, string, "
                            "strings, bytes."),
             QStringLiteral("TYPE")),
      m_default({QStringLiteral("d"), QStringLiteral("default")},
                QStringLiteral("get: the value to print when KEY holds nothing; once per "
                               "item for strings."),
                QStringLiteral("VALUE")),
      m_json(QStringLiteral("json"),
             QStringLiteral("get --type strings: print a JSON array; declared: print JSON.")),
      m_stdin(QStringLiteral("stdin"),
              QStringLiteral("set: read the value from standard input instead of an argument "
                             "(see \"Standard input\" below).")),
      m_help({QStringLiteral("h"), QStringLiteral("help")},
             QStringLiteral("Show this help and exit.")),
      m_version({QStringLiteral("v"), QStringLiteral("version")},
                QStringLiteral("Show the version and exit."))
{
    m_parser.setApplicationDescription(text(helpDescription()));
    m_parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("get, set, unset, keys, dump, declared, encode, decode"),
        QStringLiteral("COMMAND [KEY] [VALUE...]"));
    for (const QCommandLineOption* option : {&m_file, &m_organization, &m_application, &m_type,
                                             &m_default, &m_json, &m_stdin, &m_help, &m_version}) {
        m_parser.addOption(*option);
    }
}

Invocation CommandLine::parse(const QStringList& arguments)
{
    // parse(), not process(): process() would print Qt's message and exit 1 by itself.
    if (!m_parser.parse(arguments)) {
        if (!m_parser.unknownOptionNames().isEmpty() && mayHoldValues(arguments)) {
            throw UsageError("an unknown option, or a VALUE that starts with '-' (values that "
                             "start with '-' go after \"--\": settingsctl set KEY --type int "
                             "-- -5)");
        }
        std::string message = utf8(m_parser.errorText());
        if (looksNegative(arguments)) {
            message += " (negative numbers go after \"--\": settingsctl set KEY --type int -- -5)";
        }
        throw UsageError(message);
    }

    Invocation invocation;
    if (m_parser.isSet(m_help)) {
        invocation.action = Invocation::Action::Help;
        return invocation;
    }
    if (m_parser.isSet(m_version)) {
        invocation.action = Invocation::Action::Version;
        return invocation;
    }

    QStringList positional = m_parser.positionalArguments();
    if (positional.isEmpty()) {
        throw UsageError(
            "no command given (get, set, unset, keys, dump, declared, encode, decode)");
    }
    const std::string name = utf8(positional.takeFirst());
    const auto* const rule = std::find_if(commandRules.begin(), commandRules.end(),
                                          [&name](const CommandRule& r) { return r.name == name; });
    if (rule == commandRules.end()) {
        throw UsageError("unknown command '" + name
                         + "' (commands: get, set, unset, keys, dump, declared, encode, decode)");
    }
    invocation.command = rule->command;

    if (rule->takesKey) {
        if (positional.isEmpty()) {
            throwUsage(*rule, "missing KEY");
        }
        invocation.key = utf8(positional.takeFirst());
        if (invocation.key.empty()) {
            throwUsage(*rule, "empty KEY");
        }
    }

    const std::string typeText = utf8(singleValue(m_parser, m_type));
    if (rule->takesType) {
        if (!m_parser.isSet(m_type)) {
            throwUsage(*rule, "missing --type");
        }
        const std::optional<ValueType> type = typeNamed(typeText);
        if (!type) {
            throw UsageError("unknown type '" + typeText
                             + "' (types: " + std::string(allTypeNames()) + ")");
        }
        const bool codec = rule->command == Command::Encode || rule->command == Command::Decode;
        if (codec && !hasCodec(*type)) {
            throw UsageError(name + " does not take type '" + typeText
                             + "' (types: " + std::string(codecTypeNames()) + ")");
        }
        invocation.type = *type;
    } else if (m_parser.isSet(m_type)) {
        throwUsage(*rule, "--type does not apply to " + name);
    }

    const QString file = singleValue(m_parser, m_file);
    const QString organization = singleValue(m_parser, m_organization);
    const QString application = singleValue(m_parser, m_application);
    const bool native = m_parser.isSet(m_organization) || m_parser.isSet(m_application);
    if (rule->takesLocation) {
        if (m_parser.isSet(m_file) && native) {
            throwUsage(*rule, "give either --file or --organization and --application");
        }
        if (m_parser.isSet(m_file) ? file.isEmpty()
                                   : (organization.isEmpty() || application.isEmpty())) {
            throwUsage(*rule,
                       "no settings: give --file PATH, or --organization ORG and "
                       "--application APP");
        }
        invocation.location = Location{file, organization, application};
    } else if (m_parser.isSet(m_file) || native) {
        throwUsage(*rule, "--file, --organization and --application do not apply to " + name);
    }

    if (m_parser.isSet(m_default)) {
        if (!rule->takesDefault) {
            throwUsage(*rule, "--default does not apply to " + name);
        }
        const QStringList defaults = m_parser.values(m_default);
        if (invocation.type != ValueType::Strings && defaults.size() > 1) {
            throwUsage(*rule, "--default given more than once (only strings take one per item)");
        }
        invocation.defaults = defaults;
    }

    if (m_parser.isSet(m_json)) {
        const bool list = rule->command == Command::Get && invocation.type == ValueType::Strings;
        if (!list && rule->command != Command::Declared) {
            throwUsage(*rule, "--json applies to get --type strings and declared only");
        }
        invocation.json = true;
    }

    int least = rule->values;
    int most = rule->values;
    if (m_parser.isSet(m_stdin)) {
        if (rule->command != Command::Set) {
            throwUsage(*rule, "--stdin applies to set only");
        }
        if (!positional.isEmpty()) {
            throwUsage(*rule, "give the value either as an argument or with --stdin, not both");
        }
        invocation.valueFromStdin = true;
        least = 0;
        most = 0;
    } else if (rule->command == Command::Set && invocation.type == ValueType::Strings) {
        least = 0;
        most = unlimited;
    }
    if (positional.size() < least) {
        throwUsage(*rule, rule->command == Command::Decode ? "missing HEX" : "missing VALUE");
    }
    if (positional.size() > most) {
        if (rule->values > 0) {
            // The surplus may be the rest of a value that was meant to be quoted.
            throwUsage(*rule,
                       std::to_string(positional.size()) + " values given, " + name + " --type "
                           + typeText + " takes " + std::to_string(most));
        }
        throwUsage(*rule, "unexpected argument '" + utf8(positional.at(most)) + "'");
    }
    invocation.values = positional;
    return invocation;
}

QString CommandLine::helpText() const
{
    // Qt's usage line names the program by the path it was started with; name it plainly.
    QString help = m_parser.helpText();
    help.replace(0, help.indexOf(QLatin1Char('\n')), text(helpUsage()));
    return help + text(helpDetails());
}

}  // namespace settingsctl
