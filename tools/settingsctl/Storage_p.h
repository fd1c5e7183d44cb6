#pragma once

#include "CommandLine_p.h"

#include <SettingsWrapper/QSettingsStorage.h>

#include <memory>

namespace settingsctl {

/// Opens the settings at `location`: an INI file, or the application's native settings.
/// Throws std::runtime_error naming the file when it exists but cannot be read or parsed;
/// the file is then left untouched.
std::shared_ptr<Zelkar::App::QSettingsStorage> openStorage(const Location& location);

}  // namespace settingsctl
