#include "bench_case.h"

#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

// The file backend and the wrappers over it against QSettings doing the same job on the same
// file. Both objects open one path, so Qt gives them one shared cache of that file and both
// write the same content.

namespace bench {

namespace {

using Zelkar::App::MemoryStorage;
using Zelkar::App::QSettingsStorage;
using Zelkar::App::SettingsStorage;
using Zelkar::App::SettingsWrapper;

struct FileFixture {
    FileFixture()
    {
        if (!directory.isValid()) {
            throw std::runtime_error("cannot create a temporary folder");
        }
    }

    QTemporaryDir directory;
    QString fileName = directory.filePath(QStringLiteral("bench.ini"));
    std::shared_ptr<QSettingsStorage> storage = std::make_shared<QSettingsStorage>(fileName);
    QSettings settings{fileName, QSettings::IniFormat};
    std::int64_t counter = 0;
};

void addWriteAndSync(std::vector<Case>& cases)
{
    const auto fixture = std::make_shared<FileFixture>();

    Case write = makeCase(
        {"storage/QSettingsStorage/setInt+sync", "QSettingsStorage setInt + sync()",
         "QSettings setValue + sync()"},
        fixture,
        [](FileFixture& f) {
            f.storage->setInt("window/count", ++f.counter);
            f.storage->sync();
        },
        [](FileFixture& f) {
            f.settings.setValue(QStringLiteral("window/count"),
                                static_cast<qlonglong>(++f.counter));
            f.settings.sync();
        },
        [](FileFixture& f) {
            f.storage->setInt("window/count", 41);
            f.storage->sync();
            QSettings reader(f.fileName, QSettings::IniFormat);
            return f.storage->getInt("window/count", 0) == 41
                && reader.value(QStringLiteral("window/count")).toLongLong() == 41;
        });
    write.peer = true;
    write.timeGoal = 1.1;
    write.instructionCalls = 10;
    cases.push_back(std::move(write));
}

void addTypedPeers(std::vector<Case>& cases)
{
    struct Fixture : FileFixture {
        SettingsWrapper<int> volume{storage, "audio/volume", 7};
    };
    const auto fixture = std::make_shared<Fixture>();
    fixture->volume.forceSet(42);
    fixture->settings.setValue(QStringLiteral("audio/volume"), 42);

    const auto verify = [](Fixture& f) {
        return f.volume.get() == 42
            && f.settings.value(QStringLiteral("audio/volume")).toInt() == 42;
    };

    Case set = makeCase(
        {"storage/int/forceSet/QSettings", "SettingsWrapper<int>::forceSet over QSettingsStorage",
         "QSettings::setValue(key, int)"},
        fixture, [](Fixture& f) { f.volume.forceSet(42); },
        [](Fixture& f) { f.settings.setValue(QStringLiteral("audio/volume"), 42); }, verify);
    set.peer = true;
    cases.push_back(std::move(set));

    Case get = makeCase(
        {"storage/int/get/QSettings", "SettingsWrapper<int>::get over QSettingsStorage",
         "QSettings::value(key).toInt()"},
        fixture, [](Fixture& f) { benchmark::DoNotOptimize(f.volume.get()); },
        [](Fixture& f) {
            benchmark::DoNotOptimize(f.settings.value(QStringLiteral("audio/volume"), 7).toInt());
        },
        verify);
    get.peer = true;
    cases.push_back(std::move(get));
}

void addStringListPeers(std::vector<Case>& cases)
{
    struct Fixture : FileFixture {
        std::shared_ptr<SettingsStorage> memory = std::make_shared<MemoryStorage>();
        QStringList items;
        SettingsWrapper<QStringList> recent{memory, "files/recent", {}};
    };
    const auto fixture = std::make_shared<Fixture>();
    for (int i = 0; i < 10; ++i) {
        fixture->items.append(
            QString::fromLatin1("/home/user/notes-%1.txt").arg(i, 4, 10, QLatin1Char('0')));
    }
    fixture->recent.forceSet(fixture->items);
    fixture->settings.setValue(QStringLiteral("files/recent"), fixture->items);

    const auto verify = [](Fixture& f) {
        return f.recent.get() == f.items
            && f.settings.value(QStringLiteral("files/recent")).toStringList() == f.items;
    };

    Case set = makeCase(
        {"settings/QStringList/forceSet/10/ascii/QSettings",
         "SettingsWrapper<QStringList>::forceSet 10 items, ASCII",
         "QSettings::setValue(key, QStringList)"},
        fixture, [](Fixture& f) { f.recent.forceSet(f.items); },
        [](Fixture& f) { f.settings.setValue(QStringLiteral("files/recent"), f.items); }, verify);
    set.peer = true;
    cases.push_back(std::move(set));

    Case get = makeCase(
        {"settings/QStringList/get/10/ascii/QSettings",
         "SettingsWrapper<QStringList>::get 10 items, ASCII",
         "QSettings::value(key).toStringList()"},
        fixture,
        [](Fixture& f) {
            const QStringList items = f.recent.get();
            benchmark::DoNotOptimize(items.constBegin());
        },
        [](Fixture& f) {
            const QStringList items
                = f.settings.value(QStringLiteral("files/recent")).toStringList();
            benchmark::DoNotOptimize(items.constBegin());
        },
        verify);
    get.peer = true;
    cases.push_back(std::move(get));
}

}  // namespace

void addStorageCases(std::vector<Case>& cases)
{
    addWriteAndSync(cases);
    addTypedPeers(cases);
    addStringListPeers(cases);
}

}  // namespace bench
