#include "file/PendingChanges_p.h"

#include "format/SettingsKeys_p.h"

#include <QSettings>

#include <algorithm>

namespace Zelkar::App::storage {

void PendingChanges::set(const QString& key, const QVariant& value)
{
    m_set.insert_or_assign(comparedForm(key), Entry{key, value});
}

void PendingChanges::remove(const QString& group)
{
    const bool covered
        = std::any_of(m_removed.begin(), m_removed.end(),
                      [&group](const QString& earlier) { return isSameOrInside(group, earlier); });
    if (!covered) {
        // Built aside, so that running out of memory leaves the changes as they were.
        QStringList removed;
        removed.reserve(m_removed.size() + 1);
        for (const QString& earlier : m_removed) {
            if (!isSameOrInside(earlier, group)) {
                removed.append(earlier);
            }
        }
        removed.append(group);
        m_removed.swap(removed);
    }
    for (auto entry = m_set.begin(); entry != m_set.end();) {
        entry = isSameOrInside(entry->second.key, group) ? m_set.erase(entry) : std::next(entry);
    }
}

std::optional<QVariant> PendingChanges::valueOf(const QString& key) const
{
    const auto found = m_set.find(comparedForm(key));
    if (found != m_set.end()) {
        return found->second.value;
    }
    if (removes(key)) {
        return QVariant();
    }
    return std::nullopt;
}

bool PendingChanges::removes(const QString& key) const
{
    if (m_set.count(comparedForm(key)) != 0) {
        return false;
    }
    return std::any_of(m_removed.begin(), m_removed.end(),
                       [&key](const QString& removed) { return isSameOrInside(key, removed); });
}

QStringList PendingChanges::keysAfter(const QStringList& stored) const
{
    QStringList keys;
    keys.reserve(stored.size() + static_cast<int>(m_set.size()));
    for (const QString& key : stored) {
        if (!removes(key) && m_set.count(comparedForm(key)) == 0) {
            keys.append(key);
        }
    }
    for (const auto& entry : m_set) {
        keys.append(entry.second.key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::pair<QString, QVariant>> PendingChanges::values() const
{
    std::vector<std::pair<QString, QVariant>> values;
    values.reserve(m_set.size());
    for (const auto& entry : m_set) {
        values.emplace_back(entry.second.key, entry.second.value);
    }
    return values;
}

void PendingChanges::applyTo(QSettings& settings) const
{
    for (const QString& key : m_removed) {
        settings.remove(key);
    }
    for (const auto& entry : m_set) {
        settings.setValue(entry.second.key, entry.second.value);
    }
}

bool PendingChanges::empty() const
{
    return m_set.empty() && m_removed.empty();
}

void PendingChanges::clear()
{
    m_set.clear();
    m_removed.clear();
}

}  // namespace Zelkar::App::storage
