#pragma once

#include "Share_p.h"

#include <SettingsWrapper/SettingsStorage.h>

#include <memory>
#include <optional>
#include <string>

namespace Zelkar::App::settings {

// The default that the text settings pass to getString and compare the result with, so a key
// that holds nothing is told apart from one that holds an empty text. Its first and last two
// characters lie outside Base64 and are not spaces, so no list text written by forceSet can
// equal it. Built once, on the first call, thread-safely; if building it throws, the next
// call tries again.
inline const std::string& absentValueMarker()
{
    static const std::string marker(
        "@$SettingsWrapperAbsentValueMarker0123456789ZelkarQStringListKey$@");
    return marker;
}

// The text kept under the key, read with one getString through the call's own share with the
// marker as the default; nothing when the key holds nothing. The marker is built before the
// share is taken, so a failure to build it leaves the backend untouched.
inline std::optional<std::string> storedText(const std::shared_ptr<SettingsStorage>& storage,
                                             const std::string& key)
{
    const std::string& marker = absentValueMarker();
    std::string stored = callWithShare(
        storage, [&](const SettingsStorage& backend) { return backend.getString(key, marker); });
    if (stored == marker) {
        return std::nullopt;
    }
    return std::optional<std::string>(std::move(stored));
}

}  // namespace Zelkar::App::settings
