#pragma once

class QTextCodec;

// Qt 5 only. The INI codec with which the Qt 5 build's QSettings reads and writes text exactly
// as Qt 6 does: non-ASCII text as raw UTF-8, characters outside the BMP included.
//
// Qt 5's own UTF-8 codec cannot do that: QSettings hands the codec one UTF-16 unit per call when
// it writes, so a surrogate pair reaches it in two calls without any state between them, and
// the character is lost. This codec holds a surrogate until the next unit arrives (per thread,
// as Qt writes a file on one thread) and writes the pair as one character, as Qt 6's writer
// does. It reads each byte that belongs to no well-formed UTF-8 sequence as its Latin-1
// character (Utf8Text_p.h), where Qt's UTF-8 codec would read U+FFFD.
//
// Constructing a QTextCodec registers it with Qt for the whole process, under its own name
// ("SettingsWrapper-UTF-8", so no lookup of Qt's "UTF-8" finds it), and Qt deletes it when the
// process ends. That is why it lives in the storage library and is made on first use, never by
// merely loading a library.

namespace Zelkar::App::storage {

/// The codec, made and registered on the first call (thread-safe); owned by Qt.
QTextCodec* utf8IniCodec();

}  // namespace Zelkar::App::storage
