#pragma once

#include <SettingsWrapper/detail/CallWithShare.h>

namespace Zelkar::App::settings {

// Every backend call of the settings goes through a share taken for that call alone; the
// headers' enumeration settings use the same function.
using detail::callWithShare;

}  // namespace Zelkar::App::settings
