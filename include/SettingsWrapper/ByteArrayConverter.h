#pragma once

#include <SettingsWrapper/detail/ExportableQtTypes.h>
#include <SettingsWrapper/settingswrapper_export.h>

#include <type_traits>
#include <vector>

namespace Zelkar::App {

/// The stored form of every value that goes through the byte codec.
using ByteVector = std::vector<unsigned char>;

namespace detail {
template <typename T>
using EncodeArgument = std::conditional_t<std::is_fundamental_v<T>, T, const T&>;
}  // namespace detail

/// Converts a value to its byte form and back.
///
/// Provided for exactly these types; other types do not link:
///
/// | T                                                | bytes | form                                |
/// |--------------------------------------------------|-------|-------------------------------------|
/// | `signed char`, `char`, `unsigned char`, `bool`   | 1     | the value (`bool`: 01 or 00)        |
/// | `short`, `unsigned short`                        | 2     | two's complement, low byte first    |
/// | `int`, `unsigned int`, `long`, `unsigned long`   | 4     | two's complement, low byte first    |
/// | `long long`, `unsigned long long`                | 8     | two's complement, low byte first    |
/// | `float`, `double`                                | 4, 8  | IEEE 754 bit pattern, low byte first|
/// | `QByteArray`                                     | size  | the array's bytes, in order         |
///
/// The form is computed by arithmetic, so it is the same on every host, whatever its byte
/// order or the width of its `long`: `long` and `unsigned long` always take 4 bytes. The form
/// has no header or tag; nothing in it says which type wrote it.
///
/// Encoding throws std::bad_alloc when memory runs out, and std::out_of_range for a `long`
/// outside -2^31 ... 2^31-1 or an `unsigned long` above 2^32-1 (hosts whose `long` has 64
/// bits). A scalar decoder reads the first N bytes and ignores the rest; it throws
/// std::invalid_argument for fewer than N bytes and never reads past the vector. `bool`
/// decodes as true for any non-zero byte. The QByteArray decoder uses the whole vector and
/// throws std::length_error for a vector larger than a QByteArray can hold.
///
/// On a host that returns floating-point values on the x87 stack (32-bit x86, including the
/// 32-bit Windows target), a signalling NaN returned by the `float` or `double` decoder
/// arrives quietened; every other bit pattern, quiet NaN payloads included, comes back exact.
///
/// Stateless: one object serves any number of calls from any number of threads.
template <typename T>
struct ByteArrayConverter {
    ByteArrayConverter() = default;
    ByteArrayConverter(const ByteArrayConverter&) = default;
    ByteArrayConverter(ByteArrayConverter&&) noexcept = default;
    ~ByteArrayConverter() = default;

    /// Returns the assigned object; there is nothing else to assign.
    ByteArrayConverter& operator=(const ByteArrayConverter& other);
    ByteArrayConverter& operator=(ByteArrayConverter&& other) noexcept;

    /// Encode: a new vector holding the byte form of `value`.
    ByteVector operator()(detail::EncodeArgument<T> value);
    /// Decode: the value whose byte form begins `bytes` (for QByteArray: is `bytes`).
    T operator()(const ByteVector& bytes);
};

extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<signed char>;
extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<char>;
extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<unsigned char>;
extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<short>;
extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<unsigned short>;
extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<int>;
extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<unsigned int>;
extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<long>;
extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<unsigned long>;
extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<long long>;
extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<unsigned long long>;
extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<float>;
extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<double>;
extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<bool>;
extern template struct SETTINGSWRAPPER_EXPORT ByteArrayConverter<QByteArray>;

}  // namespace Zelkar::App
