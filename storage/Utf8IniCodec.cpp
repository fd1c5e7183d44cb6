#include "Utf8IniCodec_p.h"

#include "Utf8Text_p.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QTextCodec>

#include <cstddef>

namespace Zelkar::App::storage {

namespace {

// Not an IANA number: one that none of Qt's codecs uses, so that a lookup by number never
// finds this codec in place of another.
constexpr int privateMib = -106106;

constexpr char16_t replacementCharacter = 0xFFFD;

// A surrogate held back by the encoder, with the address where the unit after it is when both
// come from one string. QSettings passes the address of each unit in the string it writes, one
// unit per call, so a unit that arrives at any other address belongs to another string (or
// follows characters that Qt wrote itself), and the held surrogate had no partner. A call with
// more than one unit and no state is a whole text, and holds nothing over.
struct HeldUnit {
    const QChar* next = nullptr;
    char16_t unit = 0;
};

// One per thread: the codec is shared by every QSettings of the process.
thread_local HeldUnit heldByThread;

class Utf8IniCodec final : public QTextCodec {
public:
    QByteArray name() const override { return QByteArrayLiteral("SettingsWrapper-UTF-8"); }
    int mibEnum() const override { return privateMib; }

protected:
    QString convertToUnicode(const char* in, int length, ConverterState* state) const override;
    QByteArray convertFromUnicode(const QChar* in, int length,
                                  ConverterState* state) const override;
};

// A stream through QTextDecoder keeps the bytes of a sequence that a chunk ends inside in the
// state (at most three, packed into state_data[0]); QSettings hands over complete runs without
// a state, so there such bytes are read by the Latin-1 rule.
QString Utf8IniCodec::convertToUnicode(const char* in, int length, ConverterState* state) const
{
    QByteArray bytes;
    if (state != nullptr && state->remainingChars > 0) {
        for (int i = 0; i < state->remainingChars; ++i) {
            bytes.append(
                static_cast<char>(state->state_data[0] >> (8U * static_cast<unsigned>(i)) & 0xFFU));
        }
        state->remainingChars = 0;
        state->state_data[0] = 0;
    }
    bytes.append(in, length);
    auto size = static_cast<std::size_t>(bytes.size());
    if (state != nullptr && size > 0) {
        // The last sequence that the bytes so far begin but do not finish waits for the rest.
        for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
            const Utf8Sequence tail = utf8SequenceAt(bytes.constData() + size - back, back);
            if (tail.truncated) {
                for (std::size_t i = 0; i < back; ++i) {
                    const auto byte
                        = static_cast<unsigned char>(bytes.constData()[size - back + i]);
                    state->state_data[0] |= static_cast<unsigned>(byte) << (8U * i);
                }
                state->remainingChars = static_cast<int>(back);
                size -= back;
                break;
            }
            if (tail.length != 0) {
                break;
            }
        }
    }
    QString text;
    appendUtf8OrLatin1(bytes.constData(), size, text);
    return text;
}

// Writes as Qt 6's UTF-8 encoder does when QSettings hands it one unit at a time: a surrogate is
// held until the next unit; a high one followed by a low one becomes one character; a
// surrogate followed by anything else becomes U+FFFD; one that ends its string is dropped.
QByteArray Utf8IniCodec::convertFromUnicode(const QChar* in, int length,
                                            ConverterState* state) const
{
    HeldUnit held;
    const bool oneUnitOfMany = state == nullptr && length == 1;
    if (state != nullptr) {
        if (state->remainingChars > 0) {
            held = {in, static_cast<char16_t>(state->state_data[0])};
        }
    } else if (oneUnitOfMany) {
        held = heldByThread;
    }
    heldByThread = {};

    QByteArray bytes;
    for (int i = 0; i < length; ++i) {
        const char16_t unit = in[i].unicode();
        if (held.next != nullptr) {
            const bool adjacent = held.next == in + i;
            const char16_t first = held.unit;
            held = {};
            if (adjacent && QChar::isHighSurrogate(first) && QChar::isLowSurrogate(unit)) {
                appendUtf8(QChar::surrogateToUcs4(first, unit), bytes);
                continue;
            }
            if (adjacent) {
                appendUtf8(replacementCharacter, bytes);
            }
        }
        if (QChar::isSurrogate(unit)) {
            held = {in + i + 1, unit};
            continue;
        }
        appendUtf8(unit, bytes);
    }

    if (state != nullptr) {
        state->remainingChars = held.next != nullptr ? 1 : 0;
        state->state_data[0] = held.unit;
    } else if (oneUnitOfMany) {
        heldByThread = held;
    }
    return bytes;
}

}  // namespace

QTextCodec* utf8IniCodec()
{
    // Qt owns every codec once it is constructed and deletes it at exit; a codec must be made
    // with new and never deleted by its maker.
    static QTextCodec* const codec = new Utf8IniCodec;  // NOLINT(cppcoreguidelines-owning-memory)
    return codec;
}

}  // namespace Zelkar::App::storage
