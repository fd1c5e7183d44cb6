#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

// The settings that the file workloads keep, and the files they keep them in.

namespace bench {

// Keys of one kind with their values; `keys` and `qtKeys` name the same settings.
template <typename T>
struct SampleColumn {
    std::vector<std::string> keys;  // as the wrappers take them: "section03/count017"
    std::vector<QString> qtKeys;    // the same, for QSettings
    std::vector<T> values;
};

// An application's settings: numbers, text (some of it quoted in an INI file), short path
// lists and binary state, in groups of twenty keys.
struct SampleSettings {
    SampleColumn<int> numbers;
    SampleColumn<QString> texts;
    SampleColumn<QStringList> lists;
    SampleColumn<QByteArray> bytes;
};

// `count` keys, the four kinds in turn. `variant` changes every value (not the keys), so two
// samples of different variants differ in each value.
SampleSettings makeSample(int count, int variant = 0);

// Writes every value through the typed wrappers over a QSettingsStorage and syncs: the file
// in the form that the library writes. Throws std::runtime_error when it cannot.
void writeWithStorage(const SampleSettings& sample, const QString& fileName);

// Whether a file of `sample` reads back through the typed wrappers exactly.
bool readsBackWithStorage(const SampleSettings& sample, const QString& fileName);

// `count` items like a recent-files list: /home/user/notes-0042.txt; `variant` changes the
// first item.
QStringList pathList(int count, int variant = 0);

// A new name for an existing file, removed again when this is destroyed. Qt keeps the parse
// of every settings file that a QSettings opened, by path, and reuses it while the file looks
// unchanged; a name that no QSettings has seen makes it read the file again, as a new process
// would. Every side of a workload takes the same link, so each pays the same two system calls.
class FreshLink {
public:
    FreshLink(const QString& target, const QString& directory);
    ~FreshLink();
    FreshLink(const FreshLink&) = delete;
    FreshLink& operator=(const FreshLink&) = delete;

    const QString& fileName() const { return m_fileName; }

private:
    QString m_fileName;
};

}  // namespace bench
