#include "format/IniDocument_p.h"
#include "format/IniEdit_p.h"
#include "format/IniValue_p.h"

#include "support/ini_oracle.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// A write by editing the text, against plain QSettings of the build's own Qt: Qt reads the
// edited text with exactly the intended changes; every byte outside the changed lines stays;
// a new file gets the very text that Qt writes.

namespace {

using namespace Zelkar::App::storage;
using testing_support::escapedBytes;
using testing_support::QtIniReading;
using testing_support::readWithQt;
using testing_support::sameValue;

#if defined(Q_OS_WIN)
const QByteArray nativeLineEnd("\r\n");
#else
const QByteArray nativeLineEnd("\n");
#endif

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class IniEditTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(files.isValid()); }

    // Qt 5 reads raw UTF-8 text only with the UTF-8 codec.
    QtIniReading qtReads(const QByteArray& bytes, IniTextForm form)
    {
        return readWithQt(files.next(), bytes, form == IniTextForm::RawUtf8);
    }

    // The text plain QSettings writes into a new file for `values`.
    QByteArray qtWrites(const std::vector<std::pair<QString, QVariant>>& values, IniTextForm form)
    {
        const QString path = files.next();
        {
            QSettings settings(path, QSettings::IniFormat);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
            if (form == IniTextForm::RawUtf8) {
                settings.setIniCodec("UTF-8");
            }
#else
            static_cast<void>(form);
#endif
            for (const auto& [key, value] : values) {
                settings.setValue(key, value);
            }
        }
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What plain QSettings reads back of `value` once it has written it (a number comes back
    // as text), from a file it did not cache.
    QVariant qtReadsBack(const QVariant& value, IniTextForm form)
    {
        const QString key = QStringLiteral("key");
        return qtReads(qtWrites({{key, value}}, form), form).values.value(key);
    }

    testing_support::ScratchFiles files;
};

bool isChanged(const QString& key, const IniChanges& changes)
{
    for (const QString& removed : changes.removed) {
        if (key == removed || key.startsWith(removed + QLatin1Char('/'))) {
            return true;
        }
    }
    for (const auto& set : changes.set) {
        if (key == set.first) {
            return true;
        }
    }
    return false;
}

// The physical lines of `bytes`, each with its line end (LF, CRLF or CR).
std::vector<std::pair<qsizetype, qsizetype>> physicalLines(const QByteArray& bytes)
{
    std::vector<std::pair<qsizetype, qsizetype>> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n' || bytes.at(i) == '\r') {
            if (bytes.at(i) == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') {
                ++i;
            }
            lines.emplace_back(start, i + 1);
            start = i + 1;
        }
    }
    if (start < bytes.size()) {
        lines.emplace_back(start, bytes.size());
    }
    return lines;
}

bool isBlankLine(const QByteArray& line)
{
    return line.trimmed().isEmpty();
}

// The first line of `before` that the edit had to keep and that is not in `after`, in order:
// every line that is neither blank nor part of a changed key's lines, and the header of every
// section that keeps a key. A last line without a line end may have gained one.
std::string lostLine(const IniDocument& before, const IniChanges& changes, const QByteArray& after)
{
    const QByteArray& text = before.text();
    std::vector<QByteArray> afterLines;
    for (const auto& [start, end] : physicalLines(after)) {
        afterLines.push_back(after.mid(start, end - start));
    }
    std::size_t next = 0;
    for (const auto& [start, end] : physicalLines(text)) {
        const QByteArray line = text.mid(start, end - start);
        bool required = !isBlankLine(line);
        for (const IniEntry& entry : before.entries()) {
            if (start < entry.lineEnd && entry.lineStart < end && isChanged(entry.key, changes)) {
                required = false;
            }
        }
        for (std::size_t s = 0; s < before.sections().size(); ++s) {
            if (before.sections()[s].headerStart != start) {
                continue;
            }
            required = false;
            for (const IniEntry& entry : before.entries()) {
                required = required
                    || (entry.section == static_cast<int>(s) && !isChanged(entry.key, changes));
            }
        }
        if (!required) {
            continue;
        }
        const bool ended = line.endsWith('\n') || line.endsWith('\r');
        while (next < afterLines.size()
               && !(afterLines[next] == line
                    || (!ended && afterLines[next].startsWith(line)
                        && isBlankLine(afterLines[next].mid(line.size()))))) {
            ++next;
        }
        if (next == afterLines.size()) {
            return escapedBytes(line);
        }
        ++next;
    }
    return std::string();
}

struct EditCase {
    const char* name;
    QByteArray text;
    IniChanges changes;
    std::optional<QByteArray> expected;  // the exact text, where the case shows where lines go
};

IniChanges setting(std::vector<std::pair<QString, QVariant>> set)
{
    return IniChanges{{}, std::move(set)};
}

IniChanges removing(std::vector<QString> removed)
{
    return IniChanges{std::move(removed), {}};
}

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

const std::vector<EditCase>& editCases()
{
    static const std::vector<EditCase> cases{
        {"a value replaced, its line's spaces and comment kept",
         "; settings\n[g]\n; the size\n  size = 1 ; px\nname=x\n",
         setting({{key("g/size"), QString(key("2"))}}),
         QByteArray("; settings\n[g]\n; the size\n  size = 2 ; px\nname=x\n")},
        {"a new key at the end of its section, before the blank lines", "[a]\nx=1\n\n\n[b]\ny=2\n",
         setting({{key("a/z"), key("3")}}), QByteArray("[a]\nx=1\nz=3\n\n\n[b]\ny=2\n")},
        {"a new key in the last section of a repeated group",
         "[g]\na=1\n[h]\nb=2\n[g]\nc=3\n; end\n", setting({{key("g/d"), key("4")}}),
         QByteArray("[g]\na=1\n[h]\nb=2\n[g]\nc=3\nd=4\n; end\n")},
        {"a new key among the keys before the sections", "top=1\n[a]\nx=1\n",
         setting({{key("new"), key("2")}}), QByteArray("top=1\nnew=2\n[a]\nx=1\n")},
        {"a new key without a group in a file of sections only", "[a]\nx=1\n",
         setting({{key("top"), key("1")}}), QByteArray("[a]\nx=1\n\n[General]\ntop=1\n")},
        {"a new section at the end, after one blank line", "[a]\nx=1\n",
         setting({{key("b/y"), key("2")}}), QByteArray("[a]\nx=1\n\n[b]\ny=2\n")},
        {"a new section after a last line without a line end", "[a]\nx=1",
         setting({{key("b/y"), key("2")}}), QByteArray("[a]\nx=1\n\n[b]\ny=2\n")},
        {"a new section after blank lines at the end", "[a]\nx=1\n\n\n",
         setting({{key("b/y"), key("2")}}), QByteArray("[a]\nx=1\n\n\n[b]\ny=2\n")},
        {"new keys and sections in a CRLF file", "[g]\r\na=1\r\n",
         setting({{key("g/b"), key("2")}, {key("h/c"), key("3")}}),
         QByteArray("[g]\r\na=1\r\nb=2\r\n\r\n[h]\r\nc=3\r\n")},
        {"a removed last key takes its section and the blank lines before it",
         "[a]\nx=1\n\n[b]\ny=2\n", removing({key("b/y")}), QByteArray("[a]\nx=1\n")},
        {"a removed section in the middle", "[a]\nx=1\n\n[b]\ny=2\n\n[c]\nz=3\n",
         removing({key("b")}), QByteArray("[a]\nx=1\n\n[c]\nz=3\n")},
        {"an emptied [General] section goes", "[General]\na=1\n\n[g]\nb=2\n", removing({key("a")}),
         QByteArray("[g]\nb=2\n")},
        {"a section with a comment stays when its keys go", "[a]\nx=1\n[b]\n; note\ny=2\n",
         removing({key("b")}), QByteArray("[a]\nx=1\n[b]\n; note\n")},
        {"the last key of the file removed", "a=1\n", removing({key("a")}), QByteArray("")},
        {"a removed key's comment on its line goes with it", "a=1 ; c\nb=2\n", removing({key("a")}),
         QByteArray("b=2\n")},
        {"a group inside a section removed", "[g]\nx=1\nsub\\y=2\nsub\\z=3\n[h]\nz=3\n",
         removing({key("g/sub")}), QByteArray("[g]\nx=1\n[h]\nz=3\n")},
        {"a group removed from every section it has", "[g]\nx=1\n[h]\ny=2\n[g]\nz=3\n",
         removing({key("g")}), QByteArray("[h]\ny=2\n")},
        {"a duplicate key: its last line replaced", "a=1\nb=2\na=3\n",
         setting({{key("a"), key("4")}}), QByteArray("a=1\nb=2\na=4\n")},
        {"a duplicate key: every line removed", "a=1\nb=2\na=3\n", removing({key("a")}),
         QByteArray("b=2\n")},
        {"a key set inside a removed group keeps its place", "[g]\nx=0\ny=0\n",
         IniChanges{{key("g")}, {{key("g/x"), key("1")}}}, QByteArray("[g]\nx=1\n")},
        {"a value over continued lines replaced", "a=one\\\ntwo\nb=2\n",
         setting({{key("a"), key("x")}}), QByteArray("a=x\nb=2\n")},
        {"a value over quoted lines replaced", "a=\"x\ny\"\nb=2\n", setting({{key("a"), key("z")}}),
         QByteArray("a=z\nb=2\n")},
        {"values that need quotes and escapes", "[g]\nk=1\n",
         setting({{key("g/k"), key(" a, b;c=d\"")},
                  {key("g/new key"), QByteArray("\0\xff", 2)},
                  {key("g/flag"), true}}),
         std::nullopt},
        {"non-ASCII text", "[g]\nk=1\n",
         setting({{key("g/k"),
                   text("Gr\xC3\xBC\xC3\x9F"
                        "e \xE2\x82\xAC")},
                  {text("g/\xC3\xA9t\xC3\xA9"), text("\xC3\xA9")}}),
         std::nullopt},
        {"a hand-edited file, changed all over",
         "; viewer\n\n[general]\ntheme = dark\n   font size = 11 ; pt\n\n; window\n"
         "[Window]\nwidth=1024\nheight = 768\n\n[Plugins]\nenabled = spell, grep\n"
         "paths\\system = /usr/lib\npaths\\user = ~/p\n; disabled=old\n\n[Window]\nheight=800\n",
         IniChanges{{key("Plugins/paths"), key("theme")},
                    {{key("Window/height"), key("900")},
                     {key("font size"), key("12")},
                     {key("Window/x"), key("5")},
                     {key("Plugins/enabled"), key("spell")},
                     {key("Recent/file"), key("/tmp/a b")}}},
         std::nullopt},
    };
    return cases;
}

TEST_F(IniEditTest, QtReadsExactlyTheIntendedChanges)
{
    for (const EditCase& row : editCases()) {
        SCOPED_TRACE(row.name);
        const IniDocument document(row.text);
        const IniTextForm form = IniTextForm::RawUtf8;
        const QByteArray edited = editedIniText(document, row.changes, form, nativeLineEnd);

        QtIniReading expected = qtReads(row.text, form);
        ASSERT_EQ(expected.status, QSettings::NoError);
        for (auto it = expected.values.begin(); it != expected.values.end();) {
            it = isChanged(it.key(), row.changes) ? expected.values.erase(it) : std::next(it);
        }
        for (const auto& [changed, value] : row.changes.set) {
            expected.values.insert(changed, qtReadsBack(value, form));
        }
        const QtIniReading actual = qtReads(edited, form);
        EXPECT_EQ(actual.status, QSettings::NoError) << escapedBytes(edited);
        EXPECT_EQ(actual.values.keys(), expected.values.keys()) << escapedBytes(edited);
        for (auto it = expected.values.cbegin(); it != expected.values.cend(); ++it) {
            EXPECT_TRUE(sameValue(actual.values.value(it.key()), it.value()))
                << it.key().toStdString() << " in " << escapedBytes(edited) << ": "
                << testing_support::describeValue(actual.values.value(it.key())) << " instead of "
                << testing_support::describeValue(it.value());
        }
    }
}

TEST_F(IniEditTest, KeepsEveryByteOutsideTheChangedLines)
{
    for (const EditCase& row : editCases()) {
        SCOPED_TRACE(row.name);
        const IniDocument document(row.text);
        const QByteArray edited
            = editedIniText(document, row.changes, IniTextForm::RawUtf8, nativeLineEnd);
        EXPECT_EQ(lostLine(document, row.changes, edited), "") << escapedBytes(edited);
        if (row.expected) {
            EXPECT_EQ(escapedBytes(edited), escapedBytes(*row.expected));
        }
    }
}

// A text whose last line leaves a quote open, or ends in a backslash, continues into whatever
// follows it: a key added after it must not become part of that value. Qt reads these texts
// without a FormatError.
TEST_F(IniEditTest, AddsNoKeyIntoAnOpenQuoteOrAContinuation)
{
    const std::vector<EditCase> rows{
        {"after an open quote", "a=\"x\n", setting({{key("b"), key("1")}}), std::nullopt},
        {"after an open quote in a section", "[g]\nx=\"1\nk=2\n",
         setting({{key("g/new"), key("1")}, {key("other/new"), key("2")}}), std::nullopt},
        {"after a backslash at the end", "a=x\\", setting({{key("b"), key("1")}}), std::nullopt},
    };
    for (const EditCase& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray edited = editedIniText(IniDocument(row.text), row.changes,
                                                IniTextForm::RawUtf8, nativeLineEnd);
        const QtIniReading qt = qtReads(edited, IniTextForm::RawUtf8);
        EXPECT_EQ(qt.status, QSettings::NoError);
        for (const auto& [added, value] : row.changes.set) {
            EXPECT_EQ(qt.values.value(added), value) << escapedBytes(edited);
        }
    }
}

// A key whose name starts with U+FEFF reads without it (Qt 6 reads names with a UTF-8
// decoder, which drops the mark): the same key wherever its line is, the start of the text
// included, when the lines before it go.
TEST_F(IniEditTest, KeepsTheNameOfAKeyThatStartsWithU_FEFF)
{
    const QByteArray text("a=1\n\xEF\xBB\xBF"
                          "b=2\n");
    ASSERT_NE(IniDocument(text).find(key("b")), nullptr);
    const QByteArray edited = editedIniText(IniDocument(text), removing({key("a")}),
                                            IniTextForm::RawUtf8, nativeLineEnd);
    EXPECT_EQ(IniDocument(edited).keys(), QStringList{key("b")}) << escapedBytes(edited);
}

// The files of tests/storage/data, each with a key set in place, a key and a section added and a
// key removed: nothing else moves.
TEST_F(IniEditTest, KeepsTheDataFilesOutsideTheChangedLines)
{
    const QDir data(QStringLiteral(SETTINGSWRAPPER_STORAGE_TEST_DATA));
    for (const QString& name : data.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        QFile file(data.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const IniDocument document(file.readAll());
        ASSERT_GE(document.entries().size(), 2U);
        const QString first = document.entries().front().key;
        const QString last = document.entries().back().key;
        const IniChanges changes{{last},
                                 {{first, key("changed")},
                                  {document.sections().back().prefix + key("added"), key("1")},
                                  {key("Added section/key"), key("2")}}};
        const QByteArray edited = editedIniText(document, changes, textFormOf(document), "\n");
        EXPECT_EQ(lostLine(document, changes, edited), "") << escapedBytes(edited);
        const IniDocument reread(edited);
        EXPECT_FALSE(reread.problem().has_value());
        for (const IniEntry& entry : document.entries()) {
            if (!isChanged(entry.key, changes)) {
                const IniEntry* const kept = reread.find(entry.key);
                ASSERT_NE(kept, nullptr) << entry.key.toStdString();
                EXPECT_EQ(reread.rawValue(*kept), document.rawValue(*document.find(entry.key)));
            }
        }
        EXPECT_EQ(reread.find(last), nullptr);
        ASSERT_NE(reread.find(first), nullptr);
        EXPECT_EQ(readIniValue(reread.rawValue(*reread.find(first))), QVariant(key("changed")));
    }
}

struct NewFileCase {
    const char* name;
    std::vector<std::pair<QString, QVariant>> values;
    IniTextForm form;
};

// A new file: the very bytes plain QSettings writes, in Qt 6 and in Qt 5 with the UTF-8 codec
// (raw UTF-8) or without a codec (escapes).
TEST_F(IniEditTest, WritesANewFileAsQSettingsWritesIt)
{
#ifdef _WIN32
    GTEST_SKIP() << "Qt on Windows writes a new file's sections and keys in the order they were"
                    " set; the library sorts them, as Qt does elsewhere";
#endif
    const std::vector<std::pair<QString, QVariant>> ascii{
        {key("b"), key("text")},
        {key("a"), QVariant::fromValue(qlonglong(42))},
        {key("negative"), QVariant::fromValue(qlonglong(-1))},
        {key("largest"), QVariant::fromValue(std::numeric_limits<qulonglong>::max())},
        {key("flag"), true},
        {key("ratio"), 0.1},
        {key("g/k"), key("v v")},
        {key("g/sub/k"), QByteArray("\0\xff\x7f ()", 6)},
        {key("General/z"), key("in the group General")},
        {key("key with space/and=;"), key("a, b")},
        {key("lead"), key("  lead and trail  ")},
        {key("at"), key("@at")},
        {key("empty"), QString()},
        {key("h/x"), key("quote\"d;x=y\\z\t\n")},
        {key("h/bytes"), QByteArray()},
    };
    std::vector<NewFileCase> rows{{"ASCII", ascii, IniTextForm::RawUtf8}};
    const std::vector<std::pair<QString, QVariant>> bmp{
        {key("name"),
         text("Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC")},
        {text("\xC3\xA9t\xC3\xA9/\xE2\x82\xAC"), text("\xC3\xA9")},
        {key("ascii"), key("x")},
    };
    rows.push_back({"text of the BMP, raw", bmp, IniTextForm::RawUtf8});
    const std::vector<std::pair<QString, QVariant>> astral{
        {key("smile"), text("a\xF0\x9F\x98\x80z")}};
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    rows.push_back({"text outside the BMP, raw", astral, IniTextForm::RawUtf8});
#else
    rows.push_back({"ASCII, escaped", ascii, IniTextForm::Escaped});
    rows.push_back({"text of the BMP, escaped", bmp, IniTextForm::Escaped});
    rows.push_back({"text outside the BMP, escaped", astral, IniTextForm::Escaped});
#endif
    for (const NewFileCase& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray ours
            = editedIniText(IniDocument(), setting(row.values), row.form, nativeLineEnd);
        EXPECT_EQ(escapedBytes(ours), escapedBytes(qtWrites(row.values, row.form)));
    }
}

TEST_F(IniEditTest, TakesTheTextFormOfTheFile)
{
    const std::vector<std::tuple<const char*, QByteArray, IniTextForm>> rows{
        {"a new file", QByteArray(), IniTextForm::RawUtf8},
        {"ASCII only", "[g]\na=plain\nb=\\x41\\t\n", IniTextForm::RawUtf8},
        {"text escaped as \\x", "a=plain\nb=Gr\\xfc\\xdf\\x65\n", IniTextForm::Escaped},
        {"text outside the BMP escaped", "a=\\xd83d\\xde00\n", IniTextForm::Escaped},
        {"raw UTF-8",
         "a=Gr\xC3\xBC\xC3\x9F"
         "e\n",
         IniTextForm::RawUtf8},
        {"raw Latin-1", "a=caf\xE9\n", IniTextForm::Escaped},
        {"bytes alone", "a=@ByteArray(\\xff\\0)\nb=x\n", IniTextForm::RawUtf8},
        {"a Qt type's bytes alone", "a=@DateTime(\\0\\xff)\nb=\"@Variant(\\0\\x80)\"\n",
         IniTextForm::RawUtf8},
        {"an escaped backslash before x", "a=c:\\\\xe9\n", IniTextForm::RawUtf8},
        {"quoted bytes alone", "a=\"@ByteArray(x=\\xff)\"\n", IniTextForm::RawUtf8},
        {"bytes beside escaped text", "a=@ByteArray(\\xff)\nb=\\xe9\n", IniTextForm::Escaped},
    };
    for (const auto& [name, bytes, form] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(textFormOf(IniDocument(bytes)), form);
    }
}

}  // namespace
