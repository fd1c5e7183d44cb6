#include <SettingsWrapper/QSettingsStorage.h>

#include "backends/QSettingsValue_p.h"
#include "file/FileAccess_p.h"
#include "file/IniSettingsFile_p.h"
#include "file/QtSettingsFile_p.h"
#include "format/SettingsKeys_p.h"

#include <ZQtUtil/Utf8.h>

#include <QByteArray>
#include <QVariant>

#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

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

// The formats that Qt keeps in an INI file: IniFormat, and the native format where it is one.
bool isIniFile(QSettings::Format format)
{
#if defined(Q_OS_DARWIN) || defined(Q_OS_WIN)
    return format == QSettings::IniFormat;
#else
    return format == QSettings::IniFormat || format == QSettings::NativeFormat;
#endif
}

// Settings that QSettings itself keeps: read now, as QSettings reads lazily and reports no
// error before its first access.
std::unique_ptr<storage::SettingsFile> qtSettings(std::unique_ptr<QSettings> settings,
                                                  detail::Mutex& mutex)
{
    settings->allKeys();
    if (settings->status() != QSettings::NoError) {
        throw std::runtime_error("QSettingsStorage: cannot read "
                                 + storage::quotedName(settings->fileName())
                                 + ": Qt reports an error");
    }
    return std::make_unique<storage::QtSettingsFile>(std::move(settings), mutex);
}

std::unique_ptr<storage::SettingsFile> openFile(const QString& fileName, QSettings::Format format,
                                                detail::Mutex& mutex)
{
    if (isIniFile(format)) {
        return std::make_unique<storage::IniSettingsFile>(fileName, std::vector<QString>(), mutex);
    }
    return qtSettings(std::make_unique<QSettings>(fileName, format), mutex);
}

// The application's settings and Qt's fallbacks for reading: the organisation's, then the
// system-wide ones.
std::unique_ptr<storage::SettingsFile> openNative(const QString& organization,
                                                  const QString& application, detail::Mutex& mutex)
{
    if (!isIniFile(QSettings::NativeFormat)) {
        return qtSettings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                      organization, application),
                          mutex);
    }
    const QSettings user(QSettings::NativeFormat, QSettings::UserScope, organization, application);
    std::vector<QString> fallbacks;
    if (!application.isEmpty()) {
        fallbacks.push_back(
            QSettings(QSettings::NativeFormat, QSettings::UserScope, organization).fileName());
        fallbacks.push_back(
            QSettings(QSettings::NativeFormat, QSettings::SystemScope, organization, application)
                .fileName());
    }
    fallbacks.push_back(
        QSettings(QSettings::NativeFormat, QSettings::SystemScope, organization).fileName());
    return std::make_unique<storage::IniSettingsFile>(user.fileName(), fallbacks, mutex);
}

}  // namespace

QSettingsStorage::QSettingsStorage(const QString& fileName, QSettings::Format format)
    : m_file(openFile(fileName, format, m_mutex))
{
}

QSettingsStorage::QSettingsStorage(const QString& organization, const QString& application)
    : m_file(openNative(organization, application, m_mutex))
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

std::chrono::milliseconds QSettingsStorage::lockTimeout() const
{
    const std::lock_guard lock(m_mutex);
    return m_file->lockTimeout();
}

void QSettingsStorage::setLockTimeout(std::chrono::milliseconds timeout)
{
    if (timeout.count() < 0) {
        throw std::invalid_argument("QSettingsStorage: a lock timeout cannot be negative ("
                                    + std::to_string(timeout.count()) + " ms)");
    }
    const std::lock_guard lock(m_mutex);
    m_file->setLockTimeout(timeout);
}

void QSettingsStorage::setDeferredWriteFailureHandler(
    std::function<void(const std::string&)> handler)
{
    const std::lock_guard lock(m_mutex);
    m_file->setFailureHandler(std::move(handler));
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
    if (!namesNoValue(key)) {
        const QString qtKey = normalized(key);
        const std::lock_guard lock(m_mutex);
        if (std::optional<std::string> plain = m_file->plainText(qtKey)) {
            return *std::move(plain);
        }
    }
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
