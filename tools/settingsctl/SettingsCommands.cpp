#include "Commands_p.h"
#include "DumpText_p.h"
#include "FormatValue_p.h"
#include "ParseValue_p.h"
#include "Storage_p.h"

#include <SettingsWrapper/SettingsWrapper.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

// get and set go through SettingsWrapper<T>, so the tool reads and writes exactly what an
// application using the same wrapper would.

namespace settingsctl {

namespace {

using Zelkar::App::SettingsWrapper;

void printList(const QStringList& items, bool json, std::ostream& out)
{
    if (json) {
        out << QJsonDocument(QJsonArray::fromStringList(items))
                   .toJson(QJsonDocument::Compact)
                   .toStdString()
            << '\n';
        return;
    }
    for (const QString& item : items) {
        out << item.toUtf8().toStdString() << '\n';
    }
}

std::vector<std::string> sortedKeys(const Zelkar::App::QSettingsStorage& storage)
{
    std::vector<std::string> keys = storage.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

void runGet(const Invocation& invocation, std::ostream& out)
{
    visitType(invocation.type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        T defaultValue{};
        if constexpr (std::is_same_v<T, QStringList>) {
            defaultValue = invocation.defaults.value_or(QStringList());
        } else if (invocation.defaults) {
            defaultValue = parseValue<T>(invocation.defaults->constFirst());
        }
        const SettingsWrapper<T> setting(openStorage(invocation.location), invocation.key,
                                         defaultValue);
        const T value = setting.get();
        if constexpr (std::is_same_v<T, QStringList>) {
            printList(value, invocation.json, out);
        } else {
            out << formatValue(value) << '\n';
        }
    });
}

void runSet(const Invocation& invocation)
{
    visitType(invocation.type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        T value{};
        if constexpr (std::is_same_v<T, QStringList>) {
            value = invocation.values;
        } else {
            value = parseValue<T>(invocation.values.constFirst());
        }
        const auto storage = openStorage(invocation.location);
        SettingsWrapper<T>(storage, invocation.key).forceSet(value);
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

void runKeys(const Invocation& invocation, std::ostream& out)
{
    const auto storage = openStorage(invocation.location);
    for (const std::string& key : sortedKeys(*storage)) {
        out << key << '\n';
    }
}

void runDump(const Invocation& invocation, std::ostream& out)
{
    const auto storage = openStorage(invocation.location);
    for (const std::string& key : sortedKeys(*storage)) {
        out << escapeControls(key) << '\t' << dumpText(*storage, key) << '\n';
    }
}

}  // namespace settingsctl
