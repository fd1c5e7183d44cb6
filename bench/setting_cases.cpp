#include "bench_case.h"

#include "../codec/TypeName_p.h"
#include "support/type_lists.h"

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

    const auto verify = [](Fixture& f) {
        f.wrapper.forceSet(f.value);
        return f.wrapper.get() == f.value
            && f.storage->getBytes(f.key, f.defaultBytes) == f.valueBytes;
    };

    Case get = makeCase(
        {"settings/QByteArray/get/16B", "SettingsWrapper<QByteArray>::get 16 B",
         "MemoryStorage::getBytes"},
        fixture,
        [](Fixture& f) {
            const QByteArray value = f.wrapper.get();
            benchmark::DoNotOptimize(value.constData());
        },
        [](Fixture& f) {
            const ByteVector value = f.storage->getBytes(f.key, f.defaultBytes);
            benchmark::DoNotOptimize(value.data());
        },
        verify);
    get.allocationRule = Case::AllocationRule::OwnAtMost;
    get.allocationLimit = 2;
    cases.push_back(std::move(get));

    Case set = makeCase(
        {"settings/QByteArray/forceSet/16B", "SettingsWrapper<QByteArray>::forceSet 16 B",
         "MemoryStorage::setBytes"},
        fixture, [](Fixture& f) { f.wrapper.forceSet(f.value); },
        [](Fixture& f) { f.storage->setBytes(f.key, f.valueBytes); }, verify);
    set.allocationRule = Case::AllocationRule::OwnAtMost;
    set.allocationLimit = 1;
    cases.push_back(std::move(set));

    Case roundTrip = makeCase(
        {"settings/QByteArray/roundtrip/16B", "SettingsWrapper<QByteArray> forceSet + get 16 B",
         "MemoryStorage setBytes + getBytes"},
        fixture,
        [](Fixture& f) {
            f.wrapper.forceSet(f.value);
            const QByteArray value = f.wrapper.get();
            benchmark::DoNotOptimize(value.constData());
        },
        [](Fixture& f) {
            f.storage->setBytes(f.key, f.valueBytes);
            const ByteVector value = f.storage->getBytes(f.key, f.defaultBytes);
            benchmark::DoNotOptimize(value.data());
        },
        verify);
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
void addTypedCases(std::vector<Case>& cases, const std::string& type)
{
    struct Fixture {
        std::shared_ptr<SettingsStorage> storage = std::make_shared<MemoryStorage>();
        std::string key = "audio/volume";
        T value = static_cast<T>(42);
        SettingsWrapper<T> wrapper{storage, key, static_cast<T>(7)};
    };
    const auto fixture = std::make_shared<Fixture>();
    directSet(*fixture->storage, fixture->key, fixture->value);
    const auto verify = [](Fixture& f) {
        f.wrapper.forceSet(f.value);
        return f.wrapper.get() == f.value
            && static_cast<T>(directGet(*f.storage, f.key, T{})) == f.value;
    };

    Case get = makeCase(
        {"settings/" + type + "/get", "SettingsWrapper<" + type + ">::get",
         "the backend's get call"},
        fixture, [](Fixture& f) { benchmark::DoNotOptimize(f.wrapper.get()); },
        [](Fixture& f) {
            benchmark::DoNotOptimize(directGet(*f.storage, f.key, static_cast<T>(7)));
        },
        verify);
    get.instructionGoal = 1.7;
    get.allocationRule = Case::AllocationRule::SameAsReference;
    cases.push_back(std::move(get));

    Case set = makeCase(
        {"settings/" + type + "/forceSet", "SettingsWrapper<" + type + ">::forceSet",
         "the backend's set call"},
        fixture,
        [](Fixture& f) {
            benchmark::DoNotOptimize(f.value);
            f.wrapper.forceSet(f.value);
        },
        [](Fixture& f) {
            benchmark::DoNotOptimize(f.value);
            directSet(*f.storage, f.key, f.value);
        },
        verify);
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
    const auto verify = [](Fixture& f) {
        f.wrapper.forceSet(f.value);
        return f.wrapper.get() == f.value && f.storage->getString(f.key, f.defaultUtf8) == f.utf8;
    };

    cases.push_back(makeCase(
        {"settings/QString/get", "SettingsWrapper<QString>::get", "MemoryStorage::getString"},
        fixture,
        [](Fixture& f) {
            const QString value = f.wrapper.get();
            benchmark::DoNotOptimize(value.constData());
        },
        [](Fixture& f) {
            const std::string value = f.storage->getString(f.key, f.defaultUtf8);
            benchmark::DoNotOptimize(value.data());
        },
        verify));
    cases.push_back(makeCase(
        {"settings/QString/forceSet", "SettingsWrapper<QString>::forceSet",
         "MemoryStorage::setString"},
        fixture, [](Fixture& f) { f.wrapper.forceSet(f.value); },
        [](Fixture& f) { f.storage->setString(f.key, f.utf8); }, verify));
}

}  // namespace

void addTypedSettingCases(std::vector<Case>& cases)
{
    testing_support::forEachType(testing_support::ScalarTypes{}, [&cases](auto tag) {
        using T = typename decltype(tag)::type;
        addTypedCases<T>(cases, Zelkar::App::codec::typeName<T>());
    });
    addStringCases(cases);
}

}  // namespace bench
