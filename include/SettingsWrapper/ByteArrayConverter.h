#pragma once

#include <SettingsWrapper/Types.h>
#include <SettingsWrapper/detail/ExportableQtTypes.h>
#include <SettingsWrapper/settingswrapper_export.h>

namespace Zelkar::App {

/// Converts a value to its byte form and back: `operator()(value)` encodes, `operator()(bytes)`
/// decodes. Provided for the fifteen types declared below, defined inside the library; any
/// other `T` does not link.
///
/// The forms are fixed-width and least significant byte first, the same on every host
/// (`long` and `unsigned long` take 4 bytes everywhere); a `QByteArray`'s form is its bytes.
/// The table of forms is in docs/stored-forms.md.
///
/// Throws std::bad_alloc when memory runs out. Encoding throws std::out_of_range for a `long`
/// outside -2^31 ... 2^31-1 or an `unsigned long` above 2^32-1. A scalar decoder reads the
/// first N bytes and ignores the rest; given fewer it throws std::invalid_argument naming the
/// type and both counts, and never reads past the vector. The `QByteArray` decoder throws
/// std::length_error for more bytes than a `QByteArray` can hold.
///
/// Thread safety: stateless; one object serves any number of threads at once.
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
    ByteVector operator()(detail::Argument<T> value);
    /// Decode: the value whose byte form begins `bytes` (for `QByteArray`: is `bytes`).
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
