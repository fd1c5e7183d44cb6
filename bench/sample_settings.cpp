#include "sample_settings.h"

#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <QFile>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

using Zelkar::App::QSettingsStorage;
using Zelkar::App::SettingsWrapper;

constexpr int keysPerGroup = 20;

template <typename T>
void addKey(SampleColumn<T>& column, int index, const char* name, T value)
{
    const QString key = QString::fromLatin1("section%1/%2%3")
                            .arg(index / keysPerGroup, 2, 10, QLatin1Char('0'))
                            .arg(QLatin1String(name))
                            .arg(index, 3, 10, QLatin1Char('0'));
    column.keys.push_back(key.toStdString());
    column.qtKeys.push_back(key);
    column.values.push_back(std::move(value));
}

QByteArray stateBytes(int index, int variant)
{
    // A zero and high bytes, which an INI file escapes. No ASCII besides the zero: KConfig
    // 5.103 reads some ASCII characters that stand next to a byte of no UTF-8 sequence back
    // on its other side ("=\xe8" as "\xe8=").
    QByteArray bytes(24, '\0');
    for (int i = 1; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(0x80 + (index * 31 + variant * 7 + i * 53) % 0x80);
    }
    return bytes;
}

template <typename T>
bool columnReadsBack(const SampleColumn<T>& column,
                     const std::shared_ptr<QSettingsStorage>& storage)
{
    for (std::size_t i = 0; i < column.keys.size(); ++i) {
        if (SettingsWrapper<T>(storage, column.keys[i], T()).get() != column.values[i]) {
            return false;
        }
    }
    return true;
}

template <typename T>
void writeColumn(const SampleColumn<T>& column, const std::shared_ptr<QSettingsStorage>& storage)
{
    for (std::size_t i = 0; i < column.keys.size(); ++i) {
        SettingsWrapper<T>(storage, column.keys[i], T()).forceSet(column.values[i]);
    }
}

}  // namespace

SampleSettings makeSample(int count, int variant)
{
    SampleSettings sample;
    for (int i = 0; i < count; ++i) {
        switch (i % 4) {
        case 0:
            addKey(sample.numbers, i, "count", i * 1009 + variant);
            break;
        case 1:
            // Every other text holds a comma, which an INI file quotes.
            addKey(sample.texts, i, "title",
                   QString::fromLatin1(i % 8 == 1 ? "Project %1, opened %2 times"
                                                  : "Project %1 opened %2 times")
                       .arg(i)
                       .arg(variant));
            break;
        case 2:
            addKey(sample.lists, i, "paths", pathList(4, i * 100 + variant));
            break;
        default:
            addKey(sample.bytes, i, "state", stateBytes(i, variant));
            break;
        }
    }
    return sample;
}

void writeWithStorage(const SampleSettings& sample, const QString& fileName)
{
    const auto storage = std::make_shared<QSettingsStorage>(fileName);
    writeColumn(sample.numbers, storage);
    writeColumn(sample.texts, storage);
    writeColumn(sample.lists, storage);
    writeColumn(sample.bytes, storage);
    storage->sync();
}

bool readsBackWithStorage(const SampleSettings& sample, const QString& fileName)
{
    const auto storage = std::make_shared<QSettingsStorage>(fileName);
    return columnReadsBack(sample.numbers, storage) && columnReadsBack(sample.texts, storage)
        && columnReadsBack(sample.lists, storage) && columnReadsBack(sample.bytes, storage);
}

QStringList pathList(int count, int variant)
{
    QStringList items;
    for (int i = 0; i < count; ++i) {
        items.append(QString::fromLatin1("/home/user/notes-%1.txt")
                         .arg(i == 0 ? variant : i, 4, 10, QLatin1Char('0')));
    }
    return items;
}

FreshLink::FreshLink(const QString& target, const QString& directory)
{
    static std::uint64_t counter = 0;  // the workloads run on one thread
    m_fileName
        = directory + QLatin1String("/link-") + QString::number(++counter) + QLatin1String(".ini");
    if (link(QFile::encodeName(target).constData(), QFile::encodeName(m_fileName).constData())
        != 0) {
        throw std::runtime_error("cannot link " + target.toStdString() + ": "
                                 + std::strerror(errno));
    }
}

FreshLink::~FreshLink()
{
    unlink(QFile::encodeName(m_fileName).constData());
}

}  // namespace bench
