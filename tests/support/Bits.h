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

}  // namespace testing_support
