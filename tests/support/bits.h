#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace testing_support {

// The value's bytes as an unsigned integer of the same width, for bit-exact comparisons of
// floating-point values (-0.0 and NaN payloads included).
template <typename T>
auto bitsOf(T value)
{
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    static_assert(sizeof(T) == sizeof(Bits));
    Bits bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

template <typename T, typename Bits>
T fromBits(Bits bits)
{
    static_assert(sizeof(T) == sizeof(Bits));
    T value{};
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <typename T>
bool sameValue(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>) {
        return bitsOf(a) == bitsOf(b);
    } else {
        return a == b;
    }
}

// On hosts that return floating-point values on the x87 stack (32-bit x86), loading a
// signalling NaN into an x87 register sets its quiet bit; every other pattern survives. The
// bits that a value of type T with the given bits has after being returned by value.
constexpr bool returnsThroughX87()
{
#if (defined(__i386__) || defined(_M_IX86))
    return true;
#else
    return false;
#endif
}

template <typename T, typename Bits>
Bits bitsAfterReturn(Bits bits)
{
    static_assert(std::is_floating_point_v<T> && sizeof(T) == sizeof(Bits));
    constexpr int mantissaBits = sizeof(T) == 4 ? 23 : 52;
    constexpr Bits quietBit = Bits{1} << (mantissaBits - 1);
    constexpr Bits mantissaMask = (Bits{1} << mantissaBits) - 1;
    constexpr Bits exponentMask = ~mantissaMask & ~(Bits{1} << (sizeof(Bits) * 8 - 1));
    const bool isNaN = (bits & exponentMask) == exponentMask && (bits & mantissaMask) != 0;
    const bool signalling = isNaN && (bits & quietBit) == 0;
    return (returnsThroughX87() && signalling) ? (bits | quietBit) : bits;
}

}  // namespace testing_support
