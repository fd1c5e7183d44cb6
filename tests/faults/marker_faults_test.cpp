#include "fault_run.h"

#include "support/recording_storage.h"
#include "support/text.h"

#include <SettingsWrapper/SettingsWrapper.h>

#include <gtest/gtest.h>

#include <new>

// Its own program, so that the reads below really are the first text reads of the process:
// the absent-value marker is built on the first one, and a failure while building it must
// leave it unbuilt for the next read to build.

namespace {

using faults::allocationsOf;
using faults::Mode;
using testing_support::list;
using testing_support::RecordingStorage;
using Zelkar::App::SettingsWrapper;

TEST(AbsentMarkerFaults, FailedFirstBuildLeavesTheMarkerForTheNextGet)
{
    const auto storage = RecordingStorage::create();
    const SettingsWrapper<QStringList> wrapper(storage, "recent", list({"fallback"}));
    const long shares = storage.use_count();

    // The marker is the first thing the first read builds, before any share is taken.
    faults::arm(1, Mode::Once);
    bool outOfMemory = false;
    try {
        wrapper.get();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    const faults::Tally tally = faults::disarm();
    EXPECT_TRUE(outOfMemory);
    EXPECT_EQ(tally.failed, 1U);
    EXPECT_TRUE(storage->calls().empty()) << "the backend was called without a marker";
    EXPECT_EQ(storage.use_count(), shares);

    // The next read builds it, so it allocates exactly one block more than every read after.
    QStringList first;
    const std::size_t building = allocationsOf([&] { first = wrapper.get(); });
    QStringList second;
    const std::size_t built = allocationsOf([&] { second = wrapper.get(); });
    EXPECT_EQ(building, built + 1);
    EXPECT_EQ(first, list({"fallback"}));
    EXPECT_EQ(second, list({"fallback"}));

    const auto calls = storage->calls();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].text.size(), 66U);
    EXPECT_EQ(calls[0].text, calls[1].text);
    EXPECT_EQ(calls[0].argumentAddress, calls[1].argumentAddress);
    EXPECT_EQ(storage.use_count(), shares);

    // The one failure point that only a first read has.
    faults::report("first SettingsWrapper<QStringList>::get, building the marker",
                   faults::FailurePoints{1, 1, 0});
}

}  // namespace
