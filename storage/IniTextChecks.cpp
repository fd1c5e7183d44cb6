#include "IniTextChecks_p.h"

#include <ZQtUtil/Utf8.h>

#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Zelkar::App::storage {

namespace {

bool hasUnpairedSurrogate(const QString& text)
{
    const int size = static_cast<int>(text.size());
    for (int i = 0; i < size; ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (unit.isSurrogate()) {
            return true;
        }
    }
    return false;
}

bool hasUnpairedSurrogate(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return hasUnpairedSurrogate(value.toString());
    case QMetaType::QStringList: {
        const QStringList items = value.toStringList();
        return std::any_of(items.cbegin(), items.cend(),
                           [](const QString& item) { return hasUnpairedSurrogate(item); });
    }
    default:
        return false;
    }
}

}  // namespace

std::optional<std::string> unpairedSurrogate(const QSettings& values,
                                             const std::function<bool(const QString&)>& skipped)
{
    const QStringList keys = values.allKeys();
    for (const QString& key : keys) {
        if (!skipped(key) && hasUnpairedSurrogate(values.value(key))) {
            return "the value of '" + Zelkar::Util::QStringToUtf8(key)
                + "' holds an unpaired surrogate (an escape such as \\xd800), which has no UTF-8"
                  " form: the file would be written back without it";
        }
    }
    return std::nullopt;
}

void refuseUnpairedSurrogates(const QSettings& values, const QString& fileName)
{
    if (const std::optional<std::string> reason
        = unpairedSurrogate(values, [](const QString& /*key*/) { return false; })) {
        throw std::runtime_error("QSettingsStorage: cannot read '"
                                 + Zelkar::Util::QStringToUtf8(fileName) + "': " + *reason);
    }
}

}  // namespace Zelkar::App::storage
