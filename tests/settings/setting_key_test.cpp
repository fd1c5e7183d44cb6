#include "support/recording_storage.h"

#include <SettingsWrapper/SettingsWrapper.h>

#include <QLatin1String>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

// Keys in every form that a Qt program has at hand. This file is compiled twice, with and
// without QT_NO_CAST_FROM_ASCII: each form must be unambiguous either way.

#if defined(QT_NO_CAST_FROM_ASCII) != defined(SETTINGSWRAPPER_TEST_NO_CAST_FROM_ASCII)
#error "this program is not compiled with the QT_NO_CAST_FROM_ASCII setting that its target names"
#endif

namespace {

using testing_support::RecordingStorage;
using Zelkar::App::SettingsStorage;
using Zelkar::App::SettingsWrapper;

static_assert(!std::is_constructible_v<SettingsWrapper<int>, std::shared_ptr<SettingsStorage>,
                                       std::nullptr_t>,
              "a null pointer is no key");

TEST(SettingKey, EveryFormOfKeyReachesTheBackendAsUtf8)
{
    const auto storage = RecordingStorage::create();
    const char* const pointer = "prefs/pointer";
    const std::string standard = "prefs/std \xc3\xa9";
    const QString qt = QString::fromUtf8("prefs/qt \xc3\xa9 \xf0\x9f\x98\x80");
    const char latin1[] = "prefs/latin1 \xe9";

    SettingsWrapper<int>(storage, "prefs/literal").forceSet(1);
    SettingsWrapper<int>(storage, pointer).forceSet(2);
    SettingsWrapper<int>(storage, standard).forceSet(3);
    SettingsWrapper<int>(storage, std::string("prefs/temporary")).forceSet(4);
    SettingsWrapper<int>(storage, QStringLiteral("prefs/zoom")).forceSet(5);
    SettingsWrapper<int>(storage, qt).forceSet(6);
    SettingsWrapper<int>(storage, QLatin1String(latin1)).forceSet(7);
    SettingsWrapper<QString>(storage, QLatin1String("prefs/name"), QStringLiteral("x")).get();

    std::vector<std::string> keys;
    for (const auto& call : storage->calls()) {
        keys.push_back(call.key);
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"prefs/literal", "prefs/pointer", "prefs/std \xc3\xa9",
                                        "prefs/temporary", "prefs/zoom",
                                        "prefs/qt \xc3\xa9 \xf0\x9f\x98\x80",
                                        "prefs/latin1 \xc3\xa9", "prefs/name"}));
}

TEST(SettingKey, TheWrapperKeepsTheKeyAsUtf8)
{
    const auto storage = RecordingStorage::create();
    const SettingsWrapper<bool> wrapper(storage,
                                        QString::fromUtf8("gr\xc3\xbc\xc3\x9f"
                                                          "e"),
                                        true);
    EXPECT_EQ(wrapper.key(),
              "gr\xc3\xbc\xc3\x9f"
              "e");
    const SettingsWrapper<bool> latin1(storage, QLatin1String("\xff"));
    EXPECT_EQ(latin1.key(), "\xc3\xbf");
}

// A null pointer names no key: refused before anything reaches the backend.
TEST(SettingKey, ANullPointerIsRefused)
{
    const auto storage = RecordingStorage::create();
    const char* const none = nullptr;
    EXPECT_THROW(SettingsWrapper<bool>(storage, none), std::invalid_argument);
}

}  // namespace
