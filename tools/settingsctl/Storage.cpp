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

QString settingsFileName(const Location& location, const Zelkar::App::QSettingsStorage& storage)
{
    return location.file.isEmpty() ? storage.fileName() : location.file;
}

}  // namespace settingsctl
