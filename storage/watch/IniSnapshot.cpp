#include "watch/IniSnapshot_p.h"

#include "file/FileIo_p.h"
#include "format/IniDocument_p.h"
#include "format/IniValue_p.h"

#include <ZQtUtil/Utf8.h>

#include <stdexcept>
#include <utility>

namespace Zelkar::App::storage {

namespace {

UnreadableFile unreadable(const QString& fileName, const std::string& reason)
{
    return {"cannot read '" + Zelkar::Util::QStringToUtf8(fileName) + "': " + reason};
}

}  // namespace

IniSnapshot readIniSnapshot(const QString& fileName)
{
    std::optional<QByteArray> text;
    try {
        text = readSettingsFile(fileName);
    } catch (const std::runtime_error& error) {
        return unreadable(fileName, error.what());
    }
    if (!text) {
        return MissingFile{};
    }
    const IniDocument document(*std::move(text));
    if (const std::optional<IniFormatProblem>& problem = document.problem()) {
        return unreadable(fileName, describe(*problem));
    }
    IniValues values;
    for (const QString& key : document.keys()) {
        values.emplace_hint(values.end(), key,
                            iniValueIdentity(document.rawValue(*document.find(key))));
    }
    return values;
}

KeyChanges changesBetween(const IniValues& before, const IniValues& after)
{
    KeyChanges changes;
    auto old = before.begin();
    auto now = after.begin();
    // Both maps are sorted by key: one pass over the two.
    while (old != before.end() || now != after.end()) {
        if (now == after.end() || (old != before.end() && old->first < now->first)) {
            changes.removed.append(old->first);
            ++old;
        } else if (old == before.end() || now->first < old->first) {
            changes.added.append(now->first);
            ++now;
        } else {
            if (old->second != now->second) {
                changes.changed.append(now->first);
            }
            ++old;
            ++now;
        }
    }
    return changes;
}

}  // namespace Zelkar::App::storage
