#include "support/recording_storage.h"
#include "support/test_enums.h"

#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

// tryGet: the default and the reason for a stored value that does not convert, everything
// else as from get.

namespace {

using test_enums::Theme;
using testing_support::BackendError;
using testing_support::RecordingStorage;
using Zelkar::App::MemoryStorage;
using Zelkar::App::QSettingsStorage;
using Zelkar::App::ReadResult;
using Zelkar::App::SettingsStorage;
using Zelkar::App::SettingsWrapper;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class TryGetInAFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile file(m_dir.filePath(QStringLiteral("prefs.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[editor]\n"
                   "autosaveMinutes=abc\n"
                   "fontSize=12.5\n"
                   "tabWidth=300\n"
                   "theme=dark\n"
                   "wrap=yes\n"
                   "zoom=4\n");
        file.close();
        storage = std::make_shared<QSettingsStorage>(file.fileName());
    }

    std::shared_ptr<QSettingsStorage> storage;

private:
    QTemporaryDir m_dir;
};

// The stored value when it converts, otherwise the default and a message naming the key.
template <typename T>
void expectRead(const std::shared_ptr<SettingsStorage>& storage, const std::string& key,
                T defaultValue, T expected, const char* reason)
{
    SCOPED_TRACE(key);
    const ReadResult<T> read = SettingsWrapper<T>(storage, key, defaultValue).tryGet();
    EXPECT_EQ(read.value, expected);
    if (reason == nullptr) {
        EXPECT_FALSE(read.error.has_value()) << *read.error;
        return;
    }
    ASSERT_TRUE(read.error.has_value());
    EXPECT_TRUE(contains(*read.error, "'" + key + "'")) << *read.error;
    EXPECT_TRUE(contains(*read.error, reason)) << *read.error;
}

TEST_F(TryGetInAFile, YieldsTheDefaultAndWhyForEachValueThatDoesNotConvert)
{
    expectRead<int>(storage, "editor/autosaveMinutes", 5, 5, "does not read as");
    expectRead<bool>(storage, "editor/wrap", true, true, "does not read as a bool");
    expectRead<signed char>(storage, "editor/tabWidth", 4, 4, "out of its range");
    expectRead<Theme>(storage, "editor/theme", Theme::Light, Theme::Light,
                      "names none of the enumerators");
    expectRead<int>(storage, "editor/zoom", 1, 4, nullptr);
    expectRead<double>(storage, "editor/fontSize", 10.0, 12.5, nullptr);
    expectRead<int>(storage, "editor/absent", 9, 9, nullptr);
    expectRead<QString>(storage, "editor/zoom", QString(), QStringLiteral("4"), nullptr);
}

TEST(TryGet, AValueOfAnotherKindYieldsTheDefault)
{
    const auto storage = std::make_shared<MemoryStorage>();
    storage->setString("volume", "loud");
    const ReadResult<int> read = SettingsWrapper<int>(storage, "volume", 50).tryGet();
    EXPECT_EQ(read.value, 50);
    ASSERT_TRUE(read.error.has_value());
    EXPECT_TRUE(contains(*read.error, "'volume' holds text, not signed integer")) << *read.error;
    EXPECT_EQ(storage.use_count(), 1);
}

// A backend that throws what it is told to from getInt.
class ThrowingStorage final : public SettingsStorage {
public:
    std::function<void()> fail;

    void setBool(const std::string& /*key*/, bool /*value*/) override {}
    void setInt(const std::string& /*key*/, std::int64_t /*value*/) override {}
    void setUInt(const std::string& /*key*/, std::uint64_t /*value*/) override {}
    void setDouble(const std::string& /*key*/, double /*value*/) override {}
    void setString(const std::string& /*key*/, const std::string& /*value*/) override {}
    void setBytes(const std::string& /*key*/, const Zelkar::App::ByteVector& /*value*/) override {}
    bool getBool(const std::string& /*key*/, bool defaultValue) const override
    {
        return defaultValue;
    }
    std::int64_t getInt(const std::string& /*key*/, std::int64_t defaultValue) const override
    {
        fail();
        return defaultValue;
    }
    std::uint64_t getUInt(const std::string& /*key*/, std::uint64_t defaultValue) const override
    {
        return defaultValue;
    }
    double getDouble(const std::string& /*key*/, double defaultValue) const override
    {
        return defaultValue;
    }
    std::string getString(const std::string& /*key*/,
                          const std::string& defaultValue) const override
    {
        return defaultValue;
    }
    Zelkar::App::ByteVector getBytes(const std::string& /*key*/,
                                     const Zelkar::App::ByteVector& defaultValue) const override
    {
        return defaultValue;
    }
    bool contains(const std::string& /*key*/) const override { return false; }
    void remove(const std::string& /*key*/) override {}
};

TEST(TryGet, OnlyConversionFailuresYieldTheDefault)
{
    const auto storage = std::make_shared<ThrowingStorage>();
    const SettingsWrapper<int> setting(storage, "k", 3);

    storage->fail = [] { throw std::invalid_argument("a backend's kind mismatch"); };
    EXPECT_EQ(setting.tryGet().error, std::string("a backend's kind mismatch"));
    storage->fail = [] { throw std::out_of_range("a backend's range"); };
    EXPECT_EQ(setting.tryGet().error, std::string("a backend's range"));

    storage->fail = [] { throw std::bad_alloc(); };
    EXPECT_THROW(setting.tryGet(), std::bad_alloc);
    storage->fail = [] { throw BackendError("the disk is gone"); };
    EXPECT_THROW(setting.tryGet(), BackendError);
    storage->fail = [] { throw std::length_error("too long"); };
    EXPECT_THROW(setting.tryGet(), std::length_error);
    EXPECT_EQ(storage.use_count(), 2);
}

TEST(TryGet, MakesOneBackendCallAsGetDoes)
{
    const auto storage = RecordingStorage::create();
    storage->putText("theme", "Sepia");
    const SettingsWrapper<Theme> theme(storage, "theme", Theme::Dark);
    const ReadResult<Theme> read = theme.tryGet();
    EXPECT_EQ(read.value, Theme::Dark);
    EXPECT_TRUE(read.error.has_value());
    EXPECT_EQ(storage->operations(), std::vector<std::string>{"getString"});
}

}  // namespace
