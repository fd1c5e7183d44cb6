#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include "stored_values.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::fromBits;
using testing_support::KeyedValue;
using testing_support::StoredValue;
using Zelkar::App::ByteVector;
using Zelkar::App::QSettingsStorage;

class QSettingsStorageTest : public ::testing::Test {
protected:
    // The file's lines, each ended by '\n' whatever line end the platform's Qt writes
    // ("\r\n" on Windows).
    QByteArray fileText() const { return fileText(path); }
    static QByteArray fileText(const QString& of)
    {
        QFile file(of);
        return file.open(QIODevice::ReadOnly | QIODevice::Text) ? file.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& text) const { writeFile(text, path); }
    static void writeFile(const QByteArray& text, const QString& to)
    {
        QFile file(to);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));
};

struct IniLine {
    KeyedValue written;
    const char* line;
};

// What lands in the file is what Qt writes for the kind, so people and other Qt programs can
// read it; only the doubles whose usual text loses bits get a text of their own.
TEST_F(QSettingsStorageTest, WritesEachKindAsQtDoes)
{
    const std::vector<IniLine> rows{
        {{"flag", true}, "flag=true"},
        {{"off", false}, "off=false"},
        {{"volume", std::int64_t{42}}, "volume=42"},
        {{"offset", std::int64_t{-7}}, "offset=-7"},
        {{"big", std::numeric_limits<std::uint64_t>::max()}, "big=18446744073709551615"},
        {{"ratio", 0.1}, "ratio=0.1"},
        {{"huge", 1e300}, "huge=1e+300"},
        {{"limit", std::numeric_limits<double>::infinity()}, "limit=inf"},
        {{"nan", std::numeric_limits<double>::quiet_NaN()}, "nan=nan"},
        {{"zero", -0.0}, "zero=-0"},
        {{"payload", fromBits<double>(std::uint64_t{0xFFF80000C0FFEE01})},
         "payload=nan(0xfff80000c0ffee01)"},
        {{"name",
          std::string("Gr\xC3\xBC\xC3\x9F"
                      "e")},
         "name=Gr\xC3\xBC\xC3\x9F"
         "e"},
        {{"emoji",
          std::string("a\xF0\x9F\x98\x80"
                      "b")},
         "emoji=a\xF0\x9F\x98\x80"
         "b"},
        {{"nul", std::string("a\0z", 3)}, R"(nul=@String(a\0z))"},
        {{"empty", std::string()}, "empty="},
        {{"blob", ByteVector{0x00, 0x41, 0xFF}}, R"(blob=@ByteArray(\0\x41\xff))"},
        {{"window/width", std::int64_t{640}}, "[window]\nwidth=640"},
    };
    {
        QSettingsStorage storage(path);
        for (const IniLine& row : rows) {
            store(storage, row.written);
        }
        storage.sync();
    }
    const QByteArray text = fileText();
    for (const IniLine& row : rows) {
        EXPECT_TRUE(text.contains(QByteArray(row.line) + '\n'))
            << "missing line: " << row.line << "\nfile:\n"
            << text.toStdString();
    }
}

struct Reading {
    const char* line;  // as a person or another program wrote it
    StoredValue asked;
    std::optional<StoredValue> expected;  // nothing: std::invalid_argument naming the key
};

void expectReading(const QSettingsStorage& storage, const std::string& key,
                   const StoredValue& asked, const std::optional<StoredValue>& expected,
                   const std::string& what)
{
    if (expected) {
        const StoredValue read = testing_support::load(storage, key, asked);
        EXPECT_TRUE(testing_support::sameStoredValue(read, *expected))
            << what << ": read " << testing_support::describeStoredValue(read) << ", expected "
            << testing_support::describeStoredValue(*expected);
        return;
    }
    try {
        const StoredValue read = testing_support::load(storage, key, asked);
        ADD_FAILURE() << what << ": no exception, read "
                      << testing_support::describeStoredValue(read);
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("'" + key + "'"), std::string::npos)
            << what << ": " << error.what();
    }
}

// A value from the file is converted to the kind asked for only when it reads as that kind
// exactly and in range; otherwise the get throws instead of returning 0 or the default.
TEST_F(QSettingsStorageTest, ReadsHandWrittenValuesOnlyWhenTheyConvert)
{
    const std::vector<Reading> rows{
        {"answer=42", std::int64_t{}, std::int64_t{42}},
        {"answer=42", std::uint64_t{}, std::uint64_t{42}},
        {"answer=42", 0.0, 42.0},
        {"answer=42", std::string(), std::string("42")},
        {"answer=42", false, std::nullopt},
        {"answer=42", ByteVector(), std::nullopt},
        {"word=abc", std::int64_t{}, std::nullopt},
        {"word=abc", std::uint64_t{}, std::nullopt},
        {"word=abc", 0.0, std::nullopt},
        {"word=abc", false, std::nullopt},
        {"word=abc", ByteVector(), std::nullopt},
        {"shouting=TRUE", false, true},
        {"no=false", true, false},
        {"one=1", false, std::nullopt},
        {"half=1.5", std::int64_t{}, std::nullopt},
        {"half=1.5", 0.0, 1.5},
        {"negative=-1", std::uint64_t{}, std::nullopt},
        {"negative=-1", std::int64_t{}, std::int64_t{-1}},
        {"top=18446744073709551615", std::int64_t{}, std::nullopt},
        {"top=18446744073709551615", std::uint64_t{}, std::numeric_limits<std::uint64_t>::max()},
        {"beyond=18446744073709551616", std::uint64_t{}, std::nullopt},
        {"tiny=1e-400", 0.0, std::nullopt},
        {"vast=1e400", 0.0, std::nullopt},
        {"empty=", std::int64_t{}, std::nullopt},
        {"empty=", std::string(), std::string()},
        {"list=a, b", std::string(), std::nullopt},
        {"blob=@ByteArray(x)", std::string(), std::nullopt},
        {"blob=@ByteArray(x)", ByteVector(), ByteVector{'x'}},
        {"rect=@Rect(1 2 3 4)", std::int64_t{}, std::nullopt},
        {"rect=@Rect(1 2 3 4)", std::string(), std::nullopt},
        {"raw=caf\xC3\xA9", std::string(), std::string("caf\xC3\xA9")},
    };
    QByteArray text("[General]\n");
    for (const Reading& row : rows) {
        const QByteArray line = QByteArray(row.line) + '\n';
        if (!text.contains('\n' + line)) {
            text += line;
        }
    }
    writeFile(text);

    const QSettingsStorage storage(path);
    for (const Reading& row : rows) {
        const std::string line = row.line;
        expectReading(storage, line.substr(0, line.find('=')), row.asked, row.expected, line);
    }
}

struct SameProcessReading {
    KeyedValue written;
    StoredValue asked;
    std::optional<StoredValue> expected;
};

// Values set by this process (which QSettings keeps as they were set, not as text) read the
// same way as they would from the file.
TEST_F(QSettingsStorageTest, ReadsValuesSetHereAsIfFromTheFile)
{
    const std::vector<SameProcessReading> rows{
        {{"text", std::string("abc")}, std::int64_t{}, std::nullopt},
        {{"text", std::string("abc")}, ByteVector(), std::nullopt},
        {{"text number", std::string("42")}, std::int64_t{}, std::int64_t{42}},
        {{"half", 1.5}, std::int64_t{}, std::nullopt},
        {{"whole", 42.0}, std::int64_t{}, std::int64_t{42}},
        {{"whole", 42.0}, std::string(), std::string("42")},
        {{"minus zero", -0.0}, std::string(), std::string("-0")},
        {{"top", std::numeric_limits<std::uint64_t>::max()}, std::int64_t{}, std::nullopt},
        {{"negative", std::int64_t{-1}}, std::uint64_t{}, std::nullopt},
        {{"small", std::int64_t{7}}, std::uint64_t{}, std::uint64_t{7}},
        {{"small", std::int64_t{7}}, 0.0, 7.0},
        {{"flag", true}, std::int64_t{}, std::nullopt},
        {{"flag", true}, std::string(), std::string("true")},
        {{"bytes", ByteVector{0x61}}, std::string(), std::nullopt},
    };
    QSettingsStorage storage(path);
    for (const SameProcessReading& row : rows) {
        store(storage, row.written);
        expectReading(storage, row.written.key, row.asked, row.expected,
                      row.written.key + " as " + testing_support::describeStoredValue(row.asked));
    }
}

TEST_F(QSettingsStorageTest, KeysListsTheStoredKeysAsUtf8)
{
    QSettingsStorage storage(path);
    storage.setInt("b", 1);
    storage.setInt("window/width", 2);
    storage.setString("\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 \xF0\x9F\x98\x80", "3");
    storage.setInt("gone", 4);
    storage.remove("gone");

    std::vector<std::string> keys = storage.keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"b", "window/width",
                                        "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 \xF0\x9F\x98\x80"}));
}

// QSettings would ignore such a key on a write and take it for "every key" on remove.
TEST_F(QSettingsStorageTest, KeysThatNameNoValueAreRefusedOrHarmless)
{
    QSettingsStorage storage(path);
    storage.setInt("kept", 1);
    for (const std::string key : {"", "/", "//"}) {
        EXPECT_THROW(storage.setInt(key, 2), std::invalid_argument) << "'" << key << "'";
        EXPECT_THROW(storage.setString(key, "x"), std::invalid_argument) << "'" << key << "'";
        EXPECT_FALSE(storage.contains(key));
        EXPECT_EQ(storage.getInt(key, 9), 9);
        storage.remove(key);
    }
    EXPECT_EQ(storage.getInt("kept", 0), 1);
}

// Qt's INI format writes a first group named `general` in any case as `[%General]`, which
// reads back as `General`: such keys are refused like those that name no value, through every
// kind of set. `General` itself reads back, as do the other spellings that the format escapes
// (the table of exact values holds them and goes through another process).
TEST_F(QSettingsStorageTest, KeysThatWouldNotReadBackAreRefused)
{
    const auto storage = std::make_shared<QSettingsStorage>(path);
    for (const std::string key :
         {"general/y", "GENERAL/y", "gEnErAl/x/y", "/general/y", "general//y"}) {
        const std::vector<std::function<void()>> sets{
            [&] { storage->setBool(key, true); },
            [&] { storage->setInt(key, 1); },
            [&] { storage->setUInt(key, 1); },
            [&] { storage->setDouble(key, 1.5); },
            [&] { storage->setString(key, "x"); },
            [&] { storage->setBytes(key, ByteVector{1}); },
            [&] { Zelkar::App::SettingsWrapper<int>(storage, key).forceSet(1); },
        };
        for (const auto& set : sets) {
            try {
                set();
                ADD_FAILURE() << "'" << key << "' was accepted";
            } catch (const std::invalid_argument& error) {
                const std::string message = error.what();
                EXPECT_NE(message.find("'" + key + "'"), std::string::npos) << message;
                EXPECT_NE(message.find("reads back as 'General/"), std::string::npos) << message;
            }
        }
        EXPECT_FALSE(storage->contains(key));
    }
    EXPECT_TRUE(storage->keys().empty());
    storage->sync();
    EXPECT_FALSE(QFile::exists(path));

    storage->setInt("General/y", 1);
    storage->setInt("general", 2);
    storage->sync();
    EXPECT_EQ(fileText(), "[General]\ngeneral=2\n\n[%General]\ny=1\n");
}

// The native user settings are a file on Linux (moved into the test's folder here) and a key of
// the user's part of the registry on Windows; fileName() names either.
TEST_F(QSettingsStorageTest, OrganizationAndApplicationUseTheNativeUserSettings)
{
    const QString organization = QStringLiteral("Zelkar Test");
    const QString application = QStringLiteral("storage test");
#ifdef Q_OS_WIN
    const QString location = QStringLiteral("\\HKEY_CURRENT_USER\\Software\\Zelkar Test");
    QSettings(organization, application).clear();
#else
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    const QString location = dir.path();
#endif
    QString where;
    {
        QSettingsStorage storage(organization, application);
        where = storage.fileName();
        EXPECT_TRUE(where.startsWith(location)) << where.toStdString();
        storage.setInt("volume", 42);
        storage.sync();
    }
    QSettings native(where, QSettings::NativeFormat);
    EXPECT_EQ(native.value(QStringLiteral("volume")).toLongLong(), 42);
    const QSettingsStorage reopened(organization, application);
    EXPECT_EQ(reopened.getInt("volume", 0), 42);
    native.clear();
}

#ifndef Q_OS_WIN
// As QSettings does, the application's settings fall back, for reading, to the organisation's
// file and then to the system-wide ones; writes go to the application's file alone.
TEST_F(QSettingsStorageTest, NativeSettingsFallBackToTheOrganisationsForReading)
{
    const QString organization = QStringLiteral("Zelkar Test");
    const QString application = QStringLiteral("fallback test");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                       dir.filePath(QStringLiteral("system")));
    const QString shared
        = QSettings(QSettings::NativeFormat, QSettings::UserScope, organization).fileName();
    const QString system
        = QSettings(QSettings::NativeFormat, QSettings::SystemScope, organization).fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(system).absolutePath()));
    writeFile("[General]\ntheme=dark\nvolume=1\n", shared);
    writeFile("[General]\nlanguage=de\ntheme=light\n", system);

    QSettingsStorage storage(organization, application);
    EXPECT_EQ(storage.getString("theme", ""), "dark");
    EXPECT_EQ(storage.getString("language", ""), "de");
    EXPECT_EQ(storage.keys(), (std::vector<std::string>{"language", "theme", "volume"}));
    storage.setInt("volume", 42);
    storage.sync();
    EXPECT_EQ(storage.getInt("volume", 0), 42);
    EXPECT_EQ(fileText(shared), QByteArray("[General]\ntheme=dark\nvolume=1\n"));
    EXPECT_EQ(fileText(storage.fileName()), QByteArray("[General]\nvolume=42\n"));
}
#endif

// One QSettings object is not safe for concurrent use on its own; the storage's lock makes it
// so. Without the lock this test crashes or loses values.
TEST_F(QSettingsStorageTest, SeveralThreadsShareOneObject)
{
    QSettingsStorage storage(path);
    constexpr int threadCount = 4;
    constexpr int rounds = 300;
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&storage, t] {
            const std::string own = "thread " + std::to_string(t);
            for (int i = 0; i < rounds; ++i) {
                storage.setInt(own, i);
                storage.setString(
                    "shared",
                    std::string(static_cast<std::size_t>(i % 20 + 1), static_cast<char>('a' + t)));
                (void)storage.getString("shared", "");
                (void)storage.keys();
                if (i % 100 == 0) {
                    storage.sync();
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < threadCount; ++t) {
        EXPECT_EQ(storage.getInt("thread " + std::to_string(t), -1), rounds - 1);
    }
    const std::string shared = storage.getString("shared", "");
    ASSERT_FALSE(shared.empty());
    EXPECT_EQ(shared.find_first_not_of(shared.front()), std::string::npos) << shared;
}

}  // namespace
