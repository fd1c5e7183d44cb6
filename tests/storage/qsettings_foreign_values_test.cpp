#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariantHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Files that other Qt programs wrote, holding values that QDataStream streamed (`@Variant(…)`)
// of types that this program cannot load: a QColor and a QFont of Qt GUI, which this test does
// not link, and a type of the program that wrote the file. Writing such a file is refused,
// and the file stays byte for byte; everything else about the file keeps working. The texts
// are what Qt 5.15 writes for these values.

namespace {

using Zelkar::App::QSettingsStorage;

// Around each value below: what a file manager keeps beside it.
const QByteArray fileManagerSettings = R"ini([General]
viewMode=1
showHidden=false

[MainWindow]
geometry=@ByteArray(\x1\xd9\xd0\xcb\0\x3\0\0\0\0\0(\0\0\0\x1e)
size=@Size(1280 800)
pos=@Point(40 30)
lastFrame=@Rect(40 30 1280 800)

[Shortcuts]
newTab=Ctrl+T
closeTab="Ctrl+W, Ctrl+F4"

[Places]
recent=/home/user/Documents, /home/user/Music
%U65E5%U672C=Japan
emptyList=@Invalid()
)ini";

struct ForeignValue {
    const char* name;
    QByteArray lines;
    std::string key;
    std::string type;
    friend void PrintTo(const ForeignValue& value, std::ostream* out) { *out << value.name; }
};

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void write(const QByteArray& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
        before = text;
    }

    QByteArray contents() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static bool contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("filemanager.ini"));
    QByteArray before;
};

class ForeignValueTest : public SettingsFileTest,
                         public ::testing::WithParamInterface<ForeignValue> {
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        write(fileManagerSettings + GetParam().lines);
    }
};

TEST_P(ForeignValueTest, AWriteIsRefusedNamingTheKeyAndTypeAndTheFileStaysAsItWas)
{
    {
        QSettingsStorage storage(path);
        storage.setInt("viewMode", 2);
        try {
            storage.sync();
            ADD_FAILURE() << "the write was made";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_TRUE(contains(message, "cannot write '" + path.toStdString() + "'")) << message;
            EXPECT_TRUE(contains(message, "'" + GetParam().key + "'")) << message;
            EXPECT_TRUE(contains(message, GetParam().type)) << message;
        }
        EXPECT_EQ(contents(), before);
        // The change stays pending and reads back; the file still reads as before.
        EXPECT_EQ(storage.getInt("viewMode", 0), 2);
        EXPECT_TRUE(storage.contains(GetParam().key));
        const std::vector<std::string> keys = storage.keys();
        EXPECT_NE(std::find(keys.begin(), keys.end(), GetParam().key), keys.end());
        EXPECT_EQ(storage.getString("Shortcuts/newTab", ""), "Ctrl+T");
    }  // the destructor's write is refused too
    EXPECT_EQ(contents(), before);
}

TEST_P(ForeignValueTest, WrappersMeetTheRefusalAtTheWrite)
{
    const auto storage = std::make_shared<QSettingsStorage>(path);
    Zelkar::App::SettingsWrapper<bool> showHidden(storage, "showHidden");
    EXPECT_NO_THROW(showHidden.forceSet(true));
    EXPECT_TRUE(showHidden.get());
    EXPECT_THROW(storage->sync(), std::runtime_error);
    EXPECT_EQ(contents(), before);
}

// The write's own change to the value is no loss: it replaces the value, or removes it.
TEST_P(ForeignValueTest, ReplacingOrRemovingTheValueItselfIsWritten)
{
    {
        QSettingsStorage storage(path);
        storage.remove(GetParam().key);
        EXPECT_NO_THROW(storage.sync());
        EXPECT_FALSE(storage.contains(GetParam().key));
    }
    const QByteArray removed = contents();
    EXPECT_FALSE(removed.contains(GetParam().lines.trimmed())) << removed.toStdString();
    EXPECT_TRUE(removed.contains("size=@Size(1280 800)\n")) << removed.toStdString();

    write(fileManagerSettings + GetParam().lines);
    QSettingsStorage storage(path);
    storage.setString(GetParam().key, "plain text now");
    EXPECT_NO_THROW(storage.sync());
    EXPECT_EQ(storage.getString(GetParam().key, ""), "plain text now");
}

INSTANTIATE_TEST_SUITE_P(
    QSettingsStorage, ForeignValueTest,
    ::testing::Values(ForeignValue{"Colour",
                                   R"ini([Appearance]
highlightColor=@Variant(\0\0\0\x43\x1\xff\xff\x33\x33\x99\x99\xcc\xcc\0\0)
)ini",
                                   "Appearance/highlightColor", "QColor, a type of Qt GUI"},
                      ForeignValue{"Font",
                                   R"ini([Appearance]
iconFont=@Variant(\0\0\0@\0\0\0\x16\0\x44\0\x65\0j\0\x61\0V\0u\0 \0S\0\x61\0n\0s@$\0\0\0\0\0\0\xff\xff\xff\xff\x5\x1\0\x32\x10)
)ini",
                                   "Appearance/iconFont", "QFont, a type of Qt GUI"},
                      ForeignValue{"ListOfColours",
                                   R"ini([Palette]
custom=@Variant(\0\0\0\x43\x1\xff\xff\xff\xff\x80\x80\0\0\0\0), @Variant(\0\0\0\x43\x1\x80\x80  @@``\0\0)
)ini",
                                   "Palette/custom", "QColor"},
                      ForeignValue{"KeySequencesInAMap",
                                   R"ini([Shortcuts]
bindings=@Variant(\0\0\0\b\0\0\0\x2\0\0\0\b\0s\0\x61\0v\0\x65\0\0\0L\0\0\0\x1\x4\0\0S\0\0\0\b\0q\0u\0i\0t\0\0\0L\0\0\0\x1\x4\0\0Q)
)ini",
                                   "Shortcuts/bindings", "QVariantMap holding a value"},
                      ForeignValue{"TypeOfTheProgramThatWroteIt",
                                   R"ini([State]
docks="@Variant(\0\0\0\x7f\0\0\0\vDockLayout\0\0\0\0\x2\0\0\0&\0l\0\x65\0\x66\0t\0:\0t\0r\0\x65\0\x65\0;\0r\0i\0g\0h\0t\0:\0l\0o\0g)"
)ini",
                                   "State/docks", "DockLayout"}),
    [](const ::testing::TestParamInfo<ForeignValue>& info) {
        return std::string(info.param.name);
    });

using RealShapedFileTest = SettingsFileTest;

// Every value of the file manager's file loads here; a write keeps each line of it (Qt keeps the
// groups in their order and sorts the keys within a group, as the file already is).
TEST_F(RealShapedFileTest, AWriteKeepsEveryValueAndLine)
{
    write(fileManagerSettings);
    {
        QSettingsStorage storage(path);
        storage.setInt("viewMode", 2);
        storage.sync();
    }
    const QByteArray after = contents();
    for (const QByteArray& line : fileManagerSettings.split('\n')) {
        if (line != "viewMode=1") {
            EXPECT_TRUE(after.contains(line + '\n'))
                << "lost: " << line.toStdString() << "\nfile:\n"
                << after.toStdString();
        }
    }
    EXPECT_TRUE(after.contains("viewMode=2\n"));
}

// Qt writes a QVariantHash's entries in an order that varies from process to process; another
// order is the same value.
TEST_F(RealShapedFileTest, AHashInAnotherOrderThanThisProcessWritesIsKept)
{
    const QVariantHash hash{{QStringLiteral("alpha"), 1},   {QStringLiteral("bravo"), 2},
                            {QStringLiteral("charlie"), 3}, {QStringLiteral("delta"), 4},
                            {QStringLiteral("echo"), 5},    {QStringLiteral("foxtrot"), 6}};
    QByteArray reversed;
    {
        QDataStream out(&reversed, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_0);
        out << quint32(QMetaType::QVariantHash) << quint32(hash.size());
        for (auto entry = hash.cbegin(); entry != hash.cend(); ++entry) {  // Qt writes from the end
            out << entry.key() << entry.value();
        }
    }
    // Every byte as an escape of its own, which Qt's INI parser reads as that byte.
    QByteArray text = "[session]\ncounts=@Variant(";
    for (const char byte : reversed) {
        text += "\\x" + QByteArray::number(static_cast<unsigned char>(byte), 16);
    }
    write(text + ")\n");
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    {
        QSettingsStorage storage(path);
        storage.setInt("viewMode", 2);
        EXPECT_NO_THROW(storage.sync());
    }
    ASSERT_TRUE(QFile::copy(path, copy));  // a name that Qt has not cached in this process
    const QSettings reader(copy, QSettings::IniFormat);
    EXPECT_EQ(reader.value(QStringLiteral("session/counts")).toHash(), hash);
}

// A hand-made group `[%general]` reads as keys `general/…`, which Qt would write back as
// `[%General]`, that is as keys `General/…`.
TEST_F(RealShapedFileTest, AKeyThatQtWouldRenameRefusesTheWriteUntilItIsRemoved)
{
    write(fileManagerSettings + "[%general]\nlegacy=7\n");
    QSettingsStorage storage(path);
    EXPECT_EQ(storage.getInt("general/legacy", 0), 7);
    storage.setInt("viewMode", 2);
    try {
        storage.sync();
        ADD_FAILURE() << "the write was made";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(contains(error.what(), "'general/legacy' back as 'General/legacy'"))
            << error.what();
    }
    EXPECT_EQ(contents(), before);
    storage.remove("general/legacy");
    EXPECT_NO_THROW(storage.sync());
    EXPECT_FALSE(contents().contains("legacy"));
}

}  // namespace
