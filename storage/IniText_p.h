#pragma once

#include <QSettings>

#include <memory>
#include <mutex>

// How QSettingsStorage keeps text in an INI file, the same in its Qt 5 and its Qt 6 build, so
// that both write byte for byte the same file for the same writes and read every file alike:
//
// - non-ASCII text is written as raw UTF-8, as Qt 6 writes it (the Qt 5 build through the codec
//   of Utf8IniCodec_p.h, which also writes characters outside the BMP);
// - text is read by the rule of Utf8Text_p.h: UTF-8, each byte outside a well-formed sequence
//   its Latin-1 character. Qt 5 reads through the codec; Qt 6's own reader would make such bytes
//   U+FFFD or drop them, so the Qt 6 build reads such a file from a converted copy (Latin-1
//   bytes as UTF-8), parsed by Qt, and puts that reading into the file's QSettings before its
//   first change, so that the file is written back as it was read;
// - Qt's escapes (`\x…` and the like) read as Qt reads them: a file written without a codec by
//   Qt 5, the library's release 1.0 among them, reads exactly. An escape of an unpaired
//   surrogate is the one thing that neither build can write back (UTF-8 has no form for it), so
//   a file holding one is refused.
//
// Each function takes the QSettings of the storage that calls it, under that storage's lock.

namespace Zelkar::App::storage {

/// Call on a new QSettings before its first access.
void prepareIniText(QSettings& settings);

/// Call once the file that `settings` opened has passed the storage's other checks. Throws
/// std::runtime_error naming the file when its text holds what could not be written back
/// unchanged (see above), or when the Qt 6 build cannot make the converted copy.
void adoptIniText(const QSettings& settings);

/// Call before each change to `settings`.
void beforeIniChange(QSettings& settings);

/// Call after each `settings.sync()`: the file may have changed on disk.
void afterIniSync(const QSettings& settings);

/// The text of an INI file as the storage reads it, for Qt to parse from a copy (with a
/// QSettings prepared by prepareIniText): the text itself, or, in the Qt 6 build, for text that
/// is not all UTF-8, its converted form.
QByteArray iniTextToParse(const QByteArray& text);

/// What to read the stored values from, for as long as it lives: `settings` itself, or, for a
/// file that the Qt 6 build reads from a converted copy, that copy's QSettings (locked).
class IniReader {
public:
    explicit IniReader(const QSettings& settings);
    ~IniReader();
    IniReader(const IniReader&) = delete;
    IniReader& operator=(const IniReader&) = delete;

    const QSettings& operator*() const { return *m_settings; }
    const QSettings* operator->() const { return m_settings; }

private:
    const QSettings* m_settings;
    std::shared_ptr<const void> m_source;  // keeps the converted copy alive
    std::unique_lock<std::mutex> m_lock;   // QSettings is reentrant, not thread-safe
};

}  // namespace Zelkar::App::storage
