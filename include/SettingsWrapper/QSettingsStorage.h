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
/// Keys are UTF-8 and become `QSettings` keys unchanged, so a `/` makes a group (and, as in
/// QSettings, `remove` of a group's name removes the keys inside it too). Values are kept the
/// way Qt keeps them, so people and other Qt programs can read the file: bool as `true`/`false`,
/// integers and doubles as numbers, text as a `QString`, bytes as a `QByteArray`
/// (`@ByteArray(…)` in an INI file). Two doubles whose text as Qt writes it would lose bits
/// are kept as text instead: −0.0 as `-0` and a NaN other than Qt's `nan` as
/// `nan(0x…)` with its 64-bit pattern. In an INI file, text that is not ASCII is written as raw
/// UTF-8, characters outside the BMP included, and the Qt 5 and the Qt 6 build write byte for
/// byte the same file. Text is read as UTF-8, each byte that belongs to no well-formed UTF-8
/// sequence as its Latin-1 character (Latin-1 typed by hand reads as what it is), and Qt's
/// escapes (`\x…`, as Qt 5 writes text without an INI codec) as Qt reads them.
///
/// Everything written through this class reads back exactly, in this process and in any
/// other (text must be valid UTF-8; invalid sequences become U+FFFD). A `get…` returns its
/// default exactly when the key holds nothing; otherwise the stored value is converted to the
/// kind asked for only when it reads as that kind exactly and in range (`42` reads as a
/// number or as text, `true`/`false` in any case as a bool).
///
/// Errors:
/// - the constructors throw `std::runtime_error` naming the file, with the reason, when the
///   file exists but cannot be read or parsed: no read permission, Qt's format error, and in
///   an INI file also a UTF-8 byte-order mark or a line starting with `#`, which Qt 5 would
///   misread and write back mangled, and text holding an escape of an unpaired surrogate
///   (`\xd800`), which has no UTF-8 form. The file is then left untouched, and it stays
///   refused within the process until it changes;
/// - a `get…` throws `std::invalid_argument` naming the key when the stored value does not
///   convert to the kind asked for (`abc` or `1.5` read as an integer, `-1` as an unsigned
///   one, a list made by an unquoted comma read as text);
/// - a `set…` throws `std::invalid_argument` for a key that names no value (empty or only
///   slashes); `remove` and `contains` take such a key for one that holds nothing;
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
    /// Opens the application's settings in the platform's native format, user scope (with
    /// Qt's fallbacks to the organisation-wide and system-wide settings for reading).
    QSettingsStorage(const QString& organization, const QString& application);
    ~QSettingsStorage() override;
    QSettingsStorage(const QSettingsStorage&) = delete;
    QSettingsStorage& operator=(const QSettingsStorage&) = delete;

    /// Writes pending changes to the file; throws `std::runtime_error` naming the file and the
    /// reason when Qt reports an access or format error (a read-only file, a folder that cannot
    /// be created). The changes stay pending, and a later `sync()` reports afresh.
    void sync();
    /// The stored keys, as UTF-8, as QSettings names them (groups joined by `/`).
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
