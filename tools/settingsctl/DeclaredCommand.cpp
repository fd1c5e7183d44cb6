#include "Commands_p.h"
#include "Declarations_p.h"
#include "DeclaredCheck_p.h"
#include "DisplayText_p.h"
#include "FormatValue_p.h"
#include "Storage_p.h"

#include <SettingsWrapper/SettingsWrapper.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include <stdexcept>
#include <string>
#include <type_traits>

// declared: each setting that the program described beside the file, with what is stored now,
// read through the wrapper of its declared type as the program would read it.

namespace settingsctl {

namespace {

using Zelkar::App::QSettingsStorage;
using Zelkar::App::SettingsWrapper;

std::string shown(const std::string& text, const Output& out)
{
    return out.terminal ? escapeForDisplay(text) : text;
}

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

std::string compactJson(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

// A value of the description (a default, a limit) in the tool's text form.
std::string describedText(const QJsonValue& value)
{
    if (value.isString() && value.toString().isEmpty()) {
        return "(empty)";
    }
    if (value.isArray()) {
        return compactJson(value.toArray());
    }
    if (value.isBool()) {
        return value.toBool() ? "true" : "false";
    }
    return utf8(value.toVariant().toString());
}

// What is stored under a declared key now, as the program reads it.
struct Stored {
    bool present = false;
    bool readable = false;  // it reads as the declared type
    std::string text;       // the tool's text form of the value
    QJsonValue json;        // as in the description
    std::string problem;    // why the program reads its default instead; empty when it does not
};

Stored readStored(const QSettingsStorage& storage, const std::shared_ptr<QSettingsStorage>& share,
                  const DeclaredSetting& setting)
{
    Stored stored;
    if (!storage.contains(setting.key)) {
        return stored;
    }
    stored.present = true;
    visitType(readingTypeOf(setting), [&](auto tag) {
        using T = typename decltype(tag)::type;
        T value{};
        try {
            value = SettingsWrapper<T>(share, setting.key).get();
        } catch (const std::invalid_argument&) {
            stored.problem = "does not read as " + utf8(setting.type);
            return;
        } catch (const std::out_of_range&) {
            // Both messages of the library would quote the stored value.
            stored.problem = "does not read as " + utf8(setting.type);
            return;
        }
        const CheckedValue checked = checkedValueOf(value);
        stored.readable = true;
        stored.json = checked.json;
        if constexpr (std::is_same_v<T, QStringList>) {
            stored.text = compactJson(checked.json.toArray());
        } else {
            stored.text = formatValue(value);
        }
        if (stored.text.empty()) {
            stored.text = "(empty)";
        }
        stored.problem = declarationRefuses(setting, checked).value_or(std::string());
    });
    return stored;
}

std::string rangeText(const DeclaredSetting& setting)
{
    const bool low = !setting.minimum.isUndefined();
    const bool high = !setting.maximum.isUndefined();
    if (low && high) {
        return describedText(setting.minimum) + " to " + describedText(setting.maximum);
    }
    return low ? "at least " + describedText(setting.minimum)
               : "at most " + describedText(setting.maximum);
}

void printText(const DeclaredSetting& setting, const Stored& stored, const Output& out)
{
    const auto line = [&out](const char* label, const std::string& text) {
        out.stream << "  " << label << shown(text, out) << '\n';
    };
    out.stream << shown(setting.key, out) << '\n';
    line("type:        ", utf8(setting.type));
    if (!setting.defaultValue.isUndefined()) {
        line("default:     ", describedText(setting.defaultValue));
    }
    if (!setting.minimum.isUndefined() || !setting.maximum.isUndefined()) {
        line("range:       ", rangeText(setting));
    }
    if (!setting.allowed.isEmpty()) {
        line("allowed:     ", compactJson(setting.allowed));
    }
    if (!setting.names.isEmpty()) {
        line("names:       ", utf8(setting.names.join(QStringLiteral(", "))));
    }
    if (!setting.description.isEmpty()) {
        line("description: ", utf8(setting.description));
    }
    if (!stored.present) {
        line("stored:      ", "nothing (the default applies)");
    } else if (!stored.readable) {
        line("stored:      ", "a value that " + stored.problem + " (the default applies)");
    } else if (!stored.problem.empty()) {
        out.stream << "  stored:      " << shown(stored.text, out) << " (" << stored.problem
                   << ": the default applies)\n";
    } else {
        line("stored:      ", stored.text);
    }
}

QJsonObject jsonEntry(const DeclaredSetting& setting, const Stored& stored)
{
    QJsonObject entry{{QStringLiteral("key"), QString::fromStdString(setting.key)},
                      {QStringLiteral("type"), setting.type}};
    const auto insertIf = [&entry](const QString& name, const QJsonValue& value) {
        if (!value.isUndefined()) {
            entry.insert(name, value);
        }
    };
    insertIf(QStringLiteral("default"), setting.defaultValue);
    if (!setting.description.isEmpty()) {
        entry.insert(QStringLiteral("description"), setting.description);
    }
    insertIf(QStringLiteral("minimum"), setting.minimum);
    insertIf(QStringLiteral("maximum"), setting.maximum);
    if (!setting.allowed.isEmpty()) {
        entry.insert(QStringLiteral("allowed"), setting.allowed);
    }
    if (!setting.names.isEmpty()) {
        entry.insert(QStringLiteral("names"), QJsonArray::fromStringList(setting.names));
    }
    // null: nothing stored; absent with "problem": a value that does not read as the type.
    if (!stored.present) {
        entry.insert(QStringLiteral("stored"), QJsonValue());
    } else if (stored.readable) {
        entry.insert(QStringLiteral("stored"), stored.json);
    }
    if (!stored.problem.empty()) {
        entry.insert(QStringLiteral("problem"), QString::fromStdString(stored.problem));
    }
    return entry;
}

}  // namespace

void runDeclared(const Invocation& invocation, const Output& out)
{
    const auto storage = openStorage(invocation.location);
    const Declarations declarations
        = readDeclarations(settingsFileName(invocation.location, *storage));
    const std::string file = utf8(declarations.file);
    switch (declarations.status) {
    case Declarations::Status::Absent:
        throw NoDescription("no declared settings: '" + file
                            + "' does not exist (a program that declares its settings writes "
                              "it with SettingsGroup::writeDescription())");
    case Declarations::Status::Malformed:
        throw std::runtime_error("the description '" + file
                                 + "' cannot be used: " + declarations.problem);
    case Declarations::Status::Read:
        break;
    }

    QJsonArray entries;
    bool first = true;
    for (const DeclaredSetting& setting : declarations.settings) {
        const Stored stored = readStored(*storage, storage, setting);
        if (invocation.json) {
            entries.append(jsonEntry(setting, stored));
            continue;
        }
        if (!first) {
            out.stream << '\n';
        }
        first = false;
        printText(setting, stored, out);
    }
    if (invocation.json) {
        const QJsonObject whole{{QStringLiteral("description"), declarations.file},
                                {QStringLiteral("settings"), entries}};
        const std::string text = QJsonDocument(whole).toJson(QJsonDocument::Compact).toStdString();
        out.stream << (out.terminal ? escapeJsonForDisplay(text) : text) << '\n';
    }
}

}  // namespace settingsctl
