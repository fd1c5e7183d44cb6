#pragma once

#include <QSettings>
#include <QString>

#include <functional>
#include <optional>
#include <string>

// What IniTextQt5.cpp and IniTextQt6.cpp check alike (see IniText_p.h).

namespace Zelkar::App::storage {

/// Why a text value that `values` holds (text, or a list of texts) under a key for which
/// `skipped` is not true cannot be written back, naming the key: it has a UTF-16 surrogate
/// without its partner, which Qt reads from an escape such as `\xd800` and no UTF-8 writer can
/// write. Nothing when no such value is there.
std::optional<std::string> unpairedSurrogate(const QSettings& values,
                                             const std::function<bool(const QString&)>& skipped);

/// Throws std::runtime_error naming `fileName` and the key when `values` holds such a value.
void refuseUnpairedSurrogates(const QSettings& values, const QString& fileName);

}  // namespace Zelkar::App::storage
