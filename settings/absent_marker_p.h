#pragma once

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

}  // namespace Zelkar::App::settings
