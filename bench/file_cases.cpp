#include "bench_case.h"
#include "file_workloads.h"
#include "sample_settings.h"

#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <utility>

// Whole-file jobs of QSettingsStorage and the typed wrappers over it, against plain QSettings
// and KConfig doing the same job: opening a settings file and reading every key, changing a
// few keys of an open file and syncing, and writing and reading back a long string list. Each
// side works on files of its own, and every file is opened under a name that Qt's cache of
// parsed files has not seen (FreshLink), so every side really reads it.

namespace bench {

namespace {

using Zelkar::App::QSettingsStorage;
using Zelkar::App::SettingsWrapper;

constexpr int sampleKeys = 200;
constexpr int listItems = 1000;

const QString storageFileName = QStringLiteral("storage.ini");
const QString qsettingsFileName = QStringLiteral("qsettings.ini");

// One peer of a workload with the goal that ours is held to against it.
struct Peer {
    std::string name;       // "QSettings"
    std::string reference;  // what the peer does, for the table
    WorkloadSide side;
    std::optional<double> instructionGoal;
    std::optional<double> timeGoal;
};

struct Workload {
    std::string id;
    std::string operation;
    WorkloadSide ours;
    int instructionCalls = 5;
    std::function<void()> allowance;
};

void addWorkload(std::vector<Case>& cases, const Workload& workload, std::vector<Peer> peers)
{
    for (Peer& peer : peers) {
        Case made;
        made.id = workload.id + "/" + peer.name;
        made.operation = workload.operation;
        made.reference = std::move(peer.reference);
        made.ours = workload.ours.run;
        made.baseline = peer.side.run;
        made.verify = [ours = workload.ours.verify, theirs = peer.side.verify] {
            return ours() && theirs();
        };
        made.allowance = workload.allowance;
        made.instructionGoal = peer.instructionGoal;
        made.timeGoal = peer.timeGoal;
        made.instructionCalls = workload.instructionCalls;
        made.peer = true;
        cases.push_back(std::move(made));
    }
}

// Reads every key of `sample` through the typed wrappers; whether each equals the sample.
bool readAllWithWrappers(const SampleSettings& sample,
                         const std::shared_ptr<QSettingsStorage>& storage)
{
    bool same = true;
    const auto readColumn = [&](const auto& column) {
        using T = typename std::decay_t<decltype(column.values)>::value_type;
        for (std::size_t i = 0; i < column.keys.size(); ++i) {
            const T value = SettingsWrapper<T>(storage, column.keys[i], T()).get();
            same = same && value == column.values[i];
        }
    };
    readColumn(sample.numbers);
    readColumn(sample.texts);
    readColumn(sample.lists);
    readColumn(sample.bytes);
    return same;
}

// Reads every key of `sample` with QSettings::value() and the conversion to the wrapper's
// type; whether each equals the sample. The lists are this library's text, which QSettings
// reads as a list of that one text.
bool readAllWithQSettings(const SampleSettings& sample, const QSettings& settings)
{
    bool same = true;
    for (std::size_t i = 0; i < sample.numbers.keys.size(); ++i) {
        same = same && settings.value(sample.numbers.qtKeys[i]).toInt() == sample.numbers.values[i];
    }
    for (std::size_t i = 0; i < sample.texts.keys.size(); ++i) {
        same = same && settings.value(sample.texts.qtKeys[i]).toString() == sample.texts.values[i];
    }
    for (std::size_t i = 0; i < sample.lists.keys.size(); ++i) {
        same = same && settings.value(sample.lists.qtKeys[i]).toStringList().size() == 1;
    }
    for (std::size_t i = 0; i < sample.bytes.keys.size(); ++i) {
        same = same
            && settings.value(sample.bytes.qtKeys[i]).toByteArray() == sample.bytes.values[i];
    }
    return same;
}

void addReadAll(std::vector<Case>& cases)
{
    const auto workspace = std::make_shared<Workspace>();
    const auto sample = std::make_shared<const SampleSettings>(makeSample(sampleKeys));
    const QString fileName = workspace->path(storageFileName);
    writeWithStorage(*sample, fileName);

    const auto oursRead = [workspace, sample, fileName] {
        const FreshLink name(fileName, workspace->directory());
        return readAllWithWrappers(*sample, std::make_shared<QSettingsStorage>(name.fileName()));
    };
    const auto qsettingsRead = [workspace, sample, fileName] {
        const FreshLink name(fileName, workspace->directory());
        const QSettings settings(name.fileName(), QSettings::IniFormat);
        return readAllWithQSettings(*sample, settings);
    };

    // What the string-list form takes beyond a peer that reads the list's stored text as it
    // stands: each item's Base64 back to its UTF-8, and that to a QString.
    const auto parts = std::make_shared<QByteArrayList>();
    for (const QStringList& list : sample->lists.values) {
        for (const QString& item : list) {
            parts->append(item.toUtf8().toBase64());
        }
    }
    const auto allowance = [parts] {
        int size = 0;
        for (const QByteArray& part : *parts) {
            size += QString::fromUtf8(QByteArray::fromBase64(part)).size();
        }
        benchmark::DoNotOptimize(size);
    };

    Workload workload{"file/open+read/200",
                      "open a 200-key INI file, read each key through the typed wrappers",
                      {[oursRead] { benchmark::DoNotOptimize(oursRead()); }, oursRead},
                      10,
                      allowance};
    std::vector<Peer> peers;
    peers.push_back(
        {"QSettings",
         "QSettings opens it, value(key) + toInt() etc. per key",
         {[qsettingsRead] { benchmark::DoNotOptimize(qsettingsRead()); }, qsettingsRead},
         1.0,
         1.0});
#ifdef SETTINGSWRAPPER_BENCH_HAVE_KCONFIG
    peers.push_back({"KConfig", "KConfig opens its file, readEntry per key",
                     kconfigReadAll(workspace, sample), std::nullopt, std::nullopt});
#endif
    addWorkload(cases, workload, std::move(peers));
}

void addChangeAndSync(std::vector<Case>& cases)
{
    const auto workspace = std::make_shared<Workspace>();
    const auto input = std::make_shared<ChangeInput>();
    input->stored = makeSample(sampleKeys);
    input->changes = {makeSample(sampleKeys, 1), makeSample(sampleKeys, 2)};

    struct Ours {
        std::shared_ptr<QSettingsStorage> storage;
        std::vector<SettingsWrapper<int>> numbers;
        std::vector<SettingsWrapper<QString>> texts;
        std::vector<SettingsWrapper<QStringList>> lists;
        std::vector<SettingsWrapper<QByteArray>> bytes;
        std::size_t turn = 0;
    };
    const QString oursFile = workspace->path(storageFileName);
    writeWithStorage(input->stored, oursFile);
    const auto ours = std::make_shared<Ours>();
    ours->storage = std::make_shared<QSettingsStorage>(oursFile);
    const auto wrap = [&](auto& wrappers, const auto& column) {
        for (std::size_t i = 0; i < input->perKind; ++i) {
            wrappers.emplace_back(ours->storage, column.keys[i]);
        }
    };
    wrap(ours->numbers, input->stored.numbers);
    wrap(ours->texts, input->stored.texts);
    wrap(ours->lists, input->stored.lists);
    wrap(ours->bytes, input->stored.bytes);

    const auto oursChange = [ours, input] {
        const SampleSettings& values = input->changes[ours->turn++ % 2];
        for (std::size_t i = 0; i < input->perKind; ++i) {
            ours->numbers[i].forceSet(values.numbers.values[i]);
            ours->texts[i].forceSet(values.texts.values[i]);
            ours->lists[i].forceSet(values.lists.values[i]);
            ours->bytes[i].forceSet(values.bytes.values[i]);
        }
        ours->storage->sync();
    };
    // The changed keys read back from a new storage, the others as they were.
    const auto oursVerify = [ours, input, workspace, oursFile, oursChange] {
        oursChange();
        SampleSettings expected = input->stored;
        const SampleSettings& written = input->changes[(ours->turn - 1) % 2];
        for (std::size_t i = 0; i < input->perKind; ++i) {
            expected.numbers.values[i] = written.numbers.values[i];
            expected.texts.values[i] = written.texts.values[i];
            expected.lists.values[i] = written.lists.values[i];
            expected.bytes.values[i] = written.bytes.values[i];
        }
        const FreshLink name(oursFile, workspace->directory());
        return readsBackWithStorage(expected, name.fileName());
    };

    struct Plain {
        std::unique_ptr<QSettings> settings;
        std::size_t turn = 0;
    };
    const QString plainFile = workspace->path(qsettingsFileName);
    QFile::copy(oursFile, plainFile);
    const auto plain = std::make_shared<Plain>();
    plain->settings = std::make_unique<QSettings>(plainFile, QSettings::IniFormat);
    const auto plainChange = [plain, input] {
        const SampleSettings& values = input->changes[plain->turn++ % 2];
        QSettings& settings = *plain->settings;
        for (std::size_t i = 0; i < input->perKind; ++i) {
            settings.setValue(values.numbers.qtKeys[i], values.numbers.values[i]);
            settings.setValue(values.texts.qtKeys[i], values.texts.values[i]);
            settings.setValue(values.lists.qtKeys[i], values.lists.values[i]);
            settings.setValue(values.bytes.qtKeys[i], values.bytes.values[i]);
        }
        settings.sync();
    };
    const auto plainVerify = [plain, input, workspace, plainFile, plainChange] {
        plainChange();
        const SampleSettings& written = input->changes[(plain->turn - 1) % 2];
        const FreshLink name(plainFile, workspace->directory());
        const QSettings reader(name.fileName(), QSettings::IniFormat);
        const std::size_t last = input->stored.numbers.keys.size() - 1;
        return reader.status() == QSettings::NoError
            && reader.value(written.numbers.qtKeys[0]).toInt() == written.numbers.values[0]
            && reader.value(written.lists.qtKeys[0]).toStringList() == written.lists.values[0]
            && reader.value(input->stored.numbers.qtKeys[last]).toInt()
            == input->stored.numbers.values[last];
    };

    Workload workload{"file/change+sync/20-of-200",
                      "change 20 keys of an open 200-key file through the wrappers, sync()",
                      {oursChange, oursVerify},
                      10,
                      {}};
    std::vector<Peer> peers;
    peers.push_back(
        {"QSettings", "QSettings setValue x20 + sync()", {plainChange, plainVerify}, 1.0, 1.0});
#ifdef SETTINGSWRAPPER_BENCH_HAVE_KCONFIG
    peers.push_back({"KConfig", "KConfig writeEntry x20 + sync()",
                     kconfigChangeAndSync(workspace, input), std::nullopt, std::nullopt});
#endif
    addWorkload(cases, workload, std::move(peers));
}

void addListRoundTrip(std::vector<Case>& cases)
{
    const auto workspace = std::make_shared<Workspace>();
    const auto input = std::make_shared<ListInput>();
    input->lists = {pathList(listItems, 1), pathList(listItems, 2)};
    const QString key = QStringLiteral("files/recent");

    struct Ours {
        QString fileName;
        std::shared_ptr<QSettingsStorage> storage;
        std::optional<SettingsWrapper<QStringList>> recent;
        std::size_t turn = 0;
    };
    const auto ours = std::make_shared<Ours>();
    ours->fileName = workspace->path(storageFileName);
    ours->storage = std::make_shared<QSettingsStorage>(ours->fileName);
    ours->recent.emplace(ours->storage, key);
    // The list read back from a new storage under a fresh name, as the next start would.
    const auto oursRoundTrip = [ours, input, workspace, key] {
        ours->recent->forceSet(input->lists[ours->turn++ % 2]);
        ours->storage->sync();
        const FreshLink name(ours->fileName, workspace->directory());
        return SettingsWrapper<QStringList>(std::make_shared<QSettingsStorage>(name.fileName()),
                                            key)
            .get();
    };

    struct Plain {
        QString fileName;
        std::unique_ptr<QSettings> settings;
        std::size_t turn = 0;
    };
    const auto plain = std::make_shared<Plain>();
    plain->fileName = workspace->path(qsettingsFileName);
    plain->settings = std::make_unique<QSettings>(plain->fileName, QSettings::IniFormat);
    const auto plainRoundTrip = [plain, input, workspace, key] {
        plain->settings->setValue(key, input->lists[plain->turn++ % 2]);
        plain->settings->sync();
        const FreshLink name(plain->fileName, workspace->directory());
        return QSettings(name.fileName(), QSettings::IniFormat).value(key).toStringList();
    };

    // What the string-list form takes beyond any peer: each item's UTF-8 in Base64 on the way
    // out, and back on the way in.
    const auto parts = std::make_shared<QByteArrayList>();
    for (const QString& item : input->lists[0]) {
        parts->append(item.toUtf8().toBase64());
    }
    const auto allowance = [input, parts] {
        int size = 0;
        for (const QString& item : input->lists[0]) {
            size += item.toUtf8().toBase64().size();
        }
        for (const QByteArray& part : *parts) {
            size += QString::fromUtf8(QByteArray::fromBase64(part)).size();
        }
        benchmark::DoNotOptimize(size);
    };

    Workload workload{
        "file/list-write+read/1000",
        "SettingsWrapper<QStringList> 1000 items: forceSet + sync(), new storage + get",
        {[oursRoundTrip] { benchmark::DoNotOptimize(oursRoundTrip().constBegin()); },
         [ours, input, oursRoundTrip] {
             const QStringList read = oursRoundTrip();
             return read == input->lists[(ours->turn - 1) % 2];
         }},
        5,
        allowance};
    std::vector<Peer> peers;
    peers.push_back({"QSettings",
                     "QSettings setValue(QStringList) + sync(), new QSettings + toStringList()",
                     {[plainRoundTrip] { benchmark::DoNotOptimize(plainRoundTrip().constBegin()); },
                      [plain, input, plainRoundTrip] {
                          const QStringList read = plainRoundTrip();
                          return read == input->lists[(plain->turn - 1) % 2];
                      }},
                     std::nullopt,
                     std::nullopt});
#ifdef SETTINGSWRAPPER_BENCH_HAVE_KCONFIG
    peers.push_back({"KConfig", "KConfig writeEntry(QStringList) + sync(), new KConfig + readEntry",
                     kconfigListRoundTrip(workspace, input), 1.0, std::nullopt});
#endif
    addWorkload(cases, workload, std::move(peers));
}

}  // namespace

void addFileWorkloadCases(std::vector<Case>& cases)
{
    addReadAll(cases);
    addChangeAndSync(cases);
    addListRoundTrip(cases);
}

}  // namespace bench
