#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include "support/foreign_values.h"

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

// Files that other Qt programs wrote, holding values of types that this program does not load
// (support/foreign_values.h): a write keeps them byte for byte, and reading one as any kind is
// refused by name.

namespace {

using Zelkar::App::QSettingsStorage;

using testing_support::fileManagerSettings;
using testing_support::ForeignValue;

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

    // The file's lines, each ended by '\n' whatever line end the platform's Qt writes ("\r\n" on
    // Windows).
    QByteArray lines() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly | QIODevice::Text) ? file.readAll() : QByteArray();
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

// The value is never decoded: a write of another key changes that key's line alone.
TEST_P(ForeignValueTest, AWriteOfAnotherKeyKeepsItByteForByte)
{
    {
        QSettingsStorage storage(path);
        storage.setInt("viewMode", 2);
        EXPECT_NO_THROW(storage.sync());
        EXPECT_TRUE(storage.contains(GetParam().key));
        const std::vector<std::string> keys = storage.keys();
        EXPECT_NE(std::find(keys.begin(), keys.end(), GetParam().key), keys.end());
    }
    QByteArray expected = before;
    expected.replace("viewMode=1\n", "viewMode=2\n");
    EXPECT_EQ(contents(), expected);
}

// Reading it as any of the six kinds is refused by name; the error shows no part of the value.
TEST_P(ForeignValueTest, ReadingItAsAnyKindThrowsNamingTheKey)
{
    const QSettingsStorage storage(path);
    const std::string& key = GetParam().key;
    const auto expectRefused = [&key](const auto& read) {
        try {
            read();
            ADD_FAILURE() << "read";
        } catch (const std::invalid_argument& error) {
            EXPECT_TRUE(contains(error.what(), "'" + key + "'")) << error.what();
            EXPECT_FALSE(contains(error.what(), "\\0")) << error.what();
        }
    };
    expectRefused([&] { return storage.getString(key, "default"); });
    expectRefused([&] { return storage.getBytes(key, {}); });
    expectRefused([&] { return storage.getInt(key, 0); });
    expectRefused([&] { return storage.getUInt(key, 0); });
    expectRefused([&] { return storage.getDouble(key, 0); });
    expectRefused([&] { return storage.getBool(key, false); });
}

TEST_P(ForeignValueTest, WrappersWriteBesideIt)
{
    const auto storage = std::make_shared<QSettingsStorage>(path);
    Zelkar::App::SettingsWrapper<bool> showHidden(storage, "showHidden");
    showHidden.forceSet(true);
    EXPECT_NO_THROW(storage->sync());
    EXPECT_TRUE(contents().contains(GetParam().lines));
    EXPECT_TRUE(contents().contains("showHidden=true\n"));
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
    const QByteArray removed = lines();
    EXPECT_FALSE(removed.contains(GetParam().lines.trimmed())) << removed.toStdString();
    EXPECT_TRUE(removed.contains("size=@Size(1280 800)\n")) << removed.toStdString();

    write(fileManagerSettings + GetParam().lines);
    QSettingsStorage storage(path);
    storage.setString(GetParam().key, "plain text now");
    EXPECT_NO_THROW(storage.sync());
    EXPECT_EQ(storage.getString(GetParam().key, ""), "plain text now");
}

// This program does not link Qt GUI: none of the values loads.
INSTANTIATE_TEST_SUITE_P(QSettingsStorage, ForeignValueTest,
                         ::testing::ValuesIn(testing_support::foreignValues()),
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
    const QByteArray after = lines();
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

// A hand-made group `[%general]` reads as keys `general/…`; a write of other keys keeps it as
// it is (QSettings would write it back as `[%General]`, that is as keys `General/…`).
TEST_F(RealShapedFileTest, AGroupThatQtWouldRenameIsKept)
{
    write(fileManagerSettings + "[%general]\nlegacy=7\n");
    {
        QSettingsStorage storage(path);
        EXPECT_EQ(storage.getInt("general/legacy", 0), 7);
        storage.setInt("viewMode", 2);
        EXPECT_NO_THROW(storage.sync());
    }
    QByteArray expected = before;
    expected.replace("viewMode=1\n", "viewMode=2\n");
    EXPECT_EQ(contents(), expected);
    QSettingsStorage storage(path);
    storage.remove("general/legacy");
    EXPECT_NO_THROW(storage.sync());
    EXPECT_FALSE(contents().contains("legacy"));
}

}  // namespace
