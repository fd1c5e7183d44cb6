#include <SettingsWrapper/ByteArrayConverter.h>

#include "ByteArrayCodec_p.h"
#include "ScalarCodec_p.h"

namespace Zelkar::App {

// Defaulted here rather than in the header, so that they are the library's exported members.
template <typename T>
ByteArrayConverter<T>& ByteArrayConverter<T>::operator=(const ByteArrayConverter&) = default;

template <typename T>
ByteArrayConverter<T>& ByteArrayConverter<T>::operator=(ByteArrayConverter&&) noexcept = default;

template <typename T>
ByteVector ByteArrayConverter<T>::operator()(detail::Argument<T> value)
{
    if constexpr (std::is_same_v<T, QByteArray>) {
        return codec::encodeByteArray(value);
    } else {
        return codec::encodeScalar<T>(value);
    }
}

template <typename T>
T ByteArrayConverter<T>::operator()(const ByteVector& bytes)
{
    if constexpr (std::is_same_v<T, QByteArray>) {
        return codec::decodeByteArray(bytes);
    } else {
        return codec::decodeScalar<T>(bytes);
    }
}

// Exported through the declarations in the header.
template struct ByteArrayConverter<signed char>;
template struct ByteArrayConverter<char>;
template struct ByteArrayConverter<unsigned char>;
template struct ByteArrayConverter<short>;
template struct ByteArrayConverter<unsigned short>;
template struct ByteArrayConverter<int>;
template struct ByteArrayConverter<unsigned int>;
template struct ByteArrayConverter<long>;
template struct ByteArrayConverter<unsigned long>;
template struct ByteArrayConverter<long long>;
template struct ByteArrayConverter<unsigned long long>;
template struct ByteArrayConverter<float>;
template struct ByteArrayConverter<double>;
template struct ByteArrayConverter<bool>;
template struct ByteArrayConverter<QByteArray>;

}  // namespace Zelkar::App
