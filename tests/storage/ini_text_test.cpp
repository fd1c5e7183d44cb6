#include <SettingsWrapper/QSettingsStorage.h>

#include "support/hex.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

// Text in an INI file: written as raw UTF-8, byte for byte the same in the Qt 5 and the Qt 6
// build; read as UTF-8 with each byte outside a well-formed sequence as its Latin-1 character,
// and Qt's escapes as Qt reads them. The same tables run in both builds.

namespace {

using Zelkar::App::QSettingsStorage;

std::string hexOf(const std::string& text)
{
    return testing_support::hex(Zelkar::App::ByteVector(text.begin(), text.end()));
}

class IniTextTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString newPath() { return dir.filePath(QStringLiteral("settings-%1.ini").arg(++files)); }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // The file's bytes, its line ends as "\n": Qt ends each line with "\r\n" on Windows.
    static QByteArray fileText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().replace("\r\n", "\n") : QByteArray();
    }

    QTemporaryDir dir;
    int files = 0;
};

struct WrittenText {
    const char* name;
    std::string value;
    QByteArray line;
};

TEST_F(IniTextTest, WritesTextAsRawUtf8)
{
    const std::vector<WrittenText> rows{
        {"letters of Latin-1",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "text=Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"outside the BMP", "a\xF0\x9F\x98\x80z", "text=a\xF0\x9F\x98\x80z"},
        {"two outside the BMP in a row", "\xF0\x9F\x98\x80\xF0\x90\x80\x80",
         "text=\xF0\x9F\x98\x80\xF0\x90\x80\x80"},
        {"the last code point", "\xF4\x8F\xBF\xBF", "text=\xF4\x8F\xBF\xBF"},
        {"U+FFFD and U+FFFF", "\xEF\xBF\xBD\xEF\xBF\xBF", "text=\xEF\xBF\xBD\xEF\xBF\xBF"},
        {"U+007F", "\x7F", "text=\x7F"},
        {"U+0080 and U+00A0", "\xC2\x80\xC2\xA0", "text=\xC2\x80\xC2\xA0"},
        {"control characters",
         "a\x01"
         "b\tc",
         R"(text=a\x1\x62\tc)"},
        {"U+0000 before a letter of Latin-1", std::string("a\0\xC3\xA9", 4),
         "text=@String(a\\0\xC3\xA9)"},
        {"an @ first", "@\xC3\xA9", "text=@@\xC3\xA9"},
        {"a comma", "\xC3\xA9, \xC3\xA9", "text=\"\xC3\xA9, \xC3\xA9\""},
    };
    for (const WrittenText& row : rows) {
        const QString path = newPath();
        {
            QSettingsStorage storage(path);
            storage.setString("text", row.value);
        }
        const QByteArray expected = "[General]\n" + row.line + "\n";
        EXPECT_EQ(fileText(path), expected) << row.name;
    }
}

// Qt writes keys with escapes of its own, which every Qt version reads.
TEST_F(IniTextTest, WritesNonAsciiKeysAsEscapes)
{
    const QString path = newPath();
    {
        QSettingsStorage storage(path);
        storage.setInt("Gr\xC3\xBC\xC3\x9F"
                       "e \xE6\x9D\xB1/\xF0\x9F\x98\x80",
                       1);
    }
    EXPECT_EQ(fileText(path), QByteArray("[Gr%FC%DFe%20%U6771]\n%UD83D%UDE00=1\n"));
}

struct ReadText {
    const char* name;
    QByteArray line;
    std::string expected;
};

TEST_F(IniTextTest, ReadsTextFromEveryWriter)
{
    const std::vector<ReadText> rows{
        {"escapes of Qt 5 without a codec", R"(text=Gr\xfc\xdf\x65 a\xd83d\xde00\x62)",
         "Gr\xC3\xBC\xC3\x9F"
         "e a\xF0\x9F\x98\x80"
         "b"},
        {"raw UTF-8",
         "text=Gr\xC3\xBC\xC3\x9F"
         "e a\xF0\x9F\x98\x80"
         "b",
         "Gr\xC3\xBC\xC3\x9F"
         "e a\xF0\x9F\x98\x80"
         "b"},
        {"Latin-1",
         "text=Gr\xFC\xDF"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"Latin-1 at the end", "text=caf\xE9", "caf\xC3\xA9"},
        {"Latin-1 letters in a row", "text=\xE9\xE9", "\xC3\xA9\xC3\xA9"},
        {"UTF-8 and Latin-1 mixed", "text=caf\xC3\xA9 caf\xE9", "caf\xC3\xA9 caf\xC3\xA9"},
        {"a sequence cut short", "text=\xF0\x9F\x98", "\xC3\xB0\xC2\x9F\xC2\x98"},
        {"an encoded surrogate", "text=\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"an overlong form", "text=\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"Latin-1 in quotes", "text=\"caf\xE9, ok\"", "caf\xC3\xA9, ok"},
        {"Latin-1 before an escape",
         R"(text=caf\xe9\x20)"
         "\xE9",
         "caf\xC3\xA9 \xC3\xA9"},
        {"U+007F raw", "text=\x7F", "\x7F"},
        {"U+007F escaped", R"(text=\x7f)", "\x7F"},
    };
    for (const ReadText& row : rows) {
        const QString path = newPath();
        writeFile(path, "[General]\n" + row.line + "\n");
        const QSettingsStorage storage(path);
        const std::string read = storage.getString("text", "-");
        EXPECT_EQ(hexOf(read), hexOf(row.expected)) << row.name;
    }
}

TEST_F(IniTextTest, ReadsLatin1InKeysAndGroups)
{
    const QString path = newPath();
    writeFile(path, "[caf\xE9]\nk\xE9y=1\n");
    const QSettingsStorage storage(path);
    EXPECT_EQ(storage.keys(), std::vector<std::string>{"caf\xC3\xA9/k\xC3\xA9y"});
    EXPECT_EQ(storage.getInt("caf\xC3\xA9/k\xC3\xA9y", 0), 1);
}

// Qt reads the bytes of a key itself, Qt 5 as Latin-1 and Qt 6 as UTF-8, and never writes them
// raw; both builds read them by the rule of the text, as Qt 6 reads UTF-8.
TEST_F(IniTextTest, ReadsRawUtf8InAKeyAsUtf8InBothBuilds)
{
    const QString path = newPath();
    writeFile(path,
              "[General]\nGr\xC3\xBC\xC3\x9F"
              "e=1\n");
    const QSettingsStorage storage(path);
    const std::string asUtf8 = "Gr\xC3\xBC\xC3\x9F"
                               "e";
    EXPECT_EQ(storage.keys(), std::vector<std::string>{asUtf8});
}

// A write keeps the Latin-1 bytes of a file typed by hand, and writes its own non-ASCII text as
// Qt 5 writes it without a codec (escapes), which reads alike in every reader.
TEST_F(IniTextTest, AWriteKeepsALatin1FileAsItWas)
{
    const QString path = newPath();
    writeFile(path, "[General]\nname=caf\xE9\n\n[caf\xE9]\nk=\xE9\xE9\n");
    {
        QSettingsStorage storage(path);
        storage.setInt("volume", 42);
        storage.setString("caf\xC3\xA9/new", "\xC3\xA9t\xC3\xA9");
        EXPECT_EQ(storage.getString("name", "-"), "caf\xC3\xA9");
    }
    EXPECT_EQ(fileText(path),
              QByteArray("[General]\nname=caf\xE9\nvolume=42\n\n"
                         "[caf\xE9]\nk=\xE9\xE9\nnew=\\xe9t\\xe9\n"));
}

// Every storage on the file reads the same, before and after one of them changes it (a
// storage's changes reach the others once it has written them).
TEST_F(IniTextTest, StoragesOnOneLatin1FileReadAlike)
{
    const QString path = newPath();
    writeFile(path, "[General]\nname=caf\xE9\nplace=M\xFCnchen\n");
    QSettingsStorage writer(path);
    const QSettingsStorage reader(path);
    EXPECT_EQ(reader.getString("name", "-"), "caf\xC3\xA9");

    writer.setString("name", "th\xC3\xA9");
    EXPECT_EQ(reader.getString("name", "-"), "caf\xC3\xA9");
    writer.sync();
    EXPECT_EQ(reader.getString("name", "-"), "th\xC3\xA9");
    EXPECT_EQ(reader.getString("place", "-"), "M\xC3\xBCnchen");
    EXPECT_EQ(reader.keys(), (std::vector<std::string>{"name", "place"}));

    writer.remove("place");
    writer.sync();
    EXPECT_FALSE(reader.contains("place"));
    const QSettingsStorage later(path);
    EXPECT_EQ(later.getString("name", "-"), "th\xC3\xA9");
    EXPECT_EQ(fileText(path), QByteArray("[General]\nname=th\\xe9\n"));
}

// A plain QSettings of the program's own, on the file first (Qt 5 reads raw bytes as Latin-1
// and keeps what it read for the whole process), changes nothing of what the storage reads, nor
// of what it writes.
TEST_F(IniTextTest, APlainQSettingsInTheProcessDoesNotChangeWhatTheStorageReads)
{
    const QString path = newPath();
    writeFile(path, "[General]\nname=caf\xC3\xA9\n");
    QSettings plain(path, QSettings::IniFormat);
    ASSERT_EQ(plain.allKeys(), QStringList{QStringLiteral("name")});
    {
        QSettingsStorage storage(path);
        EXPECT_EQ(storage.getString("name", "-"), "caf\xC3\xA9");
        storage.setInt("volume", 1);
        storage.sync();
    }
    EXPECT_EQ(fileText(path), QByteArray("[General]\nname=caf\xC3\xA9\nvolume=1\n"));
    const QSettingsStorage again(path);
    EXPECT_EQ(again.getString("name", "-"), "caf\xC3\xA9");
}

// A file that no storage changes is left as it is.
TEST_F(IniTextTest, ReadingALatin1FileLeavesItAsItIs)
{
    const QString path = newPath();
    const QByteArray text("[General]\nname=caf\xE9\n");
    writeFile(path, text);
    {
        QSettingsStorage storage(path);
        EXPECT_EQ(storage.getString("name", "-"), "caf\xC3\xA9");
        storage.sync();
    }
    EXPECT_EQ(fileText(path), text);
}

// Storages on one Latin-1 file on several threads: readers see the Latin-1 reading or, once a
// writer has changed the file, the change; never what Qt alone makes of the odd bytes.
TEST_F(IniTextTest, StoragesOnOneLatin1FileOnSeveralThreads)
{
    const QString path = newPath();
    writeFile(path, "[General]\nname=caf\xE9\n");
    const std::string latin1Reading = "caf\xC3\xA9";
    constexpr int readerCount = 3;
    constexpr int rounds = 100;
    std::vector<std::thread> threads;
    threads.reserve(readerCount + 1);
    std::vector<int> wrongReads(readerCount, 0);
    for (int r = 0; r < readerCount; ++r) {
        threads.emplace_back([&path, &latin1Reading, &wrongReads, r] {
            const QSettingsStorage reader(path);
            for (int round = 0; round < rounds; ++round) {
                const std::string name = reader.getString("name", "-");
                if (name != latin1Reading && name != "written") {
                    ++wrongReads[static_cast<std::size_t>(r)];
                }
            }
        });
    }
    threads.emplace_back([&path] {
        QSettingsStorage writer(path);
        writer.setString("name", "written");
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrongReads, std::vector<int>(readerCount, 0));
    EXPECT_EQ(fileText(path), QByteArray("[General]\nname=written\n"));
}

TEST_F(IniTextTest, ReadsAPairOfSurrogateEscapesAsOneCharacter)
{
    const QString path = newPath();
    writeFile(path, R"([General]
text=\xd83d\xde00
)");
    const QSettingsStorage storage(path);
    EXPECT_EQ(storage.getString("text", "-"), "\xF0\x9F\x98\x80");
}

}  // namespace
