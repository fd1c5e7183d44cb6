#include "Storage_p.h"

namespace settingsctl {

std::shared_ptr<Zelkar::App::QSettingsStorage> openStorage(const Location& location)
{
    if (!location.file.isEmpty()) {
        return std::make_shared<Zelkar::App::QSettingsStorage>(location.file);
    }
    return std::make_shared<Zelkar::App::QSettingsStorage>(location.organization,
                                                           location.application);
}

}  // namespace settingsctl
