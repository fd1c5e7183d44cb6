// IniText_p.h for the Qt 6 build. Qt 6 writes text as raw UTF-8 and reads UTF-8 by itself; what
// is left is a file whose bytes are not all UTF-8 (Latin-1 typed by hand), whose odd bytes Qt 6
// reads as U+FFFD or drops. For such a file a converted copy (Utf8Text_p.h: each odd byte as
// the UTF-8 of its Latin-1 character) is parsed by Qt, and the storage reads from that parse.
// Before the first change to the file, that reading replaces what Qt read in the file's own
// QSettings, so Qt writes the file back as it was read.
//
// The reading is kept per file, for the whole process, as Qt keeps its parse of a file: every
// storage on the file reads it, and once one has changed the file the others read Qt's
// QSettings, which then holds the reading and the change. It is made afresh when the file
// changes on disk.

#include "IniText_p.h"

#include "IniTextChecks_p.h"
#include "Utf8Text_p.h"

#include <ZQtUtil/Utf8.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <atomic>
#include <map>
#include <stdexcept>
#include <string>

namespace Zelkar::App::storage {

namespace {

// Qt's parse of the converted copy of one file (the copy itself is gone once parsed).
struct ConvertedReading {
    std::mutex mutex;
    std::unique_ptr<QSettings> settings;
};

// One file, as it was on disk when it was last looked at (its bytes, not its time stamp: file
// times are coarse, and reading them converts to local time, through the C library's
// unsynchronised time-zone state): the reading while no storage has changed the file since,
// nothing once one has.
struct FileEntry {
    QByteArray bytes;
    std::shared_ptr<ConvertedReading> reading;
};

struct Registry {
    std::mutex mutex;
    std::map<QString, FileEntry> files;  // by absolute path
    // How many entries hold a reading: while none does, no storage looks anything up.
    std::atomic<int> readings{0};
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::string nameOf(const QString& fileName)
{
    return "'" + Zelkar::Util::QStringToUtf8(fileName) + "'";
}

QString pathOf(const QSettings& settings)
{
    return QFileInfo(settings.fileName()).absoluteFilePath();
}

std::shared_ptr<ConvertedReading> convertedReading(const QString& fileName, const QByteArray& bytes)
{
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        throw std::runtime_error("QSettingsStorage: cannot read " + nameOf(fileName)
                                 + ": its text is not all UTF-8, and no temporary folder can be"
                                   " made to read it in ("
                                 + Zelkar::Util::QStringToUtf8(folder.errorString()) + ")");
    }
    const QString copyName = folder.filePath(QStringLiteral("converted.ini"));
    QFile copy(copyName);
    const QByteArray converted = latin1AsUtf8(bytes);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(converted) != converted.size()
        || !copy.flush()) {
        throw std::runtime_error("QSettingsStorage: cannot read " + nameOf(fileName)
                                 + ": its text is not all UTF-8, and its converted copy cannot"
                                   " be written ("
                                 + Zelkar::Util::QStringToUtf8(copy.errorString()) + ")");
    }
    copy.close();
    auto reading = std::make_shared<ConvertedReading>();
    reading->settings = std::make_unique<QSettings>(copyName, QSettings::IniFormat);
    reading->settings->allKeys();  // parsed now, while the copy exists
    return reading;
}

// The entry for `settings`'s file, made afresh when the file differs from what it was made
// from; call with the registry locked.
void refreshEntry(Registry& files, const QSettings& settings)
{
    const QString path = pathOf(settings);
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const auto found = files.files.find(path);
    if (found != files.files.end()) {
        if (found->second.bytes == bytes) {
            return;
        }
        if (found->second.reading) {
            --files.readings;
        }
        files.files.erase(found);
    }
    if (isUtf8(bytes)) {
        return;  // an empty file, or one that does not exist yet, among them
    }
    FileEntry entry{bytes, convertedReading(path, bytes)};
    refuseUnpairedSurrogates(*entry.reading->settings, settings.fileName());
    files.files.emplace(path, std::move(entry));
    ++files.readings;
}

// Makes `settings` hold exactly what `reading` holds.
void adopt(QSettings& settings, const QSettings& reading)
{
    const QStringList own = settings.allKeys();
    for (const QString& key : own) {
        if (!reading.contains(key)) {
            settings.remove(key);  // a key as Qt misread it
        }
    }
    const QStringList keys = reading.allKeys();
    for (const QString& key : keys) {
        const QVariant value = reading.value(key);
        if (settings.value(key) != value) {
            settings.setValue(key, value);
        }
    }
}

}  // namespace

void prepareIniText(QSettings& /*settings*/) {}

void adoptIniText(const QSettings& settings)
{
    refuseUnpairedSurrogates(settings, settings.fileName());
    Registry& files = registry();
    const std::lock_guard lock(files.mutex);
    refreshEntry(files, settings);
}

void beforeIniChange(QSettings& settings)
{
    Registry& files = registry();
    if (files.readings.load() == 0) {
        return;
    }
    // The registry stays locked until the reading is in Qt's QSettings: no storage may read
    // Qt's QSettings in between.
    const std::lock_guard lock(files.mutex);
    const auto found = files.files.find(pathOf(settings));
    if (found == files.files.end() || !found->second.reading) {
        return;
    }
    {
        ConvertedReading& reading = *found->second.reading;
        const std::lock_guard readingLock(reading.mutex);
        adopt(settings, *reading.settings);
    }
    found->second.reading.reset();
    --files.readings;
}

void afterIniSync(const QSettings& settings)
{
    Registry& files = registry();
    const std::lock_guard lock(files.mutex);
    if (files.files.find(pathOf(settings)) != files.files.end()) {
        refreshEntry(files, settings);
    }
}

QByteArray iniTextToParse(const QByteArray& text)
{
    return isUtf8(text) ? text : latin1AsUtf8(text);
}

IniReader::IniReader(const QSettings& settings) : m_settings(&settings)
{
    Registry& files = registry();
    if (files.readings.load() == 0) {
        return;
    }
    std::shared_ptr<ConvertedReading> reading;
    {
        const std::lock_guard lock(files.mutex);
        const auto found = files.files.find(pathOf(settings));
        if (found == files.files.end() || !found->second.reading) {
            return;
        }
        reading = found->second.reading;
    }
    m_lock = std::unique_lock(reading->mutex);
    m_settings = reading->settings.get();
    m_source = std::move(reading);
}

IniReader::~IniReader() = default;

}  // namespace Zelkar::App::storage
