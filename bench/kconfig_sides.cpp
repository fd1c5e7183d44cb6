#include "file_workloads.h"
#include "large_file.h"
#include "sample_settings.h"

#include <benchmark/benchmark.h>

#include <KConfig>
#include <KConfigGroup>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// KConfig doing the jobs of the file workloads on files in its own form. SimpleConfig: one
// file, without the global and system-wide files that a full KConfig would merge in.

namespace bench {

namespace {

const QString kconfigFileName = QStringLiteral("kconfig.rc");

// A column's keys split into KConfig's group and key.
struct GroupKeys {
    std::vector<QString> groups;
    std::vector<QString> names;
};

template <typename T>
GroupKeys splitKeys(const SampleColumn<T>& column)
{
    GroupKeys split;
    for (const QString& key : column.qtKeys) {
        const int slash = key.indexOf(QLatin1Char('/'));
        split.groups.push_back(key.left(slash));
        split.names.push_back(key.mid(slash + 1));
    }
    return split;
}

struct SampleKeys {
    explicit SampleKeys(const SampleSettings& sample)
        : numbers(splitKeys(sample.numbers)), texts(splitKeys(sample.texts)),
          lists(splitKeys(sample.lists)), bytes(splitKeys(sample.bytes))
    {
    }
    GroupKeys numbers;
    GroupKeys texts;
    GroupKeys lists;
    GroupKeys bytes;
};

template <typename T>
void writeColumn(KConfig& config, const GroupKeys& keys, const std::vector<T>& values,
                 std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        KConfigGroup(&config, keys.groups[i]).writeEntry(keys.names[i], values[i]);
    }
}

void writeSample(KConfig& config, const SampleKeys& keys, const SampleSettings& values,
                 std::size_t perKind)
{
    writeColumn(config, keys.numbers, values.numbers.values, perKind);
    writeColumn(config, keys.texts, values.texts.values, perKind);
    writeColumn(config, keys.lists, values.lists.values, perKind);
    writeColumn(config, keys.bytes, values.bytes.values, perKind);
}

template <typename T>
bool columnReadsBack(const KConfig& config, const GroupKeys& keys, const std::vector<T>& values)
{
    bool same = true;
    for (std::size_t i = 0; i < values.size(); ++i) {
        same = same
            && KConfigGroup(&config, keys.groups[i]).readEntry(keys.names[i], T()) == values[i];
    }
    return same;
}

bool readsBack(const KConfig& config, const SampleKeys& keys, const SampleSettings& sample)
{
    return columnReadsBack(config, keys.numbers, sample.numbers.values)
        && columnReadsBack(config, keys.texts, sample.texts.values)
        && columnReadsBack(config, keys.lists, sample.lists.values)
        && columnReadsBack(config, keys.bytes, sample.bytes.values);
}

QString writeSampleFile(const Workspace& workspace, const SampleKeys& keys,
                        const SampleSettings& sample)
{
    const QString fileName = workspace.path(kconfigFileName);
    KConfig config(fileName, KConfig::SimpleConfig);
    writeSample(config, keys, sample, sample.numbers.values.size());
    config.sync();
    return fileName;
}

}  // namespace

WorkloadSide kconfigReadAll(const std::shared_ptr<Workspace>& workspace,
                            const std::shared_ptr<const SampleSettings>& sample)
{
    const auto keys = std::make_shared<const SampleKeys>(*sample);
    const QString fileName = writeSampleFile(*workspace, *keys, *sample);
    const auto read = [workspace, sample, keys, fileName] {
        const FreshLink name(fileName, workspace->directory());
        const KConfig config(name.fileName(), KConfig::SimpleConfig);
        return readsBack(config, *keys, *sample);
    };
    return {[read] { benchmark::DoNotOptimize(read()); }, read};
}

WorkloadSide kconfigChangeAndSync(const std::shared_ptr<Workspace>& workspace,
                                  const std::shared_ptr<const ChangeInput>& input)
{
    struct Fixture {
        SampleKeys keys;
        QString fileName;
        std::unique_ptr<KConfig> config;
        std::size_t turn = 0;
    };
    const auto fixture = std::make_shared<Fixture>(Fixture{SampleKeys(input->stored), {}, {}});
    fixture->fileName = writeSampleFile(*workspace, fixture->keys, input->stored);
    fixture->config = std::make_unique<KConfig>(fixture->fileName, KConfig::SimpleConfig);

    const auto change = [fixture, input] {
        writeSample(*fixture->config, fixture->keys, input->changes[fixture->turn++ % 2],
                    input->perKind);
        fixture->config->sync();
    };
    const auto verify = [fixture, input, workspace, change] {
        change();
        SampleSettings expected = input->stored;
        const SampleSettings& written = input->changes[(fixture->turn - 1) % 2];
        for (std::size_t i = 0; i < input->perKind; ++i) {
            expected.numbers.values[i] = written.numbers.values[i];
            expected.texts.values[i] = written.texts.values[i];
            expected.lists.values[i] = written.lists.values[i];
            expected.bytes.values[i] = written.bytes.values[i];
        }
        const FreshLink name(fixture->fileName, workspace->directory());
        const KConfig reader(name.fileName(), KConfig::SimpleConfig);
        return readsBack(reader, fixture->keys, expected);
    };
    return {change, verify};
}

WorkloadSide kconfigListRoundTrip(const std::shared_ptr<Workspace>& workspace,
                                  const std::shared_ptr<const ListInput>& input)
{
    struct Fixture {
        QString fileName;
        std::unique_ptr<KConfig> config;
        std::size_t turn = 0;
    };
    const auto fixture = std::make_shared<Fixture>();
    fixture->fileName = workspace->path(kconfigFileName);
    fixture->config = std::make_unique<KConfig>(fixture->fileName, KConfig::SimpleConfig);
    const QString group = QStringLiteral("files");
    const QString key = QStringLiteral("recent");

    const auto roundTrip = [fixture, input, workspace, group, key] {
        KConfigGroup(fixture->config.get(), group)
            .writeEntry(key, input->lists[fixture->turn++ % 2]);
        fixture->config->sync();
        const FreshLink name(fixture->fileName, workspace->directory());
        const KConfig reader(name.fileName(), KConfig::SimpleConfig);
        return KConfigGroup(&reader, group).readEntry(key, QStringList());
    };
    return {[roundTrip] { benchmark::DoNotOptimize(roundTrip().constBegin()); },
            [fixture, input, roundTrip] {
                const QStringList read = roundTrip();
                return read == input->lists[(fixture->turn - 1) % 2];
            }};
}

QString kconfigLargeFileJob(const QString& fileName, const LargeFileKeys& keys,
                            const std::function<void()>& lap)
{
    KConfig config(fileName, KConfig::SimpleConfig);
    KConfigGroup group(&config, keys.group);
    const QString read = group.readEntry(keys.readName, QString());
    lap();
    group.writeEntry(keys.writeName, keys.written);
    return config.sync() ? read : QString();
}

}  // namespace bench
