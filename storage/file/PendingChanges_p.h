#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class QSettings;

// The changes that a QSettingsStorage has accepted and not written yet. They stay out of the
// QSettings object until the storage writes them, so that Qt never writes the file without the
// storage's checks: not from its event loop, not from its destructor, not after a write that
// the storage refused.
//
// Keys are normalised (see SettingsKeys_p.h). As in QSettings, removing a key removes the keys
// inside it too. Not thread-safe: the storage's mutex guards it.

namespace Zelkar::App::storage {

class PendingChanges {
public:
    void set(const QString& key, const QVariant& value);
    void remove(const QString& group);

    /// What the changes hold for `key`: nothing when they leave it as stored, an invalid
    /// QVariant when they remove it, else its new value.
    std::optional<QVariant> valueOf(const QString& key) const;
    /// Whether the changes remove `key` or a group around it (and do not set it again).
    bool removes(const QString& key) const;
    /// The stored keys, `stored`, as the changes leave them; sorted.
    QStringList keysAfter(const QStringList& stored) const;

    /// The keys removed with everything inside them, applied before the values set.
    const QStringList& removed() const { return m_removed; }
    /// The keys set and their values, in the order of their compared forms.
    std::vector<std::pair<QString, QVariant>> values() const;

    /// Hands the changes to `settings`: the removals, then the values set.
    void applyTo(QSettings& settings) const;
    bool empty() const;
    void clear();

private:
    struct Entry {
        QString key;
        QVariant value;
    };
    std::map<QString, Entry> m_set;  // by the compared form of the key
    QStringList m_removed;           // keys removed with everything inside them
};

}  // namespace Zelkar::App::storage
