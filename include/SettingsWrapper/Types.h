#pragma once

#include <type_traits>
#include <vector>

namespace Zelkar::App {

/// A value's byte form: what `ByteArrayConverter` makes and reads, and what a backend's
/// `setBytes` and `getBytes` keep.
using ByteVector = std::vector<unsigned char>;

namespace detail {
// How the codec and the wrappers take a value: fundamental and enumeration types by value, the
// rest by reference to const.
template <typename T>
using Argument = std::conditional_t<std::is_fundamental_v<T> || std::is_enum_v<T>, T, const T&>;
}  // namespace detail

}  // namespace Zelkar::App
