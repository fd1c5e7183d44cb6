#pragma once

#include <SettingsWrapper/SettingsStorage.h>

#include "support/bits.h"
#include "support/hex.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace testing_support {

// One value of each of a backend's six kinds, written with the matching set… and read with
// the matching get….
using StoredValue
    = std::variant<bool, std::int64_t, std::uint64_t, double, std::string, Zelkar::App::ByteVector>;

struct KeyedValue {
    std::string key;
    StoredValue value;
};

inline bool sameStoredValue(const StoredValue& a, const StoredValue& b)
{
    if (a.index() != b.index()) {
        return false;
    }
    if (const double* x = std::get_if<double>(&a)) {
        return bitsOf(*x) == bitsOf(std::get<double>(b));
    }
    return a == b;
}

inline std::string describeStoredValue(const StoredValue& value)
{
    struct Describe {
        std::string operator()(bool held) const { return held ? "bool true" : "bool false"; }
        std::string operator()(std::int64_t held) const { return "int " + std::to_string(held); }
        std::string operator()(std::uint64_t held) const { return "uint " + std::to_string(held); }
        std::string operator()(double held) const
        {
            char bits[32];
            std::snprintf(bits, sizeof bits, "%016llx",
                          static_cast<unsigned long long>(bitsOf(held)));
            return "double " + std::to_string(held) + " (bits " + bits + ")";
        }
        std::string operator()(const std::string& held) const
        {
            return "text of " + std::to_string(held.size())
                + " bytes: " + hex(Zelkar::App::ByteVector(held.begin(), held.end()));
        }
        std::string operator()(const Zelkar::App::ByteVector& held) const
        {
            return "bytes: " + hex(held);
        }
    };
    return std::visit(Describe{}, value);
}

inline void store(Zelkar::App::SettingsStorage& storage, const KeyedValue& entry)
{
    struct Set {
        Zelkar::App::SettingsStorage& storage;
        const std::string& key;
        void operator()(bool v) const { storage.setBool(key, v); }
        void operator()(std::int64_t v) const { storage.setInt(key, v); }
        void operator()(std::uint64_t v) const { storage.setUInt(key, v); }
        void operator()(double v) const { storage.setDouble(key, v); }
        void operator()(const std::string& v) const { storage.setString(key, v); }
        void operator()(const Zelkar::App::ByteVector& v) const { storage.setBytes(key, v); }
    };
    std::visit(Set{storage, entry.key}, entry.value);
}

// Reads the key with the get… of the kind of `like`, passing a default that differs from
// `like`, so a default returned by mistake shows.
inline StoredValue load(const Zelkar::App::SettingsStorage& storage, const std::string& key,
                        const StoredValue& like)
{
    struct Get {
        const Zelkar::App::SettingsStorage& storage;
        const std::string& key;
        StoredValue operator()(bool v) const { return storage.getBool(key, !v); }
        StoredValue operator()(std::int64_t v) const { return storage.getInt(key, ~v); }
        StoredValue operator()(std::uint64_t v) const { return storage.getUInt(key, ~v); }
        StoredValue operator()(double v) const
        {
            return storage.getDouble(key, v == 12345.0 ? 54321.0 : 12345.0);
        }
        StoredValue operator()(const std::string& v) const
        {
            return storage.getString(key, v + "-default");
        }
        StoredValue operator()(const Zelkar::App::ByteVector& v) const
        {
            Zelkar::App::ByteVector other = v;
            other.push_back(0xDE);
            return storage.getBytes(key, other);
        }
    };
    return std::visit(Get{storage, key}, like);
}

// Values that a backend easily gets wrong: limits, the doubles whose usual text loses bits,
// text with U+0000 and characters outside the BMP, text that looks like something else, empty
// values and bytes with zeros. Keys with `/` make groups in a QSettings file. These are the
// values that the file of release 1.0 holds (data/written_by_1.0.ini); exactValues() adds more.
inline std::vector<KeyedValue> exactValuesOfRelease1_0()
{
    using Limits = std::numeric_limits<double>;
    Zelkar::App::ByteVector everyByte;
    for (int b = 0; b < 256; ++b) {
        everyByte.push_back(static_cast<unsigned char>(b));
    }
    return {
        {"bool/true", true},
        {"bool/false", false},
        {"int/zero", std::int64_t{0}},
        {"int/minus one", std::int64_t{-1}},
        {"int/min", std::numeric_limits<std::int64_t>::min()},
        {"int/max", std::numeric_limits<std::int64_t>::max()},
        {"uint/zero", std::uint64_t{0}},
        {"uint/above int max", std::uint64_t{1} << 63U},
        {"uint/max", std::numeric_limits<std::uint64_t>::max()},
        {"double/zero", 0.0},
        {"double/minus zero", -0.0},
        {"double/tenth", 0.1},
        {"double/third", 1.0 / 3},
        {"double/two to the 60", 1152921504606846976.0},
        {"double/infinity", Limits::infinity()},
        {"double/minus infinity", -Limits::infinity()},
        {"double/quiet nan", Limits::quiet_NaN()},
        {"double/negative nan", fromBits<double>(std::uint64_t{0xFFF8000000000000})},
        {"double/nan payload", fromBits<double>(std::uint64_t{0x7FF80000C0FFEE01})},
        {"double/signalling nan", fromBits<double>(std::uint64_t{0x7FF0000000000001})},
        {"double/smallest denormal", Limits::denorm_min()},
        {"double/largest denormal", fromBits<double>(std::uint64_t{0x000FFFFFFFFFFFFF})},
        {"double/smallest normal", Limits::min()},
        {"double/max", Limits::max()},
        {"double/lowest", Limits::lowest()},
        {"text/empty", std::string()},
        {"text/plain", std::string("volume")},
        {"text/U+0000", std::string("a\0b", 3)},
        {"text/only U+0000", std::string(1, '\0')},
        {"text/outside the BMP",
         std::string("a\xF0\x9F\x98\x80"
                     "b")},
        {"text/accents",
         std::string("Gr\xC3\xBC\xC3\x9F"
                     "e")},
        {"text/number", std::string("42")},
        {"text/bool", std::string("true")},
        {"text/comma", std::string("a, b")},
        {"text/at sign", std::string("@ByteArray(x)")},
        {"text/ini syntax", std::string("  \"q\" ;x=y\\ \t\r\n[group]  ")},
        {"bytes/empty", Zelkar::App::ByteVector()},
        {"bytes/zeros", Zelkar::App::ByteVector{0x00, 0x00, 0x00}},
        {"bytes/every byte", everyByte},
        {"key \xC3\xA4 \xF0\x9F\x98\x80/and = ; spaces",
         std::string("key with UTF-8 and INI syntax")},
    };
}

// The values above, text that looks like a value of another program's type, and the key
// spellings that Qt's INI format treats specially and still reads back as written.
inline std::vector<KeyedValue> exactValues()
{
    std::vector<KeyedValue> values = exactValuesOfRelease1_0();
    const KeyedValue more[] = {
        {"text/streamed look", std::string("@Variant(\x01)")},
        {"General/group General", std::string("[%General]")},
        {"%General/escaped group", std::string("[%25General]")},
        {"%general/escaped lower case", std::string("[%25general]")},
        {"general", std::string("a key named general, outside any group")},
        {"inner/general/key", std::string("general below the first group")},
        {"back\\slash/and 50%", std::string("%5C and %25")},
    };
    values.insert(values.end(), std::begin(more), std::end(more));
    return values;
}

}  // namespace testing_support
