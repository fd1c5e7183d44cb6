#include "bench_case.h"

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
void addScalarCases(std::vector<Case>& cases, const char* type)
{
    struct Fixture {
        T value = sampleValue<T>();
        ByteVector bytes;
    };
    const auto fixture = std::make_shared<Fixture>();
    fixture->bytes = referenceEncode(fixture->value);
    const std::string n = std::to_string(width<T>());

    Case encode;
    encode.id = std::string("codec/encode/") + type;
    encode.operation = std::string("encode ") + type + " (" + n + " B)";
    encode.reference = "vector(" + n + ") + memcpy";
    encode.ours = [fixture] {
        benchmark::DoNotOptimize(fixture->value);
        const ByteVector bytes = ByteArrayConverter<T>()(fixture->value);
        benchmark::DoNotOptimize(bytes.data());
    };
    encode.baseline = [fixture] {
        benchmark::DoNotOptimize(fixture->value);
        const std::vector<unsigned char> bytes = referenceEncode(fixture->value);
        benchmark::DoNotOptimize(bytes.data());
    };
    encode.verify = [fixture] {
        return ByteArrayConverter<T>()(fixture->value) == referenceEncode(fixture->value);
    };
    encode.instructionGoal = 1.2;
    encode.allocationRule = Case::AllocationRule::Exactly;
    encode.allocationLimit = 1;
    cases.push_back(std::move(encode));

    Case decode;
    decode.id = std::string("codec/decode/") + type;
    decode.operation = std::string("decode ") + type + " (" + n + " B)";
    decode.reference = "size check + memcpy";
    decode.ours = [fixture] {
        benchmark::DoNotOptimize(fixture->bytes.data());
        benchmark::DoNotOptimize(ByteArrayConverter<T>()(fixture->bytes));
    };
    decode.baseline = [fixture] {
        benchmark::DoNotOptimize(fixture->bytes.data());
        benchmark::DoNotOptimize(referenceDecode<T>(fixture->bytes));
    };
    decode.verify = [fixture] {
        // Compared as stored forms, so that a float compares bit for bit.
        const T decoded = ByteArrayConverter<T>()(fixture->bytes);
        return referenceEncode(decoded) == fixture->bytes
            && referenceEncode(referenceDecode<T>(fixture->bytes)) == fixture->bytes;
    };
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

void addByteArrayCases(std::vector<Case>& cases, int size, const char* label)
{
    struct Fixture {
        QByteArray array;
        ByteVector bytes;
    };
    const auto fixture = std::make_shared<Fixture>();
    fixture->array = patternArray(size);
    fixture->bytes.assign(fixture->array.cbegin(), fixture->array.cend());
    const bool large = size >= 1024 * 1024;

    Case encode;
    encode.id = std::string("codec/encode/QByteArray/") + label;
    encode.operation = std::string("encode QByteArray ") + label;
    encode.reference = "malloc + memcpy + free";
    encode.ours = [fixture] {
        const ByteVector bytes = ByteArrayConverter<QByteArray>()(fixture->array);
        benchmark::DoNotOptimize(bytes.data());
    };
    encode.baseline = [fixture] {
        copyThroughMalloc(fixture->array.constData(),
                          static_cast<std::size_t>(fixture->array.size()));
    };
    encode.verify
        = [fixture] { return ByteArrayConverter<QByteArray>()(fixture->array) == fixture->bytes; };
    encode.allocationRule = Case::AllocationRule::Exactly;
    encode.allocationLimit = 1;
    if (large) {
        encode.timeGoal = 1.1;
        encode.instructionCalls = 4;
    }
    cases.push_back(std::move(encode));

    Case decode;
    decode.id = std::string("codec/decode/QByteArray/") + label;
    decode.operation = std::string("decode QByteArray ") + label;
    decode.reference = "malloc + memcpy + free";
    decode.ours = [fixture] {
        const QByteArray array = ByteArrayConverter<QByteArray>()(fixture->bytes);
        benchmark::DoNotOptimize(array.constData());
    };
    decode.baseline
        = [fixture] { copyThroughMalloc(fixture->bytes.data(), fixture->bytes.size()); };
    decode.verify
        = [fixture] { return ByteArrayConverter<QByteArray>()(fixture->bytes) == fixture->array; };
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

    Case encodeInt;
    encodeInt.id = "codec/encode/int/QDataStream";
    encodeInt.operation = "encode int (4 B)";
    encodeInt.reference = "QDataStream << qint32";
    encodeInt.peer = true;
    encodeInt.ours = [fixture] {
        const ByteVector bytes = ByteArrayConverter<int>()(fixture->value);
        benchmark::DoNotOptimize(bytes.data());
    };
    encodeInt.baseline = [fixture] {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out << fixture->value;
        benchmark::DoNotOptimize(bytes.constData());
    };
    encodeInt.verify = [fixture] {
        return fixture->valueStream.size() == 4
            && std::memcmp(fixture->valueStream.constData(), fixture->valueBytes.data(), 4) == 0;
    };
    cases.push_back(std::move(encodeInt));

    Case decodeInt;
    decodeInt.id = "codec/decode/int/QDataStream";
    decodeInt.operation = "decode int (4 B)";
    decodeInt.reference = "QDataStream >> qint32";
    decodeInt.peer = true;
    decodeInt.ours
        = [fixture] { benchmark::DoNotOptimize(ByteArrayConverter<int>()(fixture->valueBytes)); };
    decodeInt.baseline = [fixture] {
        QDataStream in(fixture->valueStream);
        in.setByteOrder(QDataStream::LittleEndian);
        std::int32_t value = 0;
        in >> value;
        benchmark::DoNotOptimize(value);
    };
    decodeInt.verify = [fixture] {
        QDataStream in(fixture->valueStream);
        in.setByteOrder(QDataStream::LittleEndian);
        std::int32_t value = 0;
        in >> value;
        return value == fixture->value;
    };
    cases.push_back(std::move(decodeInt));

    Case encodeArray;
    encodeArray.id = "codec/encode/QByteArray/1KiB/QDataStream";
    encodeArray.operation = "encode QByteArray 1 KiB";
    encodeArray.reference = "QDataStream << QByteArray";
    encodeArray.peer = true;
    encodeArray.ours = [fixture] {
        const ByteVector bytes = ByteArrayConverter<QByteArray>()(fixture->array);
        benchmark::DoNotOptimize(bytes.data());
    };
    encodeArray.baseline = [fixture] {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << fixture->array;
        benchmark::DoNotOptimize(bytes.constData());
    };
    encodeArray.verify
        = [fixture] { return fixture->arrayStream.size() == fixture->array.size() + 4; };
    cases.push_back(std::move(encodeArray));

    Case decodeArray;
    decodeArray.id = "codec/decode/QByteArray/1KiB/QDataStream";
    decodeArray.operation = "decode QByteArray 1 KiB";
    decodeArray.reference = "QDataStream >> QByteArray";
    decodeArray.peer = true;
    decodeArray.ours = [fixture] {
        const QByteArray array = ByteArrayConverter<QByteArray>()(fixture->arrayBytes);
        benchmark::DoNotOptimize(array.constData());
    };
    decodeArray.baseline = [fixture] {
        QDataStream in(fixture->arrayStream);
        QByteArray array;
        in >> array;
        benchmark::DoNotOptimize(array.constData());
    };
    decodeArray.verify = [fixture] {
        QDataStream in(fixture->arrayStream);
        QByteArray array;
        in >> array;
        return array == fixture->array;
    };
    cases.push_back(std::move(decodeArray));
}

}  // namespace

void addCodecCases(std::vector<Case>& cases)
{
    addScalarCases<signed char>(cases, "signed char");
    addScalarCases<char>(cases, "char");
    addScalarCases<unsigned char>(cases, "unsigned char");
    addScalarCases<bool>(cases, "bool");
    addScalarCases<short>(cases, "short");
    addScalarCases<unsigned short>(cases, "unsigned short");
    addScalarCases<int>(cases, "int");
    addScalarCases<unsigned int>(cases, "unsigned int");
    addScalarCases<long>(cases, "long");
    addScalarCases<unsigned long>(cases, "unsigned long");
    addScalarCases<float>(cases, "float");
    addScalarCases<long long>(cases, "long long");
    addScalarCases<unsigned long long>(cases, "unsigned long long");
    addScalarCases<double>(cases, "double");
    addByteArrayCases(cases, 16, "16 B");
    addByteArrayCases(cases, 1024, "1 KiB");
    addByteArrayCases(cases, 1024 * 1024, "1 MiB");
    addDataStreamPeers(cases);
}

}  // namespace bench
