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
#include <functional>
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

    Case write;
    write.id = "storage/QSettingsStorage/setInt+sync";
    write.operation = "QSettingsStorage setInt + sync()";
    write.reference = "QSettings setValue + sync()";
    write.peer = true;
    write.ours = [fixture] {
        fixture->storage->setInt("window/count", ++fixture->counter);
        fixture->storage->sync();
    };
    write.baseline = [fixture] {
        fixture->settings.setValue(QStringLiteral("window/count"),
                                   static_cast<qlonglong>(++fixture->counter));
        fixture->settings.sync();
    };
    write.verify = [fixture] {
        fixture->storage->setInt("window/count", 41);
        fixture->storage->sync();
        QSettings reader(fixture->fileName, QSettings::IniFormat);
        return fixture->storage->getInt("window/count", 0) == 41
            && reader.value(QStringLiteral("window/count")).toLongLong() == 41;
    };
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

    Case set;
    set.id = "storage/int/forceSet/QSettings";
    set.operation = "SettingsWrapper<int>::forceSet over QSettingsStorage";
    set.reference = "QSettings::setValue(key, int)";
    set.peer = true;
    set.ours = [fixture] { fixture->volume.forceSet(42); };
    set.baseline = [fixture] { fixture->settings.setValue(QStringLiteral("audio/volume"), 42); };
    set.verify = [fixture] {
        return fixture->volume.get() == 42
            && fixture->settings.value(QStringLiteral("audio/volume")).toInt() == 42;
    };
    const std::function<bool()> verify = set.verify;
    cases.push_back(std::move(set));

    Case get;
    get.id = "storage/int/get/QSettings";
    get.operation = "SettingsWrapper<int>::get over QSettingsStorage";
    get.reference = "QSettings::value(key).toInt()";
    get.peer = true;
    get.ours = [fixture] { benchmark::DoNotOptimize(fixture->volume.get()); };
    get.baseline = [fixture] {
        benchmark::DoNotOptimize(
            fixture->settings.value(QStringLiteral("audio/volume"), 7).toInt());
    };
    get.verify = verify;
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

    Case set;
    set.id = "settings/QStringList/forceSet/10/ascii/QSettings";
    set.operation = "SettingsWrapper<QStringList>::forceSet 10 items, ASCII";
    set.reference = "QSettings::setValue(key, QStringList)";
    set.peer = true;
    set.ours = [fixture] { fixture->recent.forceSet(fixture->items); };
    set.baseline
        = [fixture] { fixture->settings.setValue(QStringLiteral("files/recent"), fixture->items); };
    set.verify = [fixture] {
        return fixture->recent.get() == fixture->items
            && fixture->settings.value(QStringLiteral("files/recent")).toStringList()
            == fixture->items;
    };
    const std::function<bool()> verify = set.verify;
    cases.push_back(std::move(set));

    Case get;
    get.id = "settings/QStringList/get/10/ascii/QSettings";
    get.operation = "SettingsWrapper<QStringList>::get 10 items, ASCII";
    get.reference = "QSettings::value(key).toStringList()";
    get.peer = true;
    get.ours = [fixture] {
        const QStringList items = fixture->recent.get();
        benchmark::DoNotOptimize(items.constBegin());
    };
    get.baseline = [fixture] {
        const QStringList items
            = fixture->settings.value(QStringLiteral("files/recent")).toStringList();
        benchmark::DoNotOptimize(items.constBegin());
    };
    get.verify = verify;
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
