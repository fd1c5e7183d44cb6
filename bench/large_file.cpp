#include "large_file.h"

#include "child_process.h"

#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QVariant>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

namespace {

using Zelkar::App::QSettingsStorage;
using Zelkar::App::SettingsWrapper;

constexpr int keysPerBlock = 50;  // of each kind: a number and a text
constexpr int textBytes = 1000;
constexpr int blockBytes = keysPerBlock * (textBytes + 30);

int blockCount(int megabytes)
{
    return std::max(1, megabytes * 1000 * 1000 / blockBytes);
}

QString blockName(int block)
{
    return QString::fromLatin1("block%1").arg(block, 5, 10, QLatin1Char('0'));
}

QString keyName(const char* kind, int key)
{
    return QString::fromLatin1("%1%2").arg(QLatin1String(kind)).arg(key, 3, 10, QLatin1Char('0'));
}

// Letters, digits and inner spaces only, so the text is written unquoted and unescaped.
QByteArray textValue(int block, int key)
{
    QByteArray text = "Entry " + QByteArray::number(key) + " of block " + QByteArray::number(block);
    static const QByteArray filler = " lorem ipsum dolor sit amet consectetur adipiscing elit";
    while (text.size() < textBytes) {
        text += filler;
    }
    text.truncate(textBytes);
    while (text.endsWith(' ')) {
        text.chop(1);
    }
    return text;
}

LargeFileKeys keysFor(int megabytes)
{
    const int block = blockCount(megabytes) / 2;
    const int key = keysPerBlock / 2;
    return {blockName(block), keyName("text", key), QString::fromLatin1(textValue(block, key)),
            keyName("count", key), 424242};
}

// The form that QSettingsStorage writes for numbers and plain text: groups and keys in order.
void writeLargeFile(const QString& fileName, int megabytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write " + fileName.toStdString());
    }
    for (int block = 0; block < blockCount(megabytes); ++block) {
        QByteArray text = (block == 0 ? "[" : "\n[") + blockName(block).toLatin1() + "]\n";
        for (int key = 0; key < keysPerBlock; ++key) {
            text += keyName("count", key).toLatin1() + '=' + QByteArray::number(block * 1000 + key)
                + '\n';
        }
        for (int key = 0; key < keysPerBlock; ++key) {
            text += keyName("text", key).toLatin1() + '=' + textValue(block, key) + '\n';
        }
        if (file.write(text) != text.size()) {
            throw std::runtime_error("cannot write " + fileName.toStdString());
        }
    }
}

QString oursJob(const QString& fileName, const LargeFileKeys& keys,
                const std::function<void()>& lap)
{
    const auto storage = std::make_shared<QSettingsStorage>(fileName);
    const QString read
        = SettingsWrapper<QString>(storage, keys.group + QLatin1Char('/') + keys.readName).get();
    lap();
    SettingsWrapper<int>(storage, keys.group + QLatin1Char('/') + keys.writeName)
        .forceSet(keys.written);
    storage->sync();
    return read;
}

QString qsettingsJob(const QString& fileName, const LargeFileKeys& keys,
                     const std::function<void()>& lap)
{
    QSettings settings(fileName, QSettings::IniFormat);
    const QString read = settings.value(keys.group + QLatin1Char('/') + keys.readName).toString();
    lap();
    settings.setValue(keys.group + QLatin1Char('/') + keys.writeName, keys.written);
    settings.sync();
    return settings.status() == QSettings::NoError ? read : QString();
}

QString idleJob(const QString&, const LargeFileKeys& keys, const std::function<void()>& lap)
{
    lap();
    return keys.expected;
}

struct Side {
    const char* name;
    LargeFileJob job;
};

std::vector<Side> sides()
{
    std::vector<Side> all
        = {{"idle", idleJob}, {"QSettingsStorage", oursJob}, {"QSettings", qsettingsJob}};
#ifdef SETTINGSWRAPPER_BENCH_HAVE_KCONFIG
    all.push_back({"KConfig", kconfigLargeFileJob});
#endif
    return all;
}

long peakResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

struct Measured {
    double openAndRead = 0;
    double setAndSync = 0;
    double peakMegabytes = 0;
};

std::string fixed(double value, int decimals)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

}  // namespace

int runLargeFileSide(const std::string& side, const QString& fileName, int megabytes)
{
    for (const Side& each : sides()) {
        if (side != each.name) {
            continue;
        }
        using Clock = std::chrono::steady_clock;
        const LargeFileKeys keys = keysFor(megabytes);
        const Clock::time_point start = Clock::now();
        Clock::time_point lapped = start;
        const QString read = each.job(fileName, keys, [&] { lapped = Clock::now(); });
        const Clock::time_point end = Clock::now();
        if (read != keys.expected) {
            std::cerr << side << " read a wrong value\n";
            return 1;
        }
        std::cout << std::chrono::duration<double>(lapped - start).count() << ' '
                  << std::chrono::duration<double>(end - lapped).count() << ' '
                  << peakResidentKilobytes() << '\n';
        return 0;
    }
    std::cerr << "no large-file side named " << side << '\n';
    return 1;
}

bool runLargeFile(int megabytes, std::ostream& out)
{
    const TemporaryDirectory directory;
    const std::filesystem::path original = directory.path() / "large.ini";
    writeLargeFile(QFile::decodeName(original.c_str()), megabytes);

    std::vector<std::pair<std::string, Measured>> results;
    bool correct = true;
    for (const Side& side : sides()) {
        // Each side starts from the same bytes, hot in the page cache.
        const std::filesystem::path copy = directory.path() / (std::string(side.name) + ".ini");
        std::filesystem::copy_file(original, copy);
        const std::filesystem::path log = directory.path() / "side.log";
        const int status = runProgram(
            {ownExecutable(), std::string("--large-file-side=") + side.name,
             "--large-file-path=" + copy.string(), "--large-file=" + std::to_string(megabytes)},
            log);
        std::filesystem::remove(copy);
        std::istringstream reported(readText(log));
        Measured measured;
        long peak = 0;
        if (status != 0 || !(reported >> measured.openAndRead >> measured.setAndSync >> peak)) {
            out << side.name << " failed (exit " << status << "):\n" << readText(log) << '\n';
            correct = false;
            continue;
        }
        measured.peakMegabytes = static_cast<double>(peak) / 1024.0;
        results.emplace_back(side.name, measured);
    }

    std::optional<Measured> qsettings;
    for (const auto& [name, measured] : results) {
        if (name == "QSettings") {
            qsettings = measured;
        }
    }
    out << "File: " << fixed(static_cast<double>(std::filesystem::file_size(original)) / 1e6, 0)
        << " MB, " << blockCount(megabytes) * keysPerBlock * 2
        << " keys; each side in its own process on its own copy; peak RSS is VmHWM (idle: a "
           "side that does nothing)\n\n";
    out << "| side | open + read 1 key (s) | set 1 key + sync (s) | total (s) | time vs QSettings "
           "| peak RSS (MB) | RSS vs QSettings |\n";
    out << "| --- | --- | --- | --- | --- | --- | --- |\n";
    for (const auto& [name, measured] : results) {
        const double total = measured.openAndRead + measured.setAndSync;
        out << "| " << name << " | " << fixed(measured.openAndRead, 3) << " | "
            << fixed(measured.setAndSync, 3) << " | " << fixed(total, 3) << " | ";
        if (qsettings && name != "idle") {
            out << fixed(total / (qsettings->openAndRead + qsettings->setAndSync), 2) << "x | "
                << fixed(measured.peakMegabytes, 1) << " | "
                << fixed(measured.peakMegabytes / qsettings->peakMegabytes, 2) << "x |\n";
        } else {
            out << "- | " << fixed(measured.peakMegabytes, 1) << " | - |\n";
        }
    }
    return correct;
}

}  // namespace bench
