#include <SettingsWrapper/QSettingsStorage.h>

#include "IniProblems_p.h"
#include "IniText_p.h"
#include "QSettingsValue_p.h"
#include "RefusedFiles_p.h"

#include <ZQtUtil/Utf8.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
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

std::string nameOf(const QString& fileName)
{
    return "'" + Zelkar::Util::QStringToUtf8(fileName) + "'";
}

// Formats other than these (property lists, the registry, formats registered by the
// application) are not read with Qt's INI parser.
bool readsAsIni(QSettings::Format format)
{
#if defined(Q_OS_DARWIN) || defined(Q_OS_WIN)
    return format == QSettings::IniFormat;
#else
    return format == QSettings::IniFormat || format == QSettings::NativeFormat;
#endif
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

std::string readErrorReason(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.isDir()) {
        return "it is a folder";
    }
    if (!info.isReadable()) {
        return "permission denied";
    }
    return "Qt reports an access error";
}

std::string writeErrorReason(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QFileInfo folder(info.absolutePath());
    if (info.exists() && !info.isWritable()) {
        return "the file is read-only";
    }
    if (!folder.isDir()) {
        return "its folder " + nameOf(folder.filePath()) + " cannot be created";
    }
    if (!folder.isWritable()) {
        // Qt writes a new file beside the old one and renames it over the old one.
        return "its folder " + nameOf(folder.filePath()) + " is not writable";
    }
    return "Qt reports an access error";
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
        throw std::runtime_error("QSettingsStorage: cannot read " + nameOf(fileName)
                                 + ": Qt ran out of memory parsing it (a corrupt @Variant value,"
                                   " or memory is short)");
    }
    if (settings->status() == QSettings::AccessError) {
        throw std::runtime_error("QSettingsStorage: cannot read " + nameOf(fileName) + ": "
                                 + readErrorReason(fileName));
    }
    // Checked here, not left to Qt: Qt would rewrite such a file mangled on its next write.
    if (readsAsIni(settings->format())) {
        if (const std::optional<std::string> problem = iniTextProblem(fileName)) {
            throw std::runtime_error("QSettingsStorage: cannot read " + nameOf(fileName) + ": "
                                     + *problem);
        }
    }
    if (settings->status() == QSettings::FormatError) {
        const std::string message = "QSettingsStorage: cannot read " + nameOf(fileName)
            + ": Qt cannot parse it (QSettings::FormatError)";
        storage::rememberRefusedFile(fileName, message);
        throw std::runtime_error(message);
    }
    if (const std::optional<std::string> message = storage::refusalOf(fileName)) {
        throw std::runtime_error(*message);
    }
    if (readsAsIni(settings->format())) {
        storage::adoptIniText(*settings);
    }
    return settings;
}

// A new QSettings on the same settings, made the same way (so with the same fallbacks).
std::unique_ptr<QSettings> reopened(const QSettings& settings)
{
    std::unique_ptr<QSettings> fresh;
    if (!settings.organizationName().isEmpty()) {
        fresh
            = std::make_unique<QSettings>(settings.format(), settings.scope(),
                                          settings.organizationName(), settings.applicationName());
    } else {
        fresh = std::make_unique<QSettings>(settings.fileName(), settings.format());
    }
    storage::prepareIniText(*fresh);
    return fresh;
}

}  // namespace

QSettingsStorage::QSettingsStorage(const QString& fileName, QSettings::Format format)
    : m_settings(opened(std::make_unique<QSettings>(fileName, format)))
{
}

QSettingsStorage::QSettingsStorage(const QString& organization, const QString& application)
    : m_settings(opened(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                    organization, application)))
{
}

QSettingsStorage::~QSettingsStorage()
{
    try {
        const std::lock_guard lock(m_mutex);
        m_settings->sync();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor has nobody to report to
    }
}

void QSettingsStorage::sync()
{
    const std::lock_guard lock(m_mutex);
    if (m_settings->status() != QSettings::NoError) {
        // A QSettings object keeps reporting its first error for good. A new one on the same
        // file shares the changes not written yet (Qt keeps them per file within a process)
        // and reports only what happens from now on.
        m_settings = reopened(*m_settings);
    }
    m_settings->sync();
    storage::afterIniSync(*m_settings);
    const QString fileName = m_settings->fileName();
    switch (m_settings->status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        throw std::runtime_error("QSettingsStorage: cannot write " + nameOf(fileName) + ": "
                                 + writeErrorReason(fileName));
    case QSettings::FormatError:
        throw std::runtime_error("QSettingsStorage: cannot write " + nameOf(fileName)
                                 + ": the file was changed by another program and Qt cannot"
                                   " parse it any more");
    }
}

std::vector<std::string> QSettingsStorage::keys() const
{
    const std::lock_guard lock(m_mutex);
    const QStringList stored = storage::IniReader(*m_settings)->allKeys();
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
    return m_settings->fileName();
}

namespace {

void store(QSettings& settings, const std::string& key, const QVariant& value)
{
    if (namesNoValue(key)) {
        throw std::invalid_argument("QSettingsStorage: the key '" + key + "' names no value");
    }
    storage::beforeIniChange(settings);
    settings.setValue(toKey(key), value);
}

// What the key holds; an invalid QVariant when it holds nothing.
QVariant load(const QSettings& settings, const std::string& key)
{
    if (namesNoValue(key)) {
        return {};
    }
    return storage::IniReader(settings)->value(toKey(key));
}

}  // namespace

void QSettingsStorage::setBool(const std::string& key, bool value)
{
    const QVariant stored = storage::variantFromBool(value);
    const std::lock_guard lock(m_mutex);
    store(*m_settings, key, stored);
}

void QSettingsStorage::setInt(const std::string& key, std::int64_t value)
{
    const QVariant stored = storage::variantFromInt(value);
    const std::lock_guard lock(m_mutex);
    store(*m_settings, key, stored);
}

void QSettingsStorage::setUInt(const std::string& key, std::uint64_t value)
{
    const QVariant stored = storage::variantFromUInt(value);
    const std::lock_guard lock(m_mutex);
    store(*m_settings, key, stored);
}

void QSettingsStorage::setDouble(const std::string& key, double value)
{
    const QVariant stored = storage::variantFromDouble(value);
    const std::lock_guard lock(m_mutex);
    store(*m_settings, key, stored);
}

void QSettingsStorage::setString(const std::string& key, const std::string& value)
{
    const QVariant stored = storage::variantFromText(value);
    const std::lock_guard lock(m_mutex);
    store(*m_settings, key, stored);
}

void QSettingsStorage::setBytes(const std::string& key, const ByteVector& value)
{
    const QVariant stored = storage::variantFromBytes(value);
    const std::lock_guard lock(m_mutex);
    store(*m_settings, key, stored);
}

namespace {

// The conversion runs after the lock is released: the QVariant is a copy.
template <typename Kind, typename Convert>
Kind loadAs(detail::Mutex& mutex, const std::unique_ptr<QSettings>& settings,
            const std::string& key, const Kind& defaultValue, Convert convert)
{
    QVariant stored;
    {
        const std::lock_guard lock(mutex);
        stored = load(*settings, key);
    }
    if (!stored.isValid()) {
        return defaultValue;
    }
    return convert(stored, key);
}

}  // namespace

bool QSettingsStorage::getBool(const std::string& key, bool defaultValue) const
{
    return loadAs(m_mutex, m_settings, key, defaultValue, storage::boolFromVariant);
}

std::int64_t QSettingsStorage::getInt(const std::string& key, std::int64_t defaultValue) const
{
    return loadAs(m_mutex, m_settings, key, defaultValue, storage::intFromVariant);
}

std::uint64_t QSettingsStorage::getUInt(const std::string& key, std::uint64_t defaultValue) const
{
    return loadAs(m_mutex, m_settings, key, defaultValue, storage::uintFromVariant);
}

double QSettingsStorage::getDouble(const std::string& key, double defaultValue) const
{
    return loadAs(m_mutex, m_settings, key, defaultValue, storage::doubleFromVariant);
}

std::string QSettingsStorage::getString(const std::string& key,
                                        const std::string& defaultValue) const
{
    return loadAs(m_mutex, m_settings, key, defaultValue, storage::textFromVariant);
}

ByteVector QSettingsStorage::getBytes(const std::string& key, const ByteVector& defaultValue) const
{
    return loadAs(m_mutex, m_settings, key, defaultValue, storage::bytesFromVariant);
}

bool QSettingsStorage::contains(const std::string& key) const
{
    if (namesNoValue(key)) {
        return false;
    }
    const QString qtKey = toKey(key);
    const std::lock_guard lock(m_mutex);
    return storage::IniReader(*m_settings)->contains(qtKey);
}

void QSettingsStorage::remove(const std::string& key)
{
    if (namesNoValue(key)) {
        return;
    }
    const QString qtKey = toKey(key);
    const std::lock_guard lock(m_mutex);
    storage::beforeIniChange(*m_settings);
    m_settings->remove(qtKey);
}

}  // namespace Zelkar::App
