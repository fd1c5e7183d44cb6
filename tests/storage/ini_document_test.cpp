#include "format/IniDocument_p.h"
#include "format/IniValue_p.h"
#include "format/Utf8Text_p.h"

#include "support/ini_oracle.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The library's INI reader against plain QSettings of the build's own Qt, in this process: the
// same bytes, the same keys, the same values, and a format problem exactly where Qt reports
// a FormatError.

namespace {

using namespace Zelkar::App::storage;
using testing_support::escapedBytes;
using testing_support::QtIniReading;
using testing_support::readingDifference;
using testing_support::readWithQt;

class IniDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(files.isValid()); }

    QtIniReading qtReads(const QByteArray& text, bool utf8Codec = false)
    {
        return readWithQt(files.next(), text, utf8Codec);
    }

    testing_support::ScratchFiles files;
};

struct ReadCase {
    const char* name;
    QByteArray text;
    int problemLine;  // 0: Qt reads the text without a FormatError
};

// Texts of ASCII only, which every reader (Qt 5 without a codec, Qt 6, ours) reads alike.
const std::vector<ReadCase> readCases{
    {"keys before any section", "a=1\nb=2\n[g]\nc=3\n", 0},
    {"[General] holds the keys without a group", "[General]\na=1\n[g]\nb=2\n", 0},
    {"[general] in lower case", "[general]\na=1\n", 0},
    {"[GENERAL] after keys without a section", "x=0\n[GENERAL]\na=1\n", 0},
    {"[%General] is the group General", "[%General]\na=1\n[%general]\nb=2\n", 0},
    {"spaces inside the brackets", "[ g ]\na=1\n[ General ]\nb=2\n", 0},
    {"text after the closing bracket", "[g] trailing\na=1\n", 0},
    {"a section without keys", "[empty]\n[g]\na=1\n[last]\n", 0},
    {"a section repeated", "[g]\na=1\n[h]\nb=2\n[g]\nc=3\n", 0},
    {"a key twice: the last counts", "a=1\nb=2\na=3\n", 0},
    {"a key twice in a repeated section", "[g]\nk=x\n[h]\nk=z\n[g]\nk=y\n", 0},
    {"a key before the sections and in [General]", "a=1\n[General]\na=2\n", 0},
    {"%XX and %UXXXX in keys", "%41%62=1\n%U00e9t%U00E9=2\n%U263A=3\n", 0},
    {"a backslash in a key is a slash", "a\\b=1\nc\\\\d=2\n", 0},
    {"escapes in a section's name", "[g%2Fh]\nk=1\n[x\\y]\nz=2\n[%U00E9]\nw=3\n", 0},
    {"a % that starts no escape", "%zz=1\n%=2\n%4=3\na%=4\n%U12=5\n%Uxyzw=6\n", 0},
    {"%XX whose digits parse with a sign or a space", "%+1=1\n% 2=2\n%U0x41=3\n", 0},
    {"spaces and tabs around keys and =", "  a  =  1  \n\tb\t=\t2\t\n c d = e f \n", 0},
    {"an = in the value", "a=b=c\nd==\n", 0},
    {"quoted values with ; = and ,", "a=\"x;y=z,w\"\nb=\"1, 2\"\nc = \"  padded  \" \n", 0},
    {"a line end inside quotes", "a=\"multi\nline\"\nb=\"three\r\nline\rends\"\nc=2\n", 0},
    {"a quote inside the key", "\"a=b\"=c\nd\"=\"=e\n", 0},
    {"lists", "a=1, 2, 3\nb=x,\nc=,\nd=\"a\",\"b\"\ne= , \n", 0},
    {"lists of @ items", "a=@ByteArray(x), y\nb=@Invalid(), @String(s)\n", 0},
    {"continuation after LF", "a=one\\\ntwo\nb=x\n", 0},
    {"continuation after CRLF", "a=one\\\r\ntwo\r\nb=x\r\n", 0},
    {"continuation after CR", "a=one\\\rtwo\rb=x\r", 0},
    {"continuation after LF CR", "a=one\\\n\rtwo\nb=x\n", 0},
    {"continuation in a key", "ke\\\ny=1\n", 0},
    {"a backslash at the end of the text", "a=x\\", 0},
    {"comments at the start of lines", "; first\na=1\n;x=y\n  ; indented\n;\nb=2\n", 0},
    {"comments after values and headers", "a=1 ; trailing\nb=2;no space\n[g] ; after header\nc=3\n",
     0},
    {"a ; inside quotes is no comment", "a=\"1;2\" ; but this is\n", 0},
    {"CRLF line ends", "[g]\r\na=1\r\n\r\nb=2\r\n", 0},
    {"CR line ends", "[g]\ra=1\r\rb=2\r", 0},
    {"LF CR line ends", "a=1\n\rb=2\n\r", 0},
    {"empty values", "a=\nb=  \nc=\"\"\nd=\"\" \n", 0},
    {"no line end after the last line", "a=1\n[g]\nb=2", 0},
    {"an empty text", "", 0},
    {"blank lines only", "\n\n  \n\t\r\n", 0},
    {"# lines with =", "#x=1\n# comment = here\n", 0},
    {"escapes in values",
     "a=\\x41\\t\\\"q\\\"\\101\nb=@ByteArray(\\xff\\0)\nc=@String(x)\nd=@@at\ne=@Invalid()\n"
     "f=\\z\\x\ng=\\x2603\\x41\n",
     0},
    {"values of Qt types", "r=@Rect(1 2 3 4)\ns=@Size(5 6)\np=@Point(7 8)\n", 0},
    {"a line without =", "a=1\nfoo\nb=2\n", 2},
    {"a line without = in a CRLF file", "a=1\r\n\r\nfoo\r\nb=2\r\n", 3},
    {"a line without = in a CR file", "a=1\r\rfoo\rb=2\r", 3},
    {"a line without = after a continuation", "a=x\\\ny\nfoo\n", 3},
    {"a line without = after quotes over lines", "a=\"x\ny\"\n\nfoo\n", 4},
    {"a # line without =", "#comment\na=1\n", 1},
    {"a key cut short by ;", "a;b=c\n", 1},
    {"a section without ]", "a=1\n\n[g\nb=2\n", 3},
    {"the first of two lines without =", "a\nb\n", 1},
};

TEST_F(IniDocumentTest, ReadsKeysValuesAndFormatErrorsAsQSettings)
{
    for (const ReadCase& row : readCases) {
        SCOPED_TRACE(row.name);
        const QtIniReading qt = qtReads(row.text);
        const IniDocument document(row.text);
        EXPECT_EQ(readingDifference(document, qt), "") << escapedBytes(row.text);
        if (row.problemLine == 0) {
            EXPECT_EQ(qt.status, QSettings::NoError);
            EXPECT_FALSE(document.problem().has_value()) << document.problem()->line;
        } else {
            EXPECT_EQ(qt.status, QSettings::FormatError);
            EXPECT_EQ(document.problem().value_or(IniFormatProblem{}).line, row.problemLine);
        }
    }
}

// A byte-order mark is skipped before the first line. Qt 6 drops it from the first key's name
// (its UTF-8 decoder skips a leading mark), so the keys agree; Qt 5 keeps it in that key, as
// the three characters U+00EF U+00BB U+00BF, and reads the values as UTF-8 from then on.
TEST_F(IniDocumentTest, SkipsAByteOrderMarkBeforeTheFirstKey)
{
    const QByteArray text("\xEF\xBB\xBF"
                          "a=1\n[g]\nb=\xC3\xA9\n");
    const IniDocument document(text);
    EXPECT_EQ(document.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("g/b")}));
    EXPECT_FALSE(document.problem().has_value());
    EXPECT_EQ(readIniValue(document.rawValue(*document.find(QStringLiteral("g/b")))),
              QVariant(QString(QChar(0xE9))));

    const QtIniReading qt = qtReads(text);
    EXPECT_EQ(qt.status, QSettings::NoError);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    EXPECT_EQ(readingDifference(document, qt), "");
#else
    EXPECT_EQ(qt.keys,
              (QStringList{QStringLiteral("g/b"),
                           QString::fromLatin1("\xEF\xBB\xBF"
                                               "a")}));
    EXPECT_EQ(qt.values.value(QStringLiteral("g/b")), QVariant(QString(QChar(0xE9))));
#endif
}

// Qt 5 and Qt 6 alike skip the mark only where they look for a section's header: the mark
// stays in the text of the keys without a section, where it makes a line without `=` unless
// a key follows it on its line. Qt reads every key, but reports a FormatError, and so must
// problem(), on line 1. (Qt 6 then drops the mark from a key's name, but keeps the spaces after
// it: ` a`.)
TEST_F(IniDocumentTest, ReportsQtsFormatErrorForAByteOrderMarkOnALineOfItsOwn)
{
    const std::vector<ReadCase> rows{
        {"before a section", "\xEF\xBB\xBF[General]\na=1\n", 1},
        {"before a blank line", "\xEF\xBB\xBF\na=1\n", 1},
        {"before a comment", "\xEF\xBB\xBF;comment\na=1\n", 1},
    };
    for (const ReadCase& row : rows) {
        SCOPED_TRACE(row.name);
        const QtIniReading qt = qtReads(row.text);
        const IniDocument document(row.text);
        EXPECT_EQ(qt.status, QSettings::FormatError);
        EXPECT_EQ(readingDifference(document, qt), "");
        EXPECT_EQ(document.problem().value_or(IniFormatProblem{}).line, row.problemLine)
            << "Qt reports a FormatError";
    }
}

// Qt reads `@DateTime(…)` as a QVariant's stream, whose first four bytes name the type: a
// stream of a bool is a bool to Qt, whatever the form's name says.
TEST_F(IniDocumentTest, NamesTheTypeOfADateTimeFormByItsStreamAsQSettings)
{
    const QByteArray text("d=@DateTime(\\0\\0\\0\\x1\\0\\0)\n");
    const QtIniReading qt = qtReads(text);
    ASSERT_EQ(qt.values.value(QStringLiteral("d")).userType(), QMetaType::Bool);
    EXPECT_EQ(readingDifference(IniDocument(text), qt), "") << escapedBytes(text);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
// Where Qt 6 reads otherwise than Qt 5 and the library: it decodes a key, a section's name and
// the first run of a value's bytes each with a fresh UTF-8 decoder, which drops a U+FEFF at
// its start (not only at the start of the file); and it trims every ASCII space around a
// key's bytes (QByteArrayView::trimmed(): `\f`, `\v`, and the line end of a continuation too),
// where Qt 5 drops spaces and tabs after the key only.
TEST_F(IniDocumentTest, ReadsTheNamesAndValuesOfKeysAsQt6)
{
    const std::vector<ReadCase> rows{
        {"U+FEFF at the start of names and values",
         "x=1\n\xEF\xBB\xBF"
         "a=\xEF\xBB\xBF"
         "v\n[\xEF\xBB\xBFg]\nk=1\n",
         0},
        {"\\f and \\v around a key", "a\f=1\n\vb=2\n", 0},
        {"a continuation before the =", "c\\\n=3\nd=4\n", 0},
    };
    for (const ReadCase& row : rows) {
        SCOPED_TRACE(row.name);
        const QtIniReading qt = qtReads(row.text);
        ASSERT_EQ(qt.status, QSettings::NoError);
        EXPECT_EQ(readingDifference(IniDocument(row.text), qt), "") << escapedBytes(row.text);
    }
}
#else
// Qt 5 reads the digits of a key's `%XX` with QByteArray::toInt(), which takes a sign and stops
// at a NUL: `%-1` is U+FFFF, `%2<NUL>` U+0002 (the NUL taken as a digit). Qt 6, and the library in both builds, read the
// characters as they stand.
TEST_F(IniDocumentTest, ReadsSignedAndCutKeyEscapesOtherwiseThanQt5)
{
    const QByteArray signedText("%-1=1\n");
    EXPECT_EQ(IniDocument(signedText).keys(), QStringList{QStringLiteral("%-1")});
    EXPECT_EQ(qtReads(signedText).keys, QStringList{QString(QChar(0xFFFF))});
    const QByteArray cutText("%2\0=1\n", 6);
    EXPECT_EQ(IniDocument(cutText).keys(), QStringList{QString::fromLatin1("%2\0", 3)});
    EXPECT_EQ(qtReads(cutText).keys, QStringList{QString(QChar(2))});
}
#endif

// Files as programs and people write them. Where the file is not ASCII, Qt reads what the
// library reads from the same file with every byte that is not UTF-8 written as the UTF-8 of
// its Latin-1 character: Qt 6 as it is, Qt 5 with the UTF-8 codec for values; Qt 5 reads the
// bytes of keys as Latin-1 whatever the codec, so its keys are decoded as UTF-8 once more
// (these files have no `%XX` escapes of non-ASCII characters in keys).
TEST_F(IniDocumentTest, ReadsTheDataFilesAsQSettings)
{
    const QDir data(QStringLiteral(SETTINGSWRAPPER_STORAGE_TEST_DATA));
    const QStringList names = data.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(data.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        const bool ascii = std::all_of(text.begin(), text.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x80;
        });
        QtIniReading qt = qtReads(latin1AsUtf8(text), !ascii);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        if (!ascii) {
            QtIniReading decoded;
            decoded.status = qt.status;
            for (const QString& key : qAsConst(qt.keys)) {
                const QString utf8 = QString::fromUtf8(key.toLatin1());
                decoded.keys.append(utf8);
                decoded.values.insert(utf8, qt.values.value(key));
            }
            std::sort(decoded.keys.begin(), decoded.keys.end());
            qt = decoded;
        }
#endif
        const IniDocument document(text);
        EXPECT_EQ(qt.status, QSettings::NoError);
        EXPECT_FALSE(document.problem().has_value());
        EXPECT_FALSE(qt.keys.isEmpty());
        EXPECT_EQ(readingDifference(document, qt), "");
    }
}

// Where each key's line and value lie: what a write edits.
TEST_F(IniDocumentTest, KeepsTheBytesOfEachLineAndValue)
{
    const QByteArray text("; c\n[g]\r\n  a = 1 ; x\r\nb=\"2\n3\"\nlast=4");
    const IniDocument document(text);
    ASSERT_EQ(document.entries().size(), 3U);
    const IniEntry& a = *document.find(QStringLiteral("g/a"));
    EXPECT_EQ(text.mid(a.lineStart, a.lineEnd - a.lineStart), "  a = 1 ; x\r\n");
    EXPECT_EQ(document.rawValue(a).trimmed(), "1");
    const IniEntry& b = *document.find(QStringLiteral("g/b"));
    EXPECT_EQ(text.mid(b.lineStart, b.lineEnd - b.lineStart), "b=\"2\n3\"\n");
    const IniEntry& last = *document.find(QStringLiteral("g/last"));
    EXPECT_EQ(last.lineEnd, text.size());
    EXPECT_EQ(document.rawValue(last), "4");
    ASSERT_EQ(document.sections().size(), 2U);
    EXPECT_EQ(document.sections()[1].prefix, QStringLiteral("g/"));
    EXPECT_EQ(document.sections()[1].headerStart, 4);
    EXPECT_EQ(document.lineEnd(), QByteArray("\n"));
}

}  // namespace
