#pragma once

// The fixed-width little-endian forms of the fourteen fundamental types.

#include <SettingsWrapper/ByteArrayConverter.h>

#include "TypeName_p.h"

#include <QtEndian>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Zelkar::App::codec {

template <typename T, typename... Candidates>
constexpr bool isAnyOf = (std::is_same_v<T, Candidates> || ...);

// The stored width: fixed by the format, not by the host (long is 4 bytes everywhere).
template <typename T>
constexpr std::size_t storedWidth()
{
    if constexpr (isAnyOf<T, bool, char, signed char, unsigned char>) {
        return 1;
    } else if constexpr (isAnyOf<T, short, unsigned short>) {
        return 2;
    } else if constexpr (isAnyOf<T, int, unsigned int, long, unsigned long, float>) {
        return 4;
    } else {
        static_assert(isAnyOf<T, long long, unsigned long long, double>);
        return 8;
    }
}

// The unsigned integer of the stored width, holding the value's bits.
template <std::size_t N>
using Pattern = std::conditional_t<
    N == 1, std::uint8_t,
    std::conditional_t<N == 2, std::uint16_t,
                       std::conditional_t<N == 4, std::uint32_t, std::uint64_t>>>;

// Where long is wider than its stored form, a value that does not fit is refused rather
// than cut to its low 32 bits.
template <typename T>
void checkStoredRange(T value)
{
    constexpr bool widerThanStored = isAnyOf<T, long, unsigned long> && sizeof(T) * CHAR_BIT > 32;
    if constexpr (widerThanStored) {
        using Limits = std::numeric_limits<
            std::conditional_t<std::is_signed_v<T>, std::int32_t, std::uint32_t>>;
        if (value < static_cast<T>(Limits::min()) || value > static_cast<T>(Limits::max())) {
            throw std::out_of_range(std::string("ByteArrayConverter<") + typeName<T>()
                                    + ">: " + std::to_string(value)
                                    + " does not fit the 4-byte stored form");
        }
    }
}

template <typename T>
Pattern<storedWidth<T>()> toPattern(T value)
{
    using P = Pattern<storedWidth<T>()>;
    if constexpr (std::is_floating_point_v<T>) {
        static_assert(sizeof(T) == sizeof(P) && std::numeric_limits<T>::is_iec559);
        P bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? 1U : 0U;
    } else {
        // Conversion to unsigned is modular: the two's-complement bits of the low N bytes.
        return static_cast<P>(value);
    }
}

template <typename T>
T fromPattern(Pattern<storedWidth<T>()> bits)
{
    if constexpr (std::is_floating_point_v<T>) {
        T value{};
        std::memcpy(&value, &bits, sizeof value);
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return bits != 0;
    } else if constexpr (std::is_signed_v<T>) {
        // The top bit of the last byte is the sign, whatever T's width on this host.
        using Signed = std::make_signed_t<decltype(bits)>;
        return static_cast<T>(static_cast<Signed>(bits));
    } else {
        return static_cast<T>(bits);
    }
}

template <typename T>
ByteVector encodeScalar(T value)
{
    constexpr std::size_t width = storedWidth<T>();
    checkStoredRange(value);
    const auto bits = toPattern(value);
    // The form is assembled on the stack and the vector made from it in one step: one
    // allocation and no zero-fill. The shifts fix the byte order on every host; where the host
    // is little-endian the compiler turns them into a single store.
    std::array<unsigned char, width> bytes{};
    for (std::size_t i = 0; i < width; ++i) {
        bytes[i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFFU);
    }
    return ByteVector(bytes.begin(), bytes.end());
}

template <typename T>
T decodeScalar(const ByteVector& bytes)
{
    constexpr std::size_t width = storedWidth<T>();
    if (bytes.size() < width) {
        throw std::invalid_argument(std::string("ByteArrayConverter<") + typeName<T>() + ">: needs "
                                    + std::to_string(width) + " bytes, got "
                                    + std::to_string(bytes.size()));
    }
    // Byte i into bits 8i to 8i+7 on every host; where the host is little-endian Qt makes this
    // one load instead of N byte loads, shifts and ors. (Qt's own integer types: its byte swap
    // is provided for those, and std::uint64_t is not quint64 everywhere.)
    using Loaded = std::conditional_t<
        width == 1, quint8,
        std::conditional_t<width == 2, quint16, std::conditional_t<width == 4, quint32, quint64>>>;
    return fromPattern<T>(static_cast<Pattern<width>>(qFromLittleEndian<Loaded>(bytes.data())));
}

}  // namespace Zelkar::App::codec
