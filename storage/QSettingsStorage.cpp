#include <SettingsWrapper/QSettingsStorage.h>

#include <ZQtUtil/Utf8.h>

#include <QByteArray>
#include <QVariant>

#include <stdexcept>

// First version: plain QSettings calls. Exact double and text round trips, refusing corrupt
// files and sync errors are still to come.

namespace Zelkar::App {

namespace {

QString toKey(const std::string& key)
{
    return Zelkar::Util::Utf8ToQString(key);
}

std::string describe(const QSettings& settings)
{
    return Zelkar::Util::QStringToUtf8(settings.fileName());
}

}  // namespace

QSettingsStorage::QSettingsStorage(const QString& fileName, QSettings::Format format)
    : m_settings(std::make_unique<QSettings>(fileName, format))
{
    m_settings->allKeys();
    if (m_settings->status() != QSettings::NoError) {
        throw std::runtime_error("QSettingsStorage: cannot read '" + describe(*m_settings) + "'");
    }
}

QSettingsStorage::QSettingsStorage(const QString& organization, const QString& application)
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             organization, application))
{
    m_settings->allKeys();
    if (m_settings->status() != QSettings::NoError) {
        throw std::runtime_error("QSettingsStorage: cannot read '" + describe(*m_settings) + "'");
    }
}

QSettingsStorage::~QSettingsStorage() = default;

void QSettingsStorage::sync()
{
    const std::lock_guard lock(m_mutex);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        throw std::runtime_error("QSettingsStorage: cannot write '" + describe(*m_settings) + "'");
    }
}

std::vector<std::string> QSettingsStorage::keys() const
{
    const std::lock_guard lock(m_mutex);
    std::vector<std::string> result;
    for (const QString& key : m_settings->allKeys()) {
        result.push_back(Zelkar::Util::QStringToUtf8(key));
    }
    return result;
}

QString QSettingsStorage::fileName() const
{
    const std::lock_guard lock(m_mutex);
    return m_settings->fileName();
}

void QSettingsStorage::setBool(const std::string& key, bool value)
{
    const std::lock_guard lock(m_mutex);
    m_settings->setValue(toKey(key), value);
}

void QSettingsStorage::setInt(const std::string& key, std::int64_t value)
{
    const std::lock_guard lock(m_mutex);
    m_settings->setValue(toKey(key), static_cast<qlonglong>(value));
}

void QSettingsStorage::setUInt(const std::string& key, std::uint64_t value)
{
    const std::lock_guard lock(m_mutex);
    m_settings->setValue(toKey(key), static_cast<qulonglong>(value));
}

void QSettingsStorage::setDouble(const std::string& key, double value)
{
    const std::lock_guard lock(m_mutex);
    m_settings->setValue(toKey(key), value);
}

void QSettingsStorage::setString(const std::string& key, const std::string& value)
{
    const std::lock_guard lock(m_mutex);
    m_settings->setValue(toKey(key), Zelkar::Util::Utf8ToQString(value));
}

void QSettingsStorage::setBytes(const std::string& key, const ByteVector& value)
{
    const std::lock_guard lock(m_mutex);
    m_settings->setValue(
        toKey(key),
        QByteArray(reinterpret_cast<const char*>(value.data()), static_cast<int>(value.size())));
}

bool QSettingsStorage::getBool(const std::string& key, bool defaultValue) const
{
    const std::lock_guard lock(m_mutex);
    return m_settings->value(toKey(key), defaultValue).toBool();
}

std::int64_t QSettingsStorage::getInt(const std::string& key, std::int64_t defaultValue) const
{
    const std::lock_guard lock(m_mutex);
    return m_settings->value(toKey(key), static_cast<qlonglong>(defaultValue)).toLongLong();
}

std::uint64_t QSettingsStorage::getUInt(const std::string& key, std::uint64_t defaultValue) const
{
    const std::lock_guard lock(m_mutex);
    return m_settings->value(toKey(key), static_cast<qulonglong>(defaultValue)).toULongLong();
}

double QSettingsStorage::getDouble(const std::string& key, double defaultValue) const
{
    const std::lock_guard lock(m_mutex);
    return m_settings->value(toKey(key), defaultValue).toDouble();
}

std::string QSettingsStorage::getString(const std::string& key,
                                        const std::string& defaultValue) const
{
    const std::lock_guard lock(m_mutex);
    const QVariant value = m_settings->value(toKey(key));
    if (!value.isValid()) {
        return defaultValue;
    }
    return Zelkar::Util::QStringToUtf8(value.toString());
}

ByteVector QSettingsStorage::getBytes(const std::string& key, const ByteVector& defaultValue) const
{
    const std::lock_guard lock(m_mutex);
    const QVariant value = m_settings->value(toKey(key));
    if (!value.isValid()) {
        return defaultValue;
    }
    const QByteArray bytes = value.toByteArray();
    return ByteVector(bytes.begin(), bytes.end());
}

bool QSettingsStorage::contains(const std::string& key) const
{
    const std::lock_guard lock(m_mutex);
    return m_settings->contains(toKey(key));
}

void QSettingsStorage::remove(const std::string& key)
{
    const std::lock_guard lock(m_mutex);
    m_settings->remove(toKey(key));
}

}  // namespace Zelkar::App
