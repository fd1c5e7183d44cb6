#pragma once

#include <SettingsWrapper/SettingsStorage.h>
#include <SettingsWrapper/detail/QtValueTypes.h>
#include <SettingsWrapper/settingswrapper_storage_export.h>

#include <QSettings>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Zelkar::App {

/// A `SettingsStorage` over a `QSettings` file that it owns.
///
/// Keys are UTF-8 and become `QSettings` keys unchanged, so a `/` makes a group. Values are
/// kept the way Qt keeps them, so other Qt programs can read the file: bool as `true`/`false`,
/// integers and doubles as numbers, text as a `QString`, bytes as a `QByteArray`. Everything
/// written through this class reads back exactly (doubles bit for bit, text outside the BMP
/// included). A `get…` returns its default exactly when the key holds nothing.
///
/// Errors:
/// - the constructor throws `std::runtime_error` naming the file when the file exists but
///   cannot be read or parsed (Qt 5 also refuses `#` comment lines and a UTF-8 byte-order
///   mark); the file is then left untouched;
/// - a `get…` throws `std::invalid_argument` naming the key when the stored value does not
///   convert to the kind asked for (`abc` read as an integer);
/// - `sync()` throws `std::runtime_error` naming the file when Qt cannot write it.
///
/// The destructor writes pending changes and never throws.
///
/// Thread safety: operations are serialised by a mutex, so several threads may use one
/// object (and the wrappers sharing it) at once.
class SETTINGSWRAPPER_STORAGE_EXPORT QSettingsStorage final : public SettingsStorage {
public:
    /// Opens `fileName` in `format` (INI unless asked otherwise).
    explicit QSettingsStorage(const QString& fileName,
                              QSettings::Format format = QSettings::IniFormat);
    /// Opens the application's settings in the platform's native format, user scope.
    QSettingsStorage(const QString& organization, const QString& application);
    ~QSettingsStorage() override;
    QSettingsStorage(const QSettingsStorage&) = delete;
    QSettingsStorage& operator=(const QSettingsStorage&) = delete;

    /// Writes pending changes to the file; throws `std::runtime_error` naming the file when
    /// Qt reports an access or format error.
    void sync();
    /// The stored keys, as UTF-8.
    std::vector<std::string> keys() const;
    /// The file that the settings live in.
    QString fileName() const;

    void setBool(const std::string& key, bool value) override;
    void setInt(const std::string& key, std::int64_t value) override;
    void setUInt(const std::string& key, std::uint64_t value) override;
    void setDouble(const std::string& key, double value) override;
    void setString(const std::string& key, const std::string& value) override;
    void setBytes(const std::string& key, const ByteVector& value) override;
    bool getBool(const std::string& key, bool defaultValue) const override;
    std::int64_t getInt(const std::string& key, std::int64_t defaultValue) const override;
    std::uint64_t getUInt(const std::string& key, std::uint64_t defaultValue) const override;
    double getDouble(const std::string& key, double defaultValue) const override;
    std::string getString(const std::string& key, const std::string& defaultValue) const override;
    ByteVector getBytes(const std::string& key, const ByteVector& defaultValue) const override;
    bool contains(const std::string& key) const override;
    void remove(const std::string& key) override;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace Zelkar::App
