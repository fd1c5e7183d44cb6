#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// The one rule by which QSettingsStorage reads the bytes of an INI file's text, in its Qt 5 and
// its Qt 6 build alike: UTF-8, where each byte that does not belong to a well-formed UTF-8
// sequence (Unicode's table 3-7: no overlong forms, no surrogates, nothing above U+10FFFF)
// stands for its Latin-1 character. Text typed by hand in UTF-8 and in Latin-1 thus both read
// as what they are, and reading never loses a byte: the Latin-1 character of every odd byte is
// written back as its UTF-8, which reads as the same character.

namespace Zelkar::App::storage {

/// A well-formed UTF-8 sequence at the start of some bytes: its length (1 to 4) and the code
/// point it encodes. `length` 0: the first byte begins none.
struct Utf8Sequence {
    std::size_t length = 0;
    char32_t codePoint = 0;
    /// The bytes so far begin a well-formed sequence, but end before it does.
    bool truncated = false;
};

/// The well-formed sequence at the start of `bytes` (`size` bytes available, at least 1).
Utf8Sequence utf8SequenceAt(const char* bytes, std::size_t size);

/// Appends the characters of `bytes` read by the rule above.
void appendUtf8OrLatin1(const char* bytes, std::size_t size, QString& text);


/// `bytes` with every byte that belongs to no well-formed sequence replaced by the UTF-8 of its
/// Latin-1 character: valid UTF-8 that a plain UTF-8 reader reads as the rule reads `bytes`.
/// ASCII bytes, and so the INI syntax, stay where they are.
QByteArray latin1AsUtf8(const QByteArray& bytes);

/// Appends the UTF-8 of `codePoint`, which is not a surrogate.
void appendUtf8(char32_t codePoint, QByteArray& bytes);

}  // namespace Zelkar::App::storage
