#include "fault_run.h"

#include "support/recording_storage.h"
#include "support/test_enums.h"

#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

// The reads that are written in the headers, with each of their allocations failing in turn:
// tryGet of a value that does not convert, and the enumeration settings. A failed allocation
// reaches the caller as std::bad_alloc, never as a default with a reason; afterwards the
// wrapper and the backend's share count are as before.

namespace {

using faults::exerciseFailurePoints;
using faults::Steps;
using test_enums::Panels;
using test_enums::Theme;
using testing_support::RecordingStorage;
using Zelkar::App::MemoryStorage;
using Zelkar::App::ReadResult;
using Zelkar::App::SettingsWrapper;

template <typename T>
void expectUnchanged(const SettingsWrapper<T>& wrapper, const std::string& key, T defaultValue,
                     long shares)
{
    EXPECT_EQ(wrapper.key(), key);
    EXPECT_EQ(wrapper.defaultValue(), defaultValue);
    EXPECT_EQ(wrapper.storage().use_count(), shares);
}

TEST(ReadFaults, TryGetOfAValueThatDoesNotConvertNeverHidesAFailedAllocation)
{
    const auto storage = RecordingStorage::create();
    storage->putText("view/theme", "Sepia");
    const SettingsWrapper<Theme> theme(storage, "view/theme", Theme::Dark);
    const long shares = storage.use_count();
    std::optional<ReadResult<Theme>> read;
    const auto points = exerciseFailurePoints(
        "SettingsWrapper<Theme>::tryGet of an unknown name",
        Steps{
            [&] { read.reset(); }, [&] { read = theme.tryGet(); },
            [&] {
                EXPECT_FALSE(read.has_value());
                expectUnchanged(theme, "view/theme", Theme::Dark, shares);
            },
            [&] {
                ASSERT_TRUE(read.has_value());
                EXPECT_EQ(read->value, Theme::Dark);
                ASSERT_TRUE(read->error.has_value());
                EXPECT_NE(read->error->find("'Sepia' stored under 'view/theme'"), std::string::npos)
                    << *read->error;
                expectUnchanged(theme, "view/theme", Theme::Dark, shares);
            }});
    EXPECT_GE(points.once, 2U) << "the stored text and the message are allocated";
}

TEST(ReadFaults, NamedEnumerationSettings)
{
    const auto storage = std::make_shared<MemoryStorage>();
    SettingsWrapper<Panels> panels(storage, "panels", test_enums::Files);
    const long shares = storage.use_count();
    const Panels written = test_enums::Outline | test_enums::Terminal;
    exerciseFailurePoints(
        "SettingsWrapper<Panels>::forceSet",
        Steps{[&] { storage->remove("panels"); }, [&] { panels.forceSet(written); },
              [&] {
                  expectUnchanged(panels, "panels", Panels(test_enums::Files), shares);
                  EXPECT_FALSE(storage->contains("panels")) << "written in part";
              },
              [&] { EXPECT_EQ(storage->getString("panels", ""), "Outline|Terminal"); }});
    Panels read;
    exerciseFailurePoints(
        "SettingsWrapper<Panels>::get",
        Steps{[&] { read = Panels(); }, [&] { read = panels.get(); },
              [&] { expectUnchanged(panels, "panels", Panels(test_enums::Files), shares); },
              [&] { EXPECT_EQ(read, written); }});
}

}  // namespace
