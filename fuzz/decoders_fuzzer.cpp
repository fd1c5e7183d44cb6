// The fifteen decoders on arbitrary bytes. Each scalar decoder either refuses a vector shorter
// than its width with std::invalid_argument or reads exactly its first N bytes: encoding the
// result gives those bytes back (bool: 01 for any non-zero byte). The QByteArray decoder takes
// every vector and gives back all of its bytes.

#include "fuzz_check.h"

#include "support/type_lists.h"

#include <SettingsWrapper/ByteArrayConverter.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

using fuzzing::require;
using Zelkar::App::ByteArrayConverter;
using Zelkar::App::ByteVector;

namespace {

template <typename T>
constexpr std::size_t widthOf()
{
    if constexpr (std::is_same_v<T, long> || std::is_same_v<T, unsigned long>) {
        return 4;  // the stored form, whatever the host's long
    } else {
        return sizeof(T);
    }
}

template <typename T>
void decodeScalar(const ByteVector& bytes)
{
    constexpr std::size_t width = widthOf<T>();
    T value{};
    try {
        value = ByteArrayConverter<T>()(bytes);
    } catch (const std::invalid_argument&) {
        require(bytes.size() < width, "only a vector shorter than the width is refused");
        return;
    }
    require(bytes.size() >= width, "a vector shorter than the width is refused");
    const ByteVector again = ByteArrayConverter<T>()(value);
    require(again.size() == width, "the encoder writes exactly the width");
    if constexpr (std::is_same_v<T, bool>) {
        require(again[0] == (bytes[0] != 0 ? 1 : 0), "bool reads any non-zero byte as true");
    } else {
#if defined(__i386__)
        // x87 returns quieten signalling NaNs; the other bit patterns still hold.
        if constexpr (std::is_floating_point_v<T>) {
            if (value != value) {
                return;
            }
        }
#endif
        require(std::equal(again.begin(), again.end(), bytes.begin()),
                "decoding reads exactly the first N bytes");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteVector bytes(data, data + size);
    testing_support::forEachType(testing_support::ScalarTypes{}, [&bytes](auto tag) {
        decodeScalar<typename decltype(tag)::type>(bytes);
    });

    const QByteArray array = ByteArrayConverter<QByteArray>()(bytes);
    require(static_cast<std::size_t>(array.size()) == size
                && std::equal(bytes.begin(), bytes.end(),
                              reinterpret_cast<const unsigned char*>(array.constData())),
            "the QByteArray decoder keeps every byte");
    require(ByteArrayConverter<QByteArray>()(array) == bytes, "QByteArray round trip");
    return 0;
}
