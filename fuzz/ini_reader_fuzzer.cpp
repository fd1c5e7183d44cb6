// The library's INI reader against plain QSettings of the build's own Qt on the same bytes. The
// reader never crashes; and where both must read alike, they do: the same keys, the same
// values, and a format problem exactly when Qt reports a FormatError.
//
// Where they must read alike, given where the Qt versions differ and the library's rule for
// bytes that are not UTF-8 (ini_document_test shows these differences):
// - Qt 5 build: a text of ASCII only (Qt 5 reads other bytes as Latin-1, the library as UTF-8
//   first), without a `-`, a NUL or a space other than ' ' in the five bytes after a `%` (Qt 5
//   reads the digits of a key's `%XX` and `%UXXXX` as a C string, with a sign: `%-1` is
//   U+FFFF and `%2<NUL>` U+0002 to it, the characters as they stand to Qt 6 and the library),
//   without a `\v` or `\f` and without a backslash before a line end (Qt 5 trims only spaces
//   and tabs from the end of a key, Qt 6 and the library every space around it);
// - Qt 6 build: well-formed UTF-8 without the bytes of U+FEFF anywhere and without a backslash
//   right before a non-ASCII byte (Qt 6 drops a U+FEFF wherever a fresh decoder starts: at the
//   start of the text and of each name and value; and an escape `\` takes one byte, so that
//   the rest of the character is not UTF-8, which Qt 6 reads as U+FFFD and the library as
//   Latin-1).

#include "fuzz_check.h"
#include "support/ini_oracle.h"

#include "format/IniDocument_p.h"
#include "format/IniEdit_p.h"
#include "format/IniValue_p.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using fuzzing::require;
using namespace Zelkar::App::storage;

namespace {

bool bothReadAlike(const QByteArray& input)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    for (qsizetype i = input.indexOf('\\'); i >= 0; i = input.indexOf('\\', i + 1)) {
        if (i + 1 < input.size() && static_cast<unsigned char>(input.at(i + 1)) >= 0x80) {
            return false;
        }
    }
    return !input.contains("\xEF\xBB\xBF") && QString::fromUtf8(input).toUtf8() == input;
#else
    for (qsizetype i = input.indexOf('%'); i >= 0; i = input.indexOf('%', i + 1)) {
        const QByteArray digits = input.mid(i + 1, 5);
        if (std::any_of(digits.begin(), digits.end(), [](char ch) {
                return ch == '-' || ch == '\0'
                    || (ch != ' ' && std::isspace(static_cast<unsigned char>(ch)));
            })) {
            return false;
        }
    }
    if (input.contains('\v') || input.contains('\f') || input.contains("\\\n")
        || input.contains("\\\r")) {
        return false;
    }
    return std::all_of(input.begin(), input.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
#endif
}

// Whether the value, or an item of it, is a stream of QDataStream's that Qt would decode.
bool holdsStream(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<ForeignIniValue>()) {
        const QString type = value.value<ForeignIniValue>().typeName;
        return type != QLatin1String("QRect") && type != QLatin1String("QSize")
            && type != QLatin1String("QPoint");
    }
    if (value.userType() == QMetaType::QVariantList) {
        const QVariantList items = value.toList();
        return std::any_of(items.begin(), items.end(), holdsStream);
    }
    return false;
}

[[noreturn]] void mismatch(const QByteArray& input, const std::string& what)
{
    std::fprintf(stderr, "input %s\n%s\n", testing_support::escapedBytes(input).c_str(),
                 what.c_str());
    std::abort();
}

// Qt's warnings (an empty key passed to value()) would drown the fuzzer's output.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testing_support::ScratchFiles files;
    static const QtMessageHandler previous = qInstallMessageHandler(quiet);
    static_cast<void>(previous);
    require(files.isValid(), "a scratch folder");

    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const IniDocument document(input);
    // Every part of the reading is safe on any text.
    bool streamedValues = false;
    for (const IniEntry& entry : document.entries()) {
        require(entry.lineStart <= entry.valueStart && entry.valueStart <= entry.valueEnd
                    && entry.valueEnd <= entry.lineEnd && entry.lineEnd <= input.size(),
                "an entry's bytes lie inside its line");
        const QByteArray raw = document.rawValue(entry);
        streamedValues = streamedValues || holdsStream(readIniValue(raw));
        iniValueIdentity(raw);
    }
    static_cast<void>(document.keys());
    static_cast<void>(textFormOf(document));
    static_cast<void>(document.lineEnd());

    // Plain QSettings decodes `@Variant(…)` and `@DateTime(…)` with the lengths the text gives,
    // and a hostile one ends its process: such inputs are not shown to it.
    if (streamedValues || !bothReadAlike(input)) {
        return 0;
    }
    const QString path = files.next();
    const testing_support::QtIniReading qt = testing_support::readWithQt(path, input);
    QFile::remove(path);
    if ((qt.status == QSettings::FormatError) != document.problem().has_value()) {
        mismatch(input,
                 qt.status == QSettings::FormatError
                     ? "Qt reports a FormatError, the reader no problem"
                     : "the reader reports a problem, Qt none: " + describe(*document.problem()));
    }
    const std::string difference = testing_support::readingDifference(document, qt);
    if (!difference.empty()) {
        mismatch(input, difference);
    }
    return 0;
}
