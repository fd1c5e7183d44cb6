#include "support/recording_storage.h"
#include "support/text.h"

#include <SettingsWrapper/SettingsWrapper.h>

#include <gtest/gtest.h>

#include <cctype>

using testing_support::BackendError;
using testing_support::list;
using testing_support::RecordingStorage;
using Zelkar::App::SettingsWrapper;

namespace {

using namespace std::string_literals;

class StringListSetting : public ::testing::Test {
protected:
    std::shared_ptr<RecordingStorage> storage = RecordingStorage::create();
    SettingsWrapper<QStringList> wrapper{storage, "recent", list({"default item"})};
};

struct WrittenForm {
    const char* name;
    QStringList items;
    std::string stored;
    QStringList readBack;
};

// Expected texts worked out with Python's base64 module on the items' UTF-8.
TEST_F(StringListSetting, ForceSetWritesOneLineOfBase64ItemsAndGetReadsThemBack)
{
    const WrittenForm forms[] = {
        {"empty list", {}, "", {}},
        {"one empty item", list({""}), "", {}},
        {"two empty items", list({"", ""}), " ", list({"", ""})},
        {"two items", list({"a", "b"}), "YQ== Yg==", list({"a", "b"})},
        {"empty item in the middle", list({"a", "", "c"}), "YQ==  Yw==", list({"a", "", "c"})},
        {"empty first and last", list({"", "a", ""}), " YQ== ", list({"", "a", ""})},
        {"item with spaces", list({"hello world"}), "aGVsbG8gd29ybGQ=", list({"hello world"})},
        {"non-ASCII", list({"Grüße", "日本"}), "R3LDvMOfZQ== 5pel5pys", list({"Grüße", "日本"})},
        {"outside the BMP", list({"a😀b"}), "YfCfmIBi", list({"a😀b"})},
        {"U+0000 inside an item", list({"a\0b"s}), "YQBi", list({"a\0b"s})},
    };
    for (const WrittenForm& form : forms) {
        SCOPED_TRACE(form.name);
        storage->clearCalls();
        wrapper.forceSet(form.items);
        const auto calls = storage->calls();
        ASSERT_EQ(calls.size(), 1U);
        EXPECT_EQ(calls[0].operation, "setString");
        EXPECT_EQ(calls[0].key, "recent");
        EXPECT_EQ(calls[0].text, form.stored);
        EXPECT_EQ(calls[0].sharesDuringCall, 3);
        EXPECT_EQ(wrapper.get(), form.readBack);
        EXPECT_EQ(storage->calls().size(), 2U);
        EXPECT_EQ(storage.use_count(), 2);
    }
}

struct StoredText {
    const char* name;
    std::string stored;
    QStringList items;
};

TEST_F(StringListSetting, GetNeverTrimsOrValidatesWhatIsStored)
{
    const StoredText texts[] = {
        {"empty text, whatever the default", "", {}},
        {"trailing space", "YQ== ", list({"a", ""})},
        {"leading space", " YQ==", list({"", "a"})},
        {"characters outside Base64 are skipped", "!Y*Q==  Y-g==", list({"a", "", "b"})},
        {"missing padding", "YQ", list({"a"})},
        {"bytes that are not UTF-8", "/w==", {QString(QChar(0xFFFD))}},
        {"a marker-like text that is not the marker", "@$x$@", {QString()}},
    };
    for (const StoredText& entry : texts) {
        SCOPED_TRACE(entry.name);
        storage->putText("recent", entry.stored);
        EXPECT_EQ(wrapper.get(), entry.items);
    }
}

TEST_F(StringListSetting, GetReturnsTheDefaultOnlyWhenTheKeyHoldsNothing)
{
    const QStringList read = wrapper.get();
    EXPECT_EQ(read, list({"default item"}));
    EXPECT_TRUE(read.isSharedWith(wrapper.defaultValue()));

    const auto calls = storage->calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].operation, "getString");
    EXPECT_EQ(calls[0].key, "recent");
    EXPECT_EQ(calls[0].sharesDuringCall, 3);

    // The marker: "@$", 62 ASCII letters and digits, "$@".
    const std::string& marker = calls[0].text;
    ASSERT_EQ(marker.size(), 66U);
    EXPECT_EQ(marker.substr(0, 2), "@$");
    EXPECT_EQ(marker.substr(64), "$@");
    for (const char c : marker.substr(2, 62)) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) != 0) << c;
    }

    // An empty default comes back too, for an absent key; an empty text is not absent.
    const SettingsWrapper<QStringList> emptyDefault(storage, "other");
    EXPECT_TRUE(emptyDefault.get().isEmpty());
    storage->putText("recent", "");
    EXPECT_TRUE(wrapper.get().isEmpty());
}

TEST_F(StringListSetting, EveryWrapperPassesTheSameMarkerObject)
{
    const SettingsWrapper<QStringList> other(storage, "other");
    wrapper.get();
    other.get();
    const auto calls = storage->calls();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].argumentAddress, calls[1].argumentAddress);
    EXPECT_EQ(calls[0].text, calls[1].text);
}

TEST_F(StringListSetting, ForceSetWritesOnEveryCall)
{
    wrapper.forceSet(wrapper.defaultValue());
    wrapper.forceSet(wrapper.defaultValue());
    EXPECT_EQ(storage->calls().size(), 2U);
}

TEST_F(StringListSetting, BackendExceptionsPassThroughAndLeaveTheWrapperAsItWas)
{
    storage->failNext("getString");
    try {
        wrapper.get();
        FAIL() << "expected the backend's exception";
    } catch (const BackendError& error) {
        EXPECT_STREQ(error.what(), "getString failed");
    }
    EXPECT_EQ(storage.use_count(), 2);

    storage->failNext("setString");
    EXPECT_THROW(wrapper.forceSet(list({"x"})), BackendError);
    EXPECT_EQ(storage.use_count(), 2);

    EXPECT_EQ(wrapper.key(), "recent");
    EXPECT_EQ(wrapper.defaultValue(), list({"default item"}));
    wrapper.forceSet(list({"y", "z"}));
    EXPECT_EQ(wrapper.get(), list({"y", "z"}));
}

}  // namespace
