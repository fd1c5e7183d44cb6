#include "DumpText_p.h"

#include "DisplayText_p.h"
#include "Hex_p.h"

#include <stdexcept>

namespace settingsctl {

std::string dumpText(const Zelkar::App::QSettingsStorage& storage, const std::string& key)
{
    try {
        return escapeForDisplay(storage.getString(key, std::string()));
    } catch (const std::invalid_argument&) {
        // Not text; perhaps bytes.
    }
    try {
        return "hex:" + formatHex(storage.getBytes(key, {}));
    } catch (const std::invalid_argument&) {
        return "(neither text nor bytes)";
    }
}

}  // namespace settingsctl
