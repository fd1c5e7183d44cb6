#include "support/recording_storage.h"
#include "support/test_enums.h"

#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

// Enumeration settings, defined in the header: names for the enumerations that Qt knows,
// integers for the others; one backend call per get and forceSet either way.

namespace {

using test_enums::Level;
using test_enums::Mask;
using test_enums::Panels;
using test_enums::Prefs;
using test_enums::Styles;
using test_enums::Theme;
using testing_support::RecordingStorage;
using Zelkar::App::MemoryStorage;
using Zelkar::App::QSettingsStorage;
using Zelkar::App::SettingsWrapper;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(NamedEnumSetting, StoresTheNameWithOneBackendCallEach)
{
    const auto storage = RecordingStorage::create();
    SettingsWrapper<Theme> theme(storage, "view/theme", Theme::HighContrast);

    EXPECT_EQ(theme.get(), Theme::HighContrast);
    theme.forceSet(Theme::Dark);
    EXPECT_EQ(theme.get(), Theme::Dark);

    const auto calls = storage->calls();
    ASSERT_EQ(calls.size(), 3U);
    EXPECT_EQ(calls[0].operation, "getString");
    EXPECT_EQ(calls[1].operation, "setString");
    EXPECT_EQ(calls[1].text, "Dark");
    EXPECT_EQ(calls[2].operation, "getString");
    for (const auto& call : calls) {
        EXPECT_EQ(call.key, "view/theme");
        EXPECT_EQ(call.sharesDuringCall, 3) << "the test's, the wrapper's and the call's own";
    }
    // The default handed to getString is a text that no stored form can be.
    EXPECT_EQ(calls[0].text, Zelkar::App::detail::absentEnumText);
    EXPECT_EQ(storage.use_count(), 2);
}

TEST(NamedEnumSetting, AClassEnumerationWritesTheFirstNameOfAValue)
{
    const auto storage = RecordingStorage::create();
    SettingsWrapper<Prefs::Layout> layout(storage, "layout", Prefs::Compact);
    layout.forceSet(Prefs::Spacious);
    EXPECT_EQ(storage->calls().back().text, "Roomy");
    storage->putText("layout", "Spacious");
    EXPECT_EQ(layout.get(), Prefs::Roomy);
}

struct StoredText {
    const char* name;
    std::string text;
    bool accepted;
    Theme value;
};

// Names are taken exactly as written; Qt has already removed the spaces around an unquoted
// value in a file, so spaces that reach the setting were quoted on purpose.
TEST(NamedEnumSetting, ReadsANameOrAnEnumeratorsNumberAndNothingElse)
{
    const std::vector<StoredText> cases = {
        {"name", "Dark", true, Theme::Dark},
        {"first name", "Light", true, Theme::Light},
        {"number", "2", true, Theme::HighContrast},
        {"zero", "0", true, Theme::Light},
        {"minus zero", "-0", true, Theme::Light},
        {"lower case", "dark", false, {}},
        {"upper case", "DARK", false, {}},
        {"space before", " Dark", false, {}},
        {"space after", "Dark ", false, {}},
        {"qualified by the namespace", "test_enums::Dark", false, {}},
        {"qualified by the enumeration", "Theme::Dark", false, {}},
        {"number of no enumerator", "3", false, {}},
        {"negative number", "-1", false, {}},
        {"plus sign", "+1", false, {}},
        {"decimal point", "1.0", false, {}},
        {"hexadecimal", "0x1", false, {}},
        {"number beyond 64 bits", "99999999999999999999", false, {}},
        {"empty", "", false, {}},
        {"two names", "Light|Dark", false, {}},
        {"unknown name", "Sepia", false, {}},
    };
    for (const StoredText& test : cases) {
        SCOPED_TRACE(test.name);
        const auto storage = RecordingStorage::create();
        storage->putText("view/theme", test.text);
        const SettingsWrapper<Theme> theme(storage, "view/theme", Theme::Light);
        if (test.accepted) {
            EXPECT_EQ(theme.get(), test.value);
            continue;
        }
        try {
            theme.get();
            ADD_FAILURE() << "accepted '" << test.text << "'";
        } catch (const std::invalid_argument& error) {
            const std::string message = error.what();
            EXPECT_TRUE(contains(message, "'" + test.text + "' stored under 'view/theme'"))
                << message;
            EXPECT_TRUE(contains(message, "test_enums::Theme")) << message;
            EXPECT_TRUE(contains(message, "Light, Dark, HighContrast")) << message;
        }
        EXPECT_EQ(storage.use_count(), 2);
    }
}

TEST(NamedEnumSetting, AValueWithoutANameIsNotWritten)
{
    const auto storage = RecordingStorage::create();
    SettingsWrapper<Theme> theme(storage, "view/theme");
    try {
        theme.forceSet(static_cast<Theme>(7));
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_TRUE(contains(error.what(), "the value 7 has no name")) << error.what();
        EXPECT_TRUE(contains(error.what(), "'view/theme'")) << error.what();
    }
    EXPECT_TRUE(storage->calls().empty());
}

struct FlagsCase {
    const char* name;
    Panels value;
    std::string text;
};

TEST(FlagsSetting, WritesTheSetFlagsJoinedByABarAndReadsThemBack)
{
    const std::vector<FlagsCase> cases = {
        {"none", Panels(), ""},
        {"one", Panels(test_enums::Outline), "Outline"},
        {"two in declaration order", test_enums::Terminal | test_enums::Files, "Files|Terminal"},
        {"all", test_enums::Files | test_enums::Outline | test_enums::Terminal,
         "Files|Outline|Terminal"},
    };
    for (const FlagsCase& test : cases) {
        SCOPED_TRACE(test.name);
        const auto storage = RecordingStorage::create();
        SettingsWrapper<Panels> panels(storage, "panels", test_enums::Files);
        panels.forceSet(test.value);
        const auto calls = storage->calls();
        ASSERT_EQ(calls.size(), 1U);
        EXPECT_EQ(calls[0].operation, "setString");
        EXPECT_EQ(calls[0].text, test.text);
        EXPECT_EQ(panels.get(), test.value);
    }
}

TEST(FlagsSetting, AnEnumeratorForNoneAndOneOfSeveralBitsAreUsedAsDeclared)
{
    const auto storage = RecordingStorage::create();
    SettingsWrapper<Styles> styles(storage, "styles");
    styles.forceSet(Styles());
    EXPECT_EQ(storage->calls().back().text, "Plain");
    styles.forceSet(test_enums::Bold | test_enums::Italic);
    EXPECT_EQ(storage->calls().back().text, "BoldItalic");
    storage->putText("styles", "Bold|Italic");
    EXPECT_EQ(styles.get(), test_enums::BoldItalic);
}

TEST(FlagsSetting, ReadsNamesOrANumberOfItsBitsAndNothingElse)
{
    const std::vector<std::pair<std::string, int>> accepted
        = {{"", 0}, {"Terminal|Files", 5}, {"Files|Files", 1}, {"5", 5}, {"0", 0}, {"7", 7}};
    for (const auto& [text, value] : accepted) {
        SCOPED_TRACE(text);
        const auto storage = RecordingStorage::create();
        storage->putText("panels", text);
        EXPECT_EQ(static_cast<int>(SettingsWrapper<Panels>(storage, "panels").get()), value);
    }
    for (const std::string text :
         {"8", "-1", "Files|", "|Files", "Files||Outline", "Files | Outline", "files", " Files",
          "Files,Outline", "Files|9"}) {
        SCOPED_TRACE(text);
        const auto storage = RecordingStorage::create();
        storage->putText("panels", text);
        try {
            SettingsWrapper<Panels>(storage, "panels").get();
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const std::invalid_argument& error) {
            EXPECT_TRUE(contains(error.what(),
                                 "'" + text
                                     + "' stored under 'panels' is not made of"
                                       " the flags Files, Outline, Terminal"))
                << error.what();
        }
    }
}

TEST(FlagsSetting, BitsWithoutAFlagAreNotWritten)
{
    const auto storage = RecordingStorage::create();
    SettingsWrapper<Panels> panels(storage, "panels");
    EXPECT_THROW(panels.forceSet(Panels(QFlag(0x9))), std::invalid_argument);
    EXPECT_TRUE(storage->calls().empty());
}

TEST(PlainEnumSetting, StoresItsUnderlyingIntegerWithOneBackendCallEach)
{
    const auto storage = RecordingStorage::create();
    SettingsWrapper<Level> level(storage, "level", Level::High);
    SettingsWrapper<Mask> mask(storage, "mask", Mask::All);

    EXPECT_EQ(level.get(), Level::High);
    level.forceSet(Level::Low);
    EXPECT_EQ(level.get(), Level::Low);
    EXPECT_EQ(mask.get(), Mask::All);
    mask.forceSet(static_cast<Mask>(0x42));
    EXPECT_EQ(mask.get(), static_cast<Mask>(0x42));

    EXPECT_EQ(
        storage->operations(),
        (std::vector<std::string>{"getInt", "setInt", "getInt", "getUInt", "setUInt", "getUInt"}));
    const auto memory = std::make_shared<MemoryStorage>();
    SettingsWrapper<Level>(memory, "level").forceSet(Level::Low);
    EXPECT_EQ(memory->getInt("level", 0), -1);
}

TEST(PlainEnumSetting, EveryValueOfTheUnderlyingTypeIsAValue)
{
    const auto storage = std::make_shared<MemoryStorage>();
    SettingsWrapper<Level> level(storage, "level");
    for (const short value :
         {std::numeric_limits<short>::min(), short{1234}, std::numeric_limits<short>::max()}) {
        level.forceSet(static_cast<Level>(value));
        EXPECT_EQ(static_cast<short>(level.get()), value);
    }
}

TEST(PlainEnumSetting, NumbersOutsideTheUnderlyingTypeAreRefused)
{
    const auto storage = std::make_shared<MemoryStorage>();
    storage->setInt("level", 40000);
    storage->setUInt("mask", 256);
    try {
        SettingsWrapper<Level>(storage, "level").get();
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_TRUE(contains(error.what(),
                             "value 40000 stored under 'level' is out of its range"
                             " (-32768 to 32767)"))
            << error.what();
    }
    try {
        SettingsWrapper<Mask>(storage, "mask").get();
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_TRUE(contains(error.what(), "value 256 stored under 'mask'")) << error.what();
    }
}

// What a QSettingsStorage file may hold for a named enumeration, as a person or another
// program writes it.
class NamedEnumInAFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::shared_ptr<QSettingsStorage> storageHolding(const QByteArray& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("file-%1.ini").arg(++m_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        return std::make_shared<QSettingsStorage>(path);
    }

private:
    QTemporaryDir m_dir;
    int m_files = 0;
};

TEST_F(NamedEnumInAFile, UnquotedSpacesAreQtsAndQuotedOnesAreRefused)
{
    const auto storage = storageHolding("[view]\n"
                                        "padded =  Dark  \n"
                                        "quoted=\" Dark\"\n"
                                        "number=1\n"
                                        "list=Dark, Light\n");
    EXPECT_EQ(SettingsWrapper<Theme>(storage, "view/padded").get(), Theme::Dark);
    EXPECT_EQ(SettingsWrapper<Theme>(storage, "view/number").get(), Theme::Dark);
    EXPECT_THROW(SettingsWrapper<Theme>(storage, "view/quoted").get(), std::invalid_argument);
    // An unquoted comma makes a Qt list, which QSettingsStorage does not read as text.
    EXPECT_THROW(SettingsWrapper<Theme>(storage, "view/list").get(), std::invalid_argument);
}

TEST_F(NamedEnumInAFile, ANumberWrittenAsAnIntegerReadsAsItsEnumerator)
{
    const auto storage = storageHolding("");
    SettingsWrapper<int>(storage, "theme").forceSet(2);
    EXPECT_EQ(SettingsWrapper<Theme>(storage, "theme").get(), Theme::HighContrast);
    SettingsWrapper<Theme>(storage, "theme").forceSet(Theme::Dark);
    EXPECT_THROW(SettingsWrapper<int>(storage, "theme").get(), std::invalid_argument);
}

}  // namespace
