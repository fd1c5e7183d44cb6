#pragma once

#include "CommandLine_p.h"

#include <SettingsWrapper/QSettingsStorage.h>

#include <memory>

namespace settingsctl {

/// Opens the settings at `location`: an INI file, or the application's native settings.
/// Throws std::runtime_error naming the file when it exists but cannot be read or parsed;
/// the file is then left untouched.
std::shared_ptr<Zelkar::App::QSettingsStorage> openStorage(const Location& location);

/// The settings file of `location` as messages name it: `--file` as given, or the native file
/// that `storage` (opened on `location`) found.
QString settingsFileName(const Location& location, const Zelkar::App::QSettingsStorage& storage);

}  // namespace settingsctl
