#include "format/SettingsKeys_p.h"

#include <QLatin1String>
#include <QStringList>

namespace Zelkar::App::storage {

QString normalizedKey(const QString& key)
{
    const QLatin1Char slash('/');
    bool clean = !key.startsWith(slash) && !key.endsWith(slash);
    for (qsizetype i = 1; clean && i < key.size(); ++i) {
        clean = key.at(i) != slash || key.at(i - 1) != slash;
    }
    if (clean) {
        return key;  // the usual case, without a copy
    }
    return key.split(slash, Qt::SkipEmptyParts).join(slash);
}

QString comparedForm(const QString& key)
{
#if defined(Q_OS_WIN)
    return key.toLower();
#else
    return key;
#endif
}

bool isSameOrInside(const QString& key, const QString& prefix)
{
#if defined(Q_OS_WIN)
    constexpr Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
#endif
    if (key.size() == prefix.size()) {
        return key.compare(prefix, sensitivity) == 0;
    }
    return key.size() > prefix.size() && key.at(prefix.size()) == QLatin1Char('/')
        && key.startsWith(prefix, sensitivity);
}

std::optional<QString> iniReadBackName(const QString& key)
{
    const QLatin1String general("General");
    const auto slash = key.indexOf(QLatin1Char('/'));
    if (slash != general.size()) {
        return std::nullopt;  // no group, or a first group of another length
    }
    const QString group = key.left(slash);
    if (group.compare(general, Qt::CaseInsensitive) != 0 || group == general) {
        return std::nullopt;
    }
    return general + key.mid(slash);
}

}  // namespace Zelkar::App::storage
