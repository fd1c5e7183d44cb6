// A write by editing the text of an arbitrary INI file. The input's last two bytes choose the
// edit (set an existing key; set a new key in an existing group, or in a new one; remove a
// key; remove a group) and the value; the rest is the file. Read back, the edited text has
// exactly the intended keys changed, every other key keeps its value, and a text without a
// format problem stays without one.

#include "fuzz_check.h"
#include "support/ini_oracle.h"

#include "format/IniDocument_p.h"
#include "format/IniEdit_p.h"
#include "format/IniValue_p.h"
#include "format/SettingsKeys_p.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

using fuzzing::require;
using namespace Zelkar::App::storage;

namespace {

enum class Edit { SetExisting, SetInExistingGroup, SetInNewGroup, RemoveKey, RemoveGroup };

QVariant valueFor(unsigned choice)
{
    switch (choice % 5) {
    case 0:
        return QString(QStringLiteral("new value"));
    case 1:
        return QString(QStringLiteral(" a, b;\"=\\ \n@"));
    case 2:
        return QByteArray("\0\xff,", 3);
    case 3:
        return QVariant::fromValue(qlonglong(-7));
    default:
        return QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    }
}

// What the library reads back of a value it wrote: numbers come back as text.
QVariant readBack(const QVariant& value)
{
    return value.userType() == QMetaType::QByteArray ? value : QVariant(value.toString());
}

bool removes(const QString& key, const QStringList& removed)
{
    for (const QString& group : removed) {
        if (key == group || key.startsWith(group + QLatin1Char('/'))) {
            return true;
        }
    }
    return false;
}

QString firstGroup(const QString& key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : key.left(slash);
}

QString unusedKey(const IniDocument& document, const QString& prefix)
{
    QString key = prefix + QStringLiteral("fuzz new key");
    while (document.find(key) != nullptr) {
        key += QLatin1Char('x');
    }
    return key;
}

[[noreturn]] void broken(const QByteArray& text, const QByteArray& edited, const std::string& what)
{
    std::fprintf(stderr, "text %s\nedited %s\n%s\n", testing_support::escapedBytes(text).c_str(),
                 testing_support::escapedBytes(edited).c_str(), what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const unsigned selector = data[size - 1];
    const unsigned argument = data[size - 2];
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<int>(size - 2));
    const IniDocument document(text);

    // Existing keys that a program can name: QSettingsStorage hands over normalised keys.
    QStringList candidates;
    for (const QString& key : document.keys()) {
        if (!key.isEmpty() && normalizedKey(key) == key) {
            candidates.append(key);
        }
    }
    auto edit = static_cast<Edit>(selector % 5);
    if (candidates.isEmpty() && edit != Edit::SetInNewGroup) {
        edit = Edit::SetInExistingGroup;  // the keys without a group: there are none yet
    }
    const QString chosen = candidates.isEmpty()
        ? QString()
        : candidates.at(static_cast<int>(argument % static_cast<unsigned>(candidates.size())));
    const QVariant value = valueFor(selector / 5);

    IniChanges changes;
    switch (edit) {
    case Edit::SetExisting:
        changes.set.emplace_back(chosen, value);
        break;
    case Edit::SetInExistingGroup: {
        const QString group = firstGroup(chosen);
        changes.set.emplace_back(
            unusedKey(document, group.isEmpty() ? QString() : group + QLatin1Char('/')), value);
        break;
    }
    case Edit::SetInNewGroup: {
        QString group = QStringLiteral("fuzz new group");
        while (std::any_of(document.entries().begin(), document.entries().end(),
                           [&group](const IniEntry& e) { return removes(e.key, {group}); })) {
            group += QLatin1Char('x');
        }
        changes.set.emplace_back(group + QStringLiteral("/k"), value);
        break;
    }
    case Edit::RemoveKey:
        changes.removed.push_back(chosen);
        break;
    case Edit::RemoveGroup: {
        const QString group = firstGroup(chosen);
        changes.removed.push_back(group.isEmpty() ? chosen : group);
        break;
    }
    }

    // QSettingsStorage refuses to set a key whose first group is `general` in another case
    // than `General`: every INI writer writes it as `[%General]`, which reads back otherwise.
    if (std::any_of(changes.set.begin(), changes.set.end(),
                    [](const auto& set) { return iniReadBackName(set.first).has_value(); })) {
        return 0;
    }

    QByteArray edited;
    try {
        edited = editedIniText(document, changes, textFormOf(document), "\n");
    } catch (const std::runtime_error&) {
        // The one refusal: a new group after a text that ends inside a line of keys without a
        // group, which would take it in.
        require(document.openLineStart() >= 0 && document.sections().back().headerStart < 0,
                "an edit is refused only when nothing can be added after the text");
        return 0;
    }
    const IniDocument reread(edited);
    if (!document.problem() && reread.problem()) {
        broken(text, edited, "the edit made a format problem: " + describe(*reread.problem()));
    }
    const QStringList removed(changes.removed.begin(), changes.removed.end());
    QSet<QString> expectedKeys;
    for (const QString& key : document.keys()) {
        if (!removes(key, removed)) {
            expectedKeys.insert(key);
            const IniEntry* const after = reread.find(key);
            if (after == nullptr) {
                broken(text, edited, "a key that was not changed is gone: " + key.toStdString());
            }
            const bool isSet = !changes.set.empty() && changes.set.front().first == key;
            if (!isSet
                && iniValueIdentity(reread.rawValue(*after))
                    != iniValueIdentity(document.rawValue(*document.find(key)))) {
                broken(text, edited,
                       "the value of a key that was not changed changed: " + key.toStdString());
            }
        }
    }
    for (const auto& [key, set] : changes.set) {
        expectedKeys.insert(key);
        const IniEntry* const after = reread.find(key);
        if (after == nullptr) {
            broken(text, edited, "a key set is missing: " + key.toStdString());
        }
        const QVariant read = readIniValue(reread.rawValue(*after));
        if (!testing_support::sameValue(read, readBack(set))) {
            broken(text, edited, "a key set reads " + testing_support::describeValue(read));
        }
    }
    const QStringList keys = reread.keys();
    if (QSet<QString>(keys.begin(), keys.end()) != expectedKeys) {
        broken(text, edited, "other keys than intended");
    }
    return 0;
}
