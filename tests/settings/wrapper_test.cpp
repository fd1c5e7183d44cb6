#include "support/recording_storage.h"

#include <SettingsWrapper/SettingsWrapper.h>

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

using testing_support::RecordingStorage;
using Zelkar::App::SettingsWrapper;

namespace {

TEST(Wrapper, HoldsItsKeyDefaultAndBackend)
{
    const auto storage = RecordingStorage::create();
    const SettingsWrapper<QByteArray> wrapper(storage, "window/geometry", QByteArray("abc"));
    EXPECT_EQ(wrapper.key(), "window/geometry");
    EXPECT_EQ(wrapper.defaultValue(), QByteArray("abc"));
    EXPECT_EQ(wrapper.storage(), storage);

    const SettingsWrapper<QStringList> list(storage, "recent");
    EXPECT_TRUE(list.defaultValue().isEmpty());
}

TEST(Wrapper, CopiesShareTheBackend)
{
    const auto storage = RecordingStorage::create();
    {
        const SettingsWrapper<QStringList> original(storage, "recent", {QStringLiteral("a")});
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is the test
        const SettingsWrapper<QStringList> copy = original;
        EXPECT_EQ(copy.storage(), original.storage());
        EXPECT_EQ(copy.key(), original.key());
        EXPECT_EQ(storage.use_count(), 3);
        static_assert(std::is_nothrow_move_constructible_v<SettingsWrapper<QByteArray>>);
    }
    EXPECT_EQ(storage.use_count(), 1);
}

TEST(Wrapper, LeadingMemberIsOneWordAndTheOthersFollowInOrder)
{
    // The exported members read the members in place; the layout check in the constructor
    // makes a reordering fail to compile. Here: the leading word starts the object.
    const auto storage = RecordingStorage::create();
    const SettingsWrapper<QByteArray> wrapper(storage, "k");
    std::uint32_t leading = 1;
    // NOLINTNEXTLINE(bugprone-undefined-memory-manipulation): reads the object's first bytes
    std::memcpy(&leading, &wrapper, sizeof leading);
    EXPECT_EQ(leading, 0U);
    EXPECT_GE(sizeof(SettingsWrapper<QByteArray>),
              sizeof(std::uint32_t) + sizeof(std::shared_ptr<Zelkar::App::SettingsStorage>)
                  + sizeof(QByteArray) + sizeof(std::string));
}

}  // namespace
