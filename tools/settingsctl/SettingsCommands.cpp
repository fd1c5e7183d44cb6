#include "Commands_p.h"
#include "Declarations_p.h"
#include "DeclaredCheck_p.h"
#include "DisplayText_p.h"
#include "DumpText_p.h"
#include "FormatValue_p.h"
#include "ParseValue_p.h"
#include "StandardInput_p.h"
#include "Storage_p.h"
#include "UsageError_p.h"

#include <SettingsWrapper/SettingsWrapper.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// get and set go through SettingsWrapper<T>, so the tool reads and writes exactly what an
// application using the same wrapper would.

namespace settingsctl {

namespace {

using Zelkar::App::SettingsWrapper;

// Text of a value as printed: raw to a pipe or file, where it is data for another program;
// escaped on a terminal, which would act on its controls.
std::string shown(const std::string& text, const Output& out)
{
    return out.terminal ? escapeForDisplay(text) : text;
}

void printList(const QStringList& items, bool json, const Output& out)
{
    if (json) {
        const std::string text = QJsonDocument(QJsonArray::fromStringList(items))
                                     .toJson(QJsonDocument::Compact)
                                     .toStdString();
        out.stream << (out.terminal ? escapeJsonForDisplay(text) : text) << '\n';
        return;
    }
    for (const QString& item : items) {
        out.stream << shown(item.toUtf8().toStdString(), out) << '\n';
    }
}

// The value that set writes: its argument or arguments, or standard input. Bytes come from
// standard input as they are, so that any binary value can be piped in; every other type as
// its text form, without the line end that echo and most editors add.
template <typename T>
T valueToSet(const Invocation& invocation)
{
    const std::string subject = valueSubject("the value", invocation.key, invocation.type);
    if (!invocation.valueFromStdin) {
        if constexpr (std::is_same_v<T, QStringList>) {
            return invocation.values;
        } else {
            return parseValueFor<T>(subject, invocation.values.constFirst());
        }
    }
    QByteArray input = readStandardInput(subject);
    if constexpr (std::is_same_v<T, QByteArray>) {
        return input;
    } else if constexpr (std::is_same_v<T, QStringList>) {
        return linesOf(input, subject);
    } else {
        return parseValueFor<T>(subject, utf8Text(withoutLineEnd(input), subject));
    }
}

// Refuses what the program that described the settings would refuse for the key. The
// description is the program's advice: one that cannot be used is left aside, with a warning.
template <typename T>
void checkDeclaration(const Invocation& invocation, const QString& settingsFile, const T& value,
                      std::ostream& warnings)
{
    const Declarations declarations = readDeclarations(settingsFile);
    if (declarations.status == Declarations::Status::Malformed) {
        warnings << "settingsctl: warning: the description "
                 << escapeForDisplay("'" + declarations.file.toUtf8().toStdString() + "'")
                 << " is ignored: " << declarations.problem << '\n';
        return;
    }
    const DeclaredSetting* const setting = declarations.find(invocation.key);
    if (setting == nullptr) {
        return;
    }
    if (const std::optional<std::string> mismatch = typeMismatch(*setting, invocation.type)) {
        throw UsageError(valueSubject("the value", invocation.key, invocation.type) + ": "
                         + *mismatch);
    }
    if (const std::optional<std::string> refusal
        = declarationRefuses(*setting, checkedValueOf(value))) {
        throw UsageError("the value for '" + invocation.key + "' (declared "
                         + setting->type.toUtf8().toStdString() + "): " + *refusal);
    }
}

std::vector<std::string> sortedKeys(const Zelkar::App::QSettingsStorage& storage)
{
    std::vector<std::string> keys = storage.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

void runGet(const Invocation& invocation, const Output& out)
{
    visitType(invocation.type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        T defaultValue{};
        if constexpr (std::is_same_v<T, QStringList>) {
            defaultValue = invocation.defaults.value_or(QStringList());
        } else if (invocation.defaults) {
            defaultValue
                = parseValueFor<T>(valueSubject("--default", invocation.key, invocation.type),
                                   invocation.defaults->constFirst());
        }
        const SettingsWrapper<T> setting(openStorage(invocation.location), invocation.key,
                                         defaultValue);
        T value{};
        try {
            value = setting.get();
        } catch (const std::out_of_range&) {
            // The wrapper's message quotes the stored number.
            throw std::runtime_error("the value stored under '" + invocation.key
                                     + "' is out of range for "
                                     + std::string(typeOptionName(invocation.type)));
        }
        if constexpr (std::is_same_v<T, QStringList>) {
            printList(value, invocation.json, out);
        } else {
            out.stream << shown(formatValue(value), out) << '\n';
        }
    });
}

void runSet(const Invocation& invocation, std::ostream& warnings)
{
    visitType(invocation.type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        const T value = valueToSet<T>(invocation);
        const auto storage = openStorage(invocation.location);
        checkDeclaration(invocation, settingsFileName(invocation.location, *storage), value,
                         warnings);
        try {
            SettingsWrapper<T>(storage, invocation.key).forceSet(value);
        } catch (const std::invalid_argument& error) {
            // The storage refuses the key itself (one that would not read back); nothing has
            // been written.
            throw UsageError(error.what());
        }
        // Explicitly, so that a write error reaches the user: the destructor would swallow it.
        storage->sync();
    });
}

void runUnset(const Invocation& invocation)
{
    const auto storage = openStorage(invocation.location);
    // Removing an absent key would still make QSettings write the file (and create it).
    if (storage->contains(invocation.key)) {
        storage->remove(invocation.key);
        storage->sync();
    }
}

void runKeys(const Invocation& invocation, const Output& out)
{
    const auto storage = openStorage(invocation.location);
    for (const std::string& key : sortedKeys(*storage)) {
        out.stream << shown(key, out) << '\n';
    }
}

void runDump(const Invocation& invocation, std::ostream& out)
{
    const auto storage = openStorage(invocation.location);
    for (const std::string& key : sortedKeys(*storage)) {
        out << escapeForDisplay(key) << '\t' << dumpText(*storage, key) << '\n';
    }
}

}  // namespace settingsctl
