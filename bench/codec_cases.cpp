#include "bench_case.h"

#include "../codec/TypeName_p.h"
#include "support/type_lists.h"

#include <SettingsWrapper/ByteArrayConverter.h>

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// The codec against the floor of its job: a scalar's form is one allocation and a copy of N
// bytes, a byte array's form one allocation and a copy of its bytes.

namespace bench {

namespace {

using Zelkar::App::ByteArrayConverter;
using Zelkar::App::ByteVector;

template <std::size_t N>
using Bits = std::conditional_t<
    N == 1, std::uint8_t,
    std::conditional_t<N == 2, std::uint16_t,
                       std::conditional_t<N == 4, std::uint32_t, std::uint64_t>>>;

template <typename T>
constexpr std::size_t width()
{
    if constexpr (std::is_same_v<T, long> || std::is_same_v<T, unsigned long>) {
        return 4;  // the stored form, whatever the host's long
    } else {
        return sizeof(T);
    }
}

// Values with a distinct byte in every position, so a wrong byte order shows.
template <typename T>
T sampleValue()
{
    if constexpr (std::is_same_v<T, bool>) {
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(-1234.5678);
    } else if constexpr (width<T>() == 1) {
        return static_cast<T>(0x5A);
    } else if constexpr (width<T>() == 2) {
        return static_cast<T>(0x1234);
    } else if constexpr (width<T>() == 4) {
        return static_cast<T>(0x12345678);
    } else {
        return static_cast<T>(0x0102030405060708LL);
    }
}

// The floor of an encode: a zero-filled vector of N bytes and a copy of the value's bytes.
// This host is little-endian, so the value's first N bytes are its stored form.
template <typename T>
std::vector<unsigned char> referenceEncode(T value)
{
    std::vector<unsigned char> bytes(width<T>());
    std::memcpy(bytes.data(), &value, width<T>());
    return bytes;
}

template <typename T>
T referenceDecode(const ByteVector& bytes)
{
    constexpr std::size_t n = width<T>();
    if (bytes.size() < n) {
        throw std::invalid_argument("short");
    }
    Bits<n> bits = 0;
    std::memcpy(&bits, bytes.data(), n);
    if constexpr (std::is_same_v<T, bool>) {
        return bits != 0;
    } else if constexpr (std::is_floating_point_v<T>) {
        T value{};
        std::memcpy(&value, &bits, n);
        return value;
    } else if constexpr (std::is_signed_v<T>) {
        return static_cast<T>(static_cast<std::make_signed_t<Bits<n>>>(bits));
    } else {
        return static_cast<T>(bits);
    }
}

template <typename T>
void addScalarCases(std::vector<Case>& cases, const std::string& type)
{
    struct Fixture {
        T value = sampleValue<T>();
        ByteVector bytes = referenceEncode(sampleValue<T>());
    };
    const auto fixture = std::make_shared<Fixture>();
    const std::string n = std::to_string(width<T>());

    Case encode = makeCase(
        {"codec/encode/" + type, "encode " + type + " (" + n + " B)", "vector(" + n + ") + memcpy"},
        fixture,
        [](Fixture& f) {
            benchmark::DoNotOptimize(f.value);
            const ByteVector bytes = ByteArrayConverter<T>()(f.value);
            benchmark::DoNotOptimize(bytes.data());
        },
        [](Fixture& f) {
            benchmark::DoNotOptimize(f.value);
            const std::vector<unsigned char> bytes = referenceEncode(f.value);
            benchmark::DoNotOptimize(bytes.data());
        },
        [](Fixture& f) { return ByteArrayConverter<T>()(f.value) == referenceEncode(f.value); });
    encode.instructionGoal = 1.2;
    encode.allocationRule = Case::AllocationRule::Exactly;
    encode.allocationLimit = 1;
    cases.push_back(std::move(encode));

    Case decode = makeCase(
        {"codec/decode/" + type, "decode " + type + " (" + n + " B)", "size check + memcpy"},
        fixture,
        [](Fixture& f) {
            benchmark::DoNotOptimize(f.bytes.data());
            benchmark::DoNotOptimize(ByteArrayConverter<T>()(f.bytes));
        },
        [](Fixture& f) {
            benchmark::DoNotOptimize(f.bytes.data());
            benchmark::DoNotOptimize(referenceDecode<T>(f.bytes));
        },
        [](Fixture& f) {
            // Compared as stored forms, so that a float compares bit for bit.
            const T decoded = ByteArrayConverter<T>()(f.bytes);
            return referenceEncode(decoded) == f.bytes
                && referenceEncode(referenceDecode<T>(f.bytes)) == f.bytes;
        });
    decode.allocationRule = Case::AllocationRule::Exactly;
    decode.allocationLimit = 0;
    cases.push_back(std::move(decode));
}

QByteArray patternArray(int size)
{
    QByteArray array(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        array[i] = static_cast<char>(i * 7 + 1);
    }
    return array;
}

void copyThroughMalloc(const void* data, std::size_t size)
{
    // malloc and free, not new: the floor being measured is the C allocator's
    void* copy = std::malloc(size);
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(copy, data, size);
    benchmark::DoNotOptimize(copy);
    std::free(copy);
}

void addByteArrayCases(std::vector<Case>& cases, int size, const std::string& label)
{
    struct Fixture {
        QByteArray array;
        ByteVector bytes;
    };
    const auto fixture = std::make_shared<Fixture>();
    fixture->array = patternArray(size);
    fixture->bytes.assign(fixture->array.cbegin(), fixture->array.cend());
    const bool large = size >= 1024 * 1024;

    Case encode = makeCase(
        {"codec/encode/QByteArray/" + label, "encode QByteArray " + label,
         "malloc + memcpy + free"},
        fixture,
        [](Fixture& f) {
            const ByteVector bytes = ByteArrayConverter<QByteArray>()(f.array);
            benchmark::DoNotOptimize(bytes.data());
        },
        [](Fixture& f) {
            copyThroughMalloc(f.array.constData(), static_cast<std::size_t>(f.array.size()));
        },
        [](Fixture& f) { return ByteArrayConverter<QByteArray>()(f.array) == f.bytes; });
    encode.allocationRule = Case::AllocationRule::Exactly;
    encode.allocationLimit = 1;
    if (large) {
        encode.timeGoal = 1.1;
        encode.instructionCalls = 4;
    }
    cases.push_back(std::move(encode));

    Case decode = makeCase(
        {"codec/decode/QByteArray/" + label, "decode QByteArray " + label,
         "malloc + memcpy + free"},
        fixture,
        [](Fixture& f) {
            const QByteArray array = ByteArrayConverter<QByteArray>()(f.bytes);
            benchmark::DoNotOptimize(array.constData());
        },
        [](Fixture& f) { copyThroughMalloc(f.bytes.data(), f.bytes.size()); },
        [](Fixture& f) { return ByteArrayConverter<QByteArray>()(f.bytes) == f.array; });
    decode.allocationRule = Case::AllocationRule::Exactly;
    decode.allocationLimit = 1;
    if (large) {
        decode.timeGoal = 1.1;
        decode.instructionCalls = 4;
    }
    cases.push_back(std::move(decode));
}

// QDataStream writing and reading the same values: what an application would otherwise use.
void addDataStreamPeers(std::vector<Case>& cases)
{
    struct Fixture {
        std::int32_t value = 0x12345678;
        ByteVector valueBytes;
        QByteArray valueStream;
        QByteArray array = patternArray(1024);
        ByteVector arrayBytes;
        QByteArray arrayStream;
    };
    const auto fixture = std::make_shared<Fixture>();
    fixture->valueBytes = ByteArrayConverter<int>()(fixture->value);
    fixture->arrayBytes = ByteArrayConverter<QByteArray>()(fixture->array);
    {
        QDataStream out(&fixture->valueStream, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out << fixture->value;
    }
    {
        QDataStream out(&fixture->arrayStream, QIODevice::WriteOnly);
        out << fixture->array;
    }

    Case encodeInt = makeCase(
        {"codec/encode/int/QDataStream", "encode int (4 B)", "QDataStream << qint32"}, fixture,
        [](Fixture& f) {
            const ByteVector bytes = ByteArrayConverter<int>()(f.value);
            benchmark::DoNotOptimize(bytes.data());
        },
        [](Fixture& f) {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setByteOrder(QDataStream::LittleEndian);
            out << f.value;
            benchmark::DoNotOptimize(bytes.constData());
        },
        [](Fixture& f) {
            return f.valueStream.size() == 4
                && std::memcmp(f.valueStream.constData(), f.valueBytes.data(), 4) == 0;
        });
    encodeInt.peer = true;
    cases.push_back(std::move(encodeInt));

    const auto readInt = [](const Fixture& f) {
        QDataStream in(f.valueStream);
        in.setByteOrder(QDataStream::LittleEndian);
        std::int32_t value = 0;
        in >> value;
        return value;
    };
    Case decodeInt = makeCase(
        {"codec/decode/int/QDataStream", "decode int (4 B)", "QDataStream >> qint32"}, fixture,
        [](Fixture& f) { benchmark::DoNotOptimize(ByteArrayConverter<int>()(f.valueBytes)); },
        [readInt](Fixture& f) { benchmark::DoNotOptimize(readInt(f)); },
        [readInt](Fixture& f) { return readInt(f) == f.value; });
    decodeInt.peer = true;
    cases.push_back(std::move(decodeInt));

    Case encodeArray = makeCase(
        {"codec/encode/QByteArray/1KiB/QDataStream", "encode QByteArray 1 KiB",
         "QDataStream << QByteArray"},
        fixture,
        [](Fixture& f) {
            const ByteVector bytes = ByteArrayConverter<QByteArray>()(f.array);
            benchmark::DoNotOptimize(bytes.data());
        },
        [](Fixture& f) {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << f.array;
            benchmark::DoNotOptimize(bytes.constData());
        },
        [](Fixture& f) { return f.arrayStream.size() == f.array.size() + 4; });
    encodeArray.peer = true;
    cases.push_back(std::move(encodeArray));

    const auto readArray = [](const Fixture& f) {
        QDataStream in(f.arrayStream);
        QByteArray array;
        in >> array;
        return array;
    };
    Case decodeArray = makeCase(
        {"codec/decode/QByteArray/1KiB/QDataStream", "decode QByteArray 1 KiB",
         "QDataStream >> QByteArray"},
        fixture,
        [](Fixture& f) {
            const QByteArray array = ByteArrayConverter<QByteArray>()(f.arrayBytes);
            benchmark::DoNotOptimize(array.constData());
        },
        [readArray](Fixture& f) {
            const QByteArray array = readArray(f);
            benchmark::DoNotOptimize(array.constData());
        },
        [readArray](Fixture& f) { return readArray(f) == f.array; });
    decodeArray.peer = true;
    cases.push_back(std::move(decodeArray));
}

}  // namespace

void addCodecCases(std::vector<Case>& cases)
{
    testing_support::forEachType(testing_support::ScalarTypes{}, [&cases](auto tag) {
        using T = typename decltype(tag)::type;
        addScalarCases<T>(cases, Zelkar::App::codec::typeName<T>());
    });
    addByteArrayCases(cases, 16, "16 B");
    addByteArrayCases(cases, 1024, "1 KiB");
    addByteArrayCases(cases, 1024 * 1024, "1 MiB");
    addDataStreamPeers(cases);
}

}  // namespace bench
