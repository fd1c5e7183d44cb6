#pragma once

#include <SettingsWrapper/ByteArrayConverter.h>

#include <cstdio>
#include <string>

namespace testing_support {

// Bytes as "01 AA FF": failures show what was written, not a vector of numbers.
inline std::string hex(const Zelkar::App::ByteVector& bytes)
{
    std::string text;
    for (const unsigned char byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        if (!text.empty()) {
            text += ' ';
        }
        text += digits;
    }
    return text;
}

inline Zelkar::App::ByteVector bytes(const std::string& hexText)
{
    Zelkar::App::ByteVector result;
    for (std::size_t i = 0; i < hexText.size();) {
        if (hexText[i] == ' ') {
            ++i;
            continue;
        }
        result.push_back(static_cast<unsigned char>(std::stoi(hexText.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return result;
}

}  // namespace testing_support
