#include <SettingsWrapper/QSettingsStorage.h>

#include "FileAccess_p.h"
#include "IniProblems_p.h"
#include "IniText_p.h"
#include "QSettingsValue_p.h"
#include "RefusedFiles_p.h"
#include "SettingsFile_p.h"
#include "SettingsKeys_p.h"

#include <ZQtUtil/Utf8.h>

#include <QByteArray>
#include <QFile>
#include <QVariant>

#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>

// Text in an INI file is raw UTF-8, the same in the Qt 5 and the Qt 6 build: see IniText_p.h.

namespace Zelkar::App {

namespace {

QString toKey(const std::string& key)
{
    return Zelkar::Util::Utf8ToQString(key);
}

// QSettings drops leading, trailing and repeated slashes; a key made of nothing else names
// no value. QSettings ignores such a key on a write and takes it as "everything" on remove.
bool namesNoValue(const std::string& key)
{
    return key.find_first_not_of('/') == std::string::npos;
}

// What Qt 5 reads wrongly in an INI file without calling it an error, or calls an error
// without saying where: nothing when the text has neither.
std::optional<std::string> iniTextProblem(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;  // a file that does not exist yet, or Qt's access error
    }
    return storage::iniTextProblem(file.readAll());
}

// Makes Qt read the file now, while nothing has been changed: QSettings parses lazily and
// reports no error before the first access, and a QSettings that has read a file only in part
// rewrites it from that part on its next write. Destroying it unchanged writes nothing.
std::unique_ptr<QSettings> opened(std::unique_ptr<QSettings> settings)
{
    const QString fileName = settings->fileName();
    storage::prepareIniText(*settings);
    try {
        settings->allKeys();
    } catch (const std::bad_alloc&) {
        // Qt reads an @Variant(...) value with QDataStream, which takes lengths from the file
        // and reserves them up front: a corrupt one asks for more memory than exists, and Qt
        // throws std::bad_alloc with the file read only in part. Qt does not say which
        // allocation failed, so the file is refused as unreadable either way (the message
        // names both causes); it is left untouched, as for any file Qt cannot parse. It is
        // not remembered as refused: Qt keeps the section that failed unparsed and parses it
        // again on the next open, which refuses a corrupt file again and loads a sound one
        // once memory is back.
        throw std::runtime_error("QSettingsStorage: cannot read " + storage::quotedName(fileName)
                                 + ": Qt ran out of memory parsing it (a corrupt @Variant value,"
                                   " or memory is short)");
    }
    if (settings->status() == QSettings::AccessError) {
        throw std::runtime_error("QSettingsStorage: cannot read " + storage::quotedName(fileName)
                                 + ": " + storage::readErrorReason(fileName));
    }
    // Checked here, not left to Qt: Qt would rewrite such a file mangled on its next write.
    if (storage::readsAsIni(settings->format())) {
        if (const std::optional<std::string> problem = iniTextProblem(fileName)) {
            throw std::runtime_error("QSettingsStorage: cannot read "
                                     + storage::quotedName(fileName) + ": " + *problem);
        }
    }
    if (settings->status() == QSettings::FormatError) {
        const std::string message = "QSettingsStorage: cannot read " + storage::quotedName(fileName)
            + ": Qt cannot parse it (QSettings::FormatError)";
        storage::rememberRefusedFile(fileName, message);
        throw std::runtime_error(message);
    }
    if (const std::optional<std::string> message = storage::refusalOf(fileName)) {
        throw std::runtime_error(*message);
    }
    if (storage::readsAsIni(settings->format())) {
        storage::adoptIniText(*settings);
    }
    return settings;
}

}  // namespace

QSettingsStorage::QSettingsStorage(const QString& fileName, QSettings::Format format)
    : m_file(std::make_unique<storage::SettingsFile>(
        opened(std::make_unique<QSettings>(fileName, format)), m_mutex))
{
}

QSettingsStorage::QSettingsStorage(const QString& organization, const QString& application)
    : m_file(std::make_unique<storage::SettingsFile>(
        opened(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           organization, application)),
        m_mutex))
{
}

QSettingsStorage::~QSettingsStorage()
{
    try {
        const std::lock_guard lock(m_mutex);
        if (m_file->hasChanges()) {
            m_file->sync();
        }
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor has nobody to report to
    }
}

void QSettingsStorage::sync()
{
    const std::lock_guard lock(m_mutex);
    m_file->sync();
}

std::string QSettingsStorage::deferredWriteError() const
{
    const std::lock_guard lock(m_mutex);
    return m_file->deferredWriteError();
}

std::vector<std::string> QSettingsStorage::keys() const
{
    const std::lock_guard lock(m_mutex);
    const QStringList stored = m_file->keys();
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(stored.size()));
    for (const QString& key : stored) {
        result.push_back(Zelkar::Util::QStringToUtf8(key));
    }
    return result;
}

QString QSettingsStorage::fileName() const
{
    const std::lock_guard lock(m_mutex);
    return m_file->fileName();
}

namespace {

QString normalized(const std::string& key)
{
    return storage::normalizedKey(toKey(key));
}

void store(storage::SettingsFile& file, const std::string& key, const QVariant& value)
{
    if (namesNoValue(key)) {
        throw std::invalid_argument("QSettingsStorage: the key '" + key + "' names no value");
    }
    const QString qtKey = normalized(key);
    if (file.readsAsIni()) {
        if (const std::optional<QString> readBack = storage::iniReadBackName(qtKey)) {
            throw std::invalid_argument(
                "QSettingsStorage: the key '" + key
                + "' does not read back: Qt's INI format writes a first group named 'general'"
                  " in any case as its [%General] section, which reads back as '"
                + Zelkar::Util::QStringToUtf8(*readBack) + "'");
        }
    }
    file.set(qtKey, value);
}

// What the key holds; an invalid QVariant when it holds nothing.
QVariant load(const storage::SettingsFile& file, const std::string& key)
{
    if (namesNoValue(key)) {
        return {};
    }
    return file.value(normalized(key));
}

}  // namespace

void QSettingsStorage::setBool(const std::string& key, bool value)
{
    const QVariant stored = storage::variantFromBool(value);
    const std::lock_guard lock(m_mutex);
    store(*m_file, key, stored);
}

void QSettingsStorage::setInt(const std::string& key, std::int64_t value)
{
    const QVariant stored = storage::variantFromInt(value);
    const std::lock_guard lock(m_mutex);
    store(*m_file, key, stored);
}

void QSettingsStorage::setUInt(const std::string& key, std::uint64_t value)
{
    const QVariant stored = storage::variantFromUInt(value);
    const std::lock_guard lock(m_mutex);
    store(*m_file, key, stored);
}

void QSettingsStorage::setDouble(const std::string& key, double value)
{
    const QVariant stored = storage::variantFromDouble(value);
    const std::lock_guard lock(m_mutex);
    store(*m_file, key, stored);
}

void QSettingsStorage::setString(const std::string& key, const std::string& value)
{
    const QVariant stored = storage::variantFromText(value);
    const std::lock_guard lock(m_mutex);
    store(*m_file, key, stored);
}

void QSettingsStorage::setBytes(const std::string& key, const ByteVector& value)
{
    const QVariant stored = storage::variantFromBytes(value);
    const std::lock_guard lock(m_mutex);
    store(*m_file, key, stored);
}

namespace {

// The conversion runs after the lock is released: the QVariant is a copy.
template <typename Kind, typename Convert>
Kind loadAs(detail::Mutex& mutex, const storage::SettingsFile& file, const std::string& key,
            const Kind& defaultValue, Convert convert)
{
    QVariant stored;
    {
        const std::lock_guard lock(mutex);
        stored = load(file, key);
    }
    if (!stored.isValid()) {
        return defaultValue;
    }
    return convert(stored, key);
}

}  // namespace

bool QSettingsStorage::getBool(const std::string& key, bool defaultValue) const
{
    return loadAs(m_mutex, *m_file, key, defaultValue, storage::boolFromVariant);
}

std::int64_t QSettingsStorage::getInt(const std::string& key, std::int64_t defaultValue) const
{
    return loadAs(m_mutex, *m_file, key, defaultValue, storage::intFromVariant);
}

std::uint64_t QSettingsStorage::getUInt(const std::string& key, std::uint64_t defaultValue) const
{
    return loadAs(m_mutex, *m_file, key, defaultValue, storage::uintFromVariant);
}

double QSettingsStorage::getDouble(const std::string& key, double defaultValue) const
{
    return loadAs(m_mutex, *m_file, key, defaultValue, storage::doubleFromVariant);
}

std::string QSettingsStorage::getString(const std::string& key,
                                        const std::string& defaultValue) const
{
    return loadAs(m_mutex, *m_file, key, defaultValue, storage::textFromVariant);
}

ByteVector QSettingsStorage::getBytes(const std::string& key, const ByteVector& defaultValue) const
{
    return loadAs(m_mutex, *m_file, key, defaultValue, storage::bytesFromVariant);
}

bool QSettingsStorage::contains(const std::string& key) const
{
    if (namesNoValue(key)) {
        return false;
    }
    const QString qtKey = normalized(key);
    const std::lock_guard lock(m_mutex);
    return m_file->contains(qtKey);
}

// Allowed for every key, `general/…` included: a hand-made `[%general]` section in a file
// reads as such keys, and removing them is the way to get rid of them.
void QSettingsStorage::remove(const std::string& key)
{
    if (namesNoValue(key)) {
        return;
    }
    const QString qtKey = normalized(key);
    const std::lock_guard lock(m_mutex);
    m_file->remove(qtKey);
}

}  // namespace Zelkar::App
