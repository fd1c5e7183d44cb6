#pragma once

#include <QString>

#include <optional>

// How QSettings names keys, as far as QSettingsStorage must follow it.

namespace Zelkar::App::storage {

/// `key` as QSettings stores it: without leading, trailing and repeated slashes.
QString normalizedKey(const QString& key);

/// The form under which QSettings compares two keys: the key itself, except on Windows, where
/// INI files and the registry ignore case.
QString comparedForm(const QString& key);

/// Whether `key` is `prefix` or lies inside the group `prefix` (both normalised).
bool isSameOrInside(const QString& key, const QString& prefix);

/// The name that Qt's INI format reads back for the normalised `key` once it has written it,
/// when that differs from `key`. Qt writes a first group named `general` in any case as its
/// `[%General]` section, which reads back as `General`; every other key comes back as it was.
std::optional<QString> iniReadBackName(const QString& key);

}  // namespace Zelkar::App::storage
