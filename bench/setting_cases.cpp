#include "bench_case.h"

#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

// The wrappers against the same in-memory backend called directly with ready arguments: the
// difference is what the wrapper itself costs (its share of the backend, its conversions).

namespace bench {

namespace {

using Zelkar::App::ByteVector;
using Zelkar::App::MemoryStorage;
using Zelkar::App::SettingsStorage;
using Zelkar::App::SettingsWrapper;

QByteArray patternArray(int size, int seed)
{
    QByteArray array(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        array[i] = static_cast<char>(i * 7 + seed);
    }
    return array;
}

ByteVector bytesOf(const QByteArray& array)
{
    return ByteVector(array.cbegin(), array.cend());
}

}  // namespace

void addByteArraySettingCases(std::vector<Case>& cases)
{
    struct Fixture {
        std::shared_ptr<SettingsStorage> storage = std::make_shared<MemoryStorage>();
        std::string key = "window/geometry";
        QByteArray value = patternArray(16, 3);
        ByteVector valueBytes = bytesOf(value);
        ByteVector defaultBytes = bytesOf(patternArray(16, 5));
        SettingsWrapper<QByteArray> wrapper{storage, key, patternArray(16, 5)};
    };
    const auto fixture = std::make_shared<Fixture>();
    fixture->storage->setBytes(fixture->key, fixture->valueBytes);

    const auto verify = [fixture] {
        fixture->wrapper.forceSet(fixture->value);
        return fixture->wrapper.get() == fixture->value
            && fixture->storage->getBytes(fixture->key, fixture->defaultBytes)
            == fixture->valueBytes;
    };

    Case get;
    get.id = "settings/QByteArray/get/16B";
    get.operation = "SettingsWrapper<QByteArray>::get 16 B";
    get.reference = "MemoryStorage::getBytes";
    get.ours = [fixture] {
        const QByteArray value = fixture->wrapper.get();
        benchmark::DoNotOptimize(value.constData());
    };
    get.baseline = [fixture] {
        const ByteVector value = fixture->storage->getBytes(fixture->key, fixture->defaultBytes);
        benchmark::DoNotOptimize(value.data());
    };
    get.verify = verify;
    get.allocationRule = Case::AllocationRule::OwnAtMost;
    get.allocationLimit = 2;
    cases.push_back(std::move(get));

    Case set;
    set.id = "settings/QByteArray/forceSet/16B";
    set.operation = "SettingsWrapper<QByteArray>::forceSet 16 B";
    set.reference = "MemoryStorage::setBytes";
    set.ours = [fixture] { fixture->wrapper.forceSet(fixture->value); };
    set.baseline = [fixture] { fixture->storage->setBytes(fixture->key, fixture->valueBytes); };
    set.verify = verify;
    set.allocationRule = Case::AllocationRule::OwnAtMost;
    set.allocationLimit = 1;
    cases.push_back(std::move(set));

    Case roundTrip;
    roundTrip.id = "settings/QByteArray/roundtrip/16B";
    roundTrip.operation = "SettingsWrapper<QByteArray> forceSet + get 16 B";
    roundTrip.reference = "MemoryStorage setBytes + getBytes";
    roundTrip.ours = [fixture] {
        fixture->wrapper.forceSet(fixture->value);
        const QByteArray value = fixture->wrapper.get();
        benchmark::DoNotOptimize(value.constData());
    };
    roundTrip.baseline = [fixture] {
        fixture->storage->setBytes(fixture->key, fixture->valueBytes);
        const ByteVector value = fixture->storage->getBytes(fixture->key, fixture->defaultBytes);
        benchmark::DoNotOptimize(value.data());
    };
    roundTrip.verify = verify;
    roundTrip.instructionGoal = 2.6;
    roundTrip.allocationRule = Case::AllocationRule::OwnAtMost;
    roundTrip.allocationLimit = 3;
    cases.push_back(std::move(roundTrip));
}

namespace {

template <typename T>
constexpr bool storedSigned = std::is_signed_v<T> || std::is_same_v<T, char>;

// The backend operation that the typed wrapper for T makes, called directly.
template <typename T>
auto directGet(const SettingsStorage& storage, const std::string& key, T defaultValue)
{
    if constexpr (std::is_same_v<T, bool>) {
        return storage.getBool(key, defaultValue);
    } else if constexpr (std::is_floating_point_v<T>) {
        return storage.getDouble(key, static_cast<double>(defaultValue));
    } else if constexpr (storedSigned<T>) {
        return storage.getInt(key, static_cast<std::int64_t>(defaultValue));
    } else {
        return storage.getUInt(key, static_cast<std::uint64_t>(defaultValue));
    }
}

template <typename T>
void directSet(SettingsStorage& storage, const std::string& key, T value)
{
    if constexpr (std::is_same_v<T, bool>) {
        storage.setBool(key, value);
    } else if constexpr (std::is_floating_point_v<T>) {
        storage.setDouble(key, static_cast<double>(value));
    } else if constexpr (storedSigned<T>) {
        storage.setInt(key, static_cast<std::int64_t>(value));
    } else {
        storage.setUInt(key, static_cast<std::uint64_t>(value));
    }
}

template <typename T>
void addTypedCases(std::vector<Case>& cases, const char* type)
{
    struct Fixture {
        std::shared_ptr<SettingsStorage> storage = std::make_shared<MemoryStorage>();
        std::string key = "audio/volume";
        T value = static_cast<T>(42);
        SettingsWrapper<T> wrapper{storage, key, static_cast<T>(7)};
    };
    const auto fixture = std::make_shared<Fixture>();
    directSet(*fixture->storage, fixture->key, fixture->value);
    const auto verify = [fixture] {
        fixture->wrapper.forceSet(fixture->value);
        return fixture->wrapper.get() == fixture->value
            && static_cast<T>(directGet(*fixture->storage, fixture->key, T{})) == fixture->value;
    };

    Case get;
    get.id = std::string("settings/") + type + "/get";
    get.operation = std::string("SettingsWrapper<") + type + ">::get";
    get.reference = "the backend's get call";
    get.ours = [fixture] { benchmark::DoNotOptimize(fixture->wrapper.get()); };
    get.baseline = [fixture] {
        benchmark::DoNotOptimize(directGet(*fixture->storage, fixture->key, static_cast<T>(7)));
    };
    get.verify = verify;
    get.instructionGoal = 1.7;
    get.allocationRule = Case::AllocationRule::SameAsReference;
    cases.push_back(std::move(get));

    Case set;
    set.id = std::string("settings/") + type + "/forceSet";
    set.operation = std::string("SettingsWrapper<") + type + ">::forceSet";
    set.reference = "the backend's set call";
    set.ours = [fixture] {
        benchmark::DoNotOptimize(fixture->value);
        fixture->wrapper.forceSet(fixture->value);
    };
    set.baseline = [fixture] {
        benchmark::DoNotOptimize(fixture->value);
        directSet(*fixture->storage, fixture->key, fixture->value);
    };
    set.verify = verify;
    set.instructionGoal = 1.7;
    set.allocationRule = Case::AllocationRule::SameAsReference;
    cases.push_back(std::move(set));
}

void addStringCases(std::vector<Case>& cases)
{
    struct Fixture {
        std::shared_ptr<SettingsStorage> storage = std::make_shared<MemoryStorage>();
        std::string key = "user/name";
        QString value = QString::fromUtf8("J\xc3\xbcrgen M\xc3\xbcller-L\xc3\xbc"
                                          "denscheid");
        std::string utf8 = value.toStdString();
        std::string defaultUtf8 = "nobody";
        SettingsWrapper<QString> wrapper{storage, key, QStringLiteral("nobody")};
    };
    const auto fixture = std::make_shared<Fixture>();
    fixture->storage->setString(fixture->key, fixture->utf8);
    const auto verify = [fixture] {
        fixture->wrapper.forceSet(fixture->value);
        return fixture->wrapper.get() == fixture->value
            && fixture->storage->getString(fixture->key, fixture->defaultUtf8) == fixture->utf8;
    };

    Case get;
    get.id = "settings/QString/get";
    get.operation = "SettingsWrapper<QString>::get";
    get.reference = "MemoryStorage::getString";
    get.ours = [fixture] {
        const QString value = fixture->wrapper.get();
        benchmark::DoNotOptimize(value.constData());
    };
    get.baseline = [fixture] {
        const std::string value = fixture->storage->getString(fixture->key, fixture->defaultUtf8);
        benchmark::DoNotOptimize(value.data());
    };
    get.verify = verify;
    cases.push_back(std::move(get));

    Case set;
    set.id = "settings/QString/forceSet";
    set.operation = "SettingsWrapper<QString>::forceSet";
    set.reference = "MemoryStorage::setString";
    set.ours = [fixture] { fixture->wrapper.forceSet(fixture->value); };
    set.baseline = [fixture] { fixture->storage->setString(fixture->key, fixture->utf8); };
    set.verify = verify;
    cases.push_back(std::move(set));
}

}  // namespace

void addTypedSettingCases(std::vector<Case>& cases)
{
    addTypedCases<bool>(cases, "bool");
    addTypedCases<char>(cases, "char");
    addTypedCases<signed char>(cases, "signed char");
    addTypedCases<unsigned char>(cases, "unsigned char");
    addTypedCases<short>(cases, "short");
    addTypedCases<unsigned short>(cases, "unsigned short");
    addTypedCases<int>(cases, "int");
    addTypedCases<unsigned int>(cases, "unsigned int");
    addTypedCases<long>(cases, "long");
    addTypedCases<unsigned long>(cases, "unsigned long");
    addTypedCases<long long>(cases, "long long");
    addTypedCases<unsigned long long>(cases, "unsigned long long");
    addTypedCases<float>(cases, "float");
    addTypedCases<double>(cases, "double");
    addStringCases(cases);
}

}  // namespace bench
