#include "fault_run.h"

#include "support/recording_storage.h"
#include "support/text.h"
#include "support/type_lists.h"

#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// Every wrapper member over every backend with each of its allocations failing in turn. After
// each failure: the caller got std::bad_alloc, the wrapper's key, default and backend are as
// before, the backend's share count is back where it was, the backend holds the old or the
// new value and never anything else, and the next call succeeds.

namespace {

using faults::exerciseFailurePoints;
using faults::Steps;
using testing_support::list;
using testing_support::RecordingStorage;
using testing_support::text;
using Zelkar::App::MemoryStorage;
using Zelkar::App::QSettingsStorage;
using Zelkar::App::SettingsStorage;
using Zelkar::App::SettingsWrapper;

// Three values per type, all different where the type allows: what is stored before the
// call, what the call writes, and the wrapper's default.
template <typename T>
struct Samples {
    static T before()
    {
        if constexpr (std::is_same_v<T, bool>) {
            return false;
        } else if constexpr (std::is_arithmetic_v<T>) {
            return static_cast<T>(1);
        } else if constexpr (std::is_same_v<T, QString>) {
            return text("before \xc3\xa4");
        } else if constexpr (std::is_same_v<T, QStringList>) {
            return list({"before", "", "\xc3\xa4 \xc3\xb6"});
        } else {
            return QByteArray("before\0bytes", 12);
        }
    }
    static T after()
    {
        if constexpr (std::is_same_v<T, bool>) {
            return true;
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(-1024.75);
        } else if constexpr (std::is_arithmetic_v<T>) {
            return std::numeric_limits<T>::max();
        } else if constexpr (std::is_same_v<T, QString>) {
            return text("after, a longer text \xf0\x9f\x98\x80 than the one before");
        } else if constexpr (std::is_same_v<T, QStringList>) {
            return list({"after one", "\xf0\x9f\x98\x80", "", "after four, longer than before"});
        } else {
            return QByteArray(200, '\x5a');
        }
    }
    static T fallback()
    {
        if constexpr (std::is_same_v<T, bool>) {
            return true;
        } else if constexpr (std::is_arithmetic_v<T>) {
            return static_cast<T>(7);
        } else if constexpr (std::is_same_v<T, QString>) {
            return text("fallback");
        } else if constexpr (std::is_same_v<T, QStringList>) {
            return list({"fallback"});
        } else {
            return QByteArray("fallback");
        }
    }
};

struct Backend {
    std::string name;
    std::function<std::shared_ptr<SettingsStorage>()> make;
};

template <typename T>
class WrapperFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_directory.isValid());
        // The absent-value marker is built by the first text read of the process; build it
        // now, so each count below is that of an ordinary call.
        SettingsWrapper<QStringList>(std::make_shared<MemoryStorage>(), "warm-up").get();
    }

    std::vector<Backend> backends()
    {
        return {
            {"MemoryStorage", [] { return std::make_shared<MemoryStorage>(); }},
            {"QSettingsStorage",
             [this] {
                 const QString file
                     = m_directory.filePath(QStringLiteral("faults-%1.ini").arg(++m_files));
                 return std::make_shared<QSettingsStorage>(file);
             }},
            {"RecordingStorage", [] { return RecordingStorage::create(); }},
        };
    }

    static std::string name(const std::string& member, const Backend& backend,
                            const char* situation)
    {
        const char* type = ::testing::UnitTest::GetInstance()->current_test_info()->type_param();
        return std::string("SettingsWrapper<") + (type != nullptr ? type : "?") + ">::" + member
            + " over " + backend.name + ", " + situation;
    }

    // What the backend holds under the key, read outside the armed call.
    static T stored(const std::shared_ptr<SettingsStorage>& storage)
    {
        return SettingsWrapper<T>(storage, key, Samples<T>::fallback()).get();
    }

    // The wrapper and the backend's share count are exactly as before the call.
    static void expectUnchanged(const SettingsWrapper<T>& wrapper,
                                const std::shared_ptr<SettingsStorage>& storage, long shares)
    {
        EXPECT_EQ(wrapper.key(), key);
        EXPECT_EQ(wrapper.defaultValue(), Samples<T>::fallback());
        EXPECT_EQ(wrapper.storage(), storage);
        EXPECT_EQ(storage.use_count(), shares);
    }

    static inline const std::string key = "group/setting";

private:
    QTemporaryDir m_directory;
    int m_files = 0;
};

using SettingTypes
    = testing_support::AsArgumentsOf<::testing::Types, testing_support::SettingTypes>;
TYPED_TEST_SUITE(WrapperFaults, SettingTypes);

TYPED_TEST(WrapperFaults, GetOfAStoredValue)
{
    using S = Samples<TypeParam>;
    for (const Backend& backend : this->backends()) {
        const auto storage = backend.make();
        SettingsWrapper<TypeParam>(storage, this->key).forceSet(S::before());
        const SettingsWrapper<TypeParam> wrapper(storage, this->key, S::fallback());
        const long shares = storage.use_count();
        TypeParam result{};
        const auto points = exerciseFailurePoints(
            this->name("get", backend, "key set"),
            Steps{[&] { result = TypeParam{}; }, [&] { result = wrapper.get(); },
                  [&] {
                      EXPECT_EQ(result, TypeParam{});
                      this->expectUnchanged(wrapper, storage, shares);
                      EXPECT_EQ(this->stored(storage), S::before());
                  },
                  [&] {
                      EXPECT_EQ(result, S::before());
                      this->expectUnchanged(wrapper, storage, shares);
                  }});
        if constexpr (!std::is_arithmetic_v<TypeParam>) {
            EXPECT_GE(points.once, 1U);
        }
    }
}

TYPED_TEST(WrapperFaults, GetOfAnAbsentKey)
{
    using S = Samples<TypeParam>;
    for (const Backend& backend : this->backends()) {
        const auto storage = backend.make();
        const SettingsWrapper<TypeParam> wrapper(storage, this->key, S::fallback());
        const long shares = storage.use_count();
        TypeParam result{};
        exerciseFailurePoints(this->name("get", backend, "key absent"),
                              Steps{[&] { result = TypeParam{}; }, [&] { result = wrapper.get(); },
                                    [&] {
                                        EXPECT_EQ(result, TypeParam{});
                                        this->expectUnchanged(wrapper, storage, shares);
                                    },
                                    [&] {
                                        EXPECT_EQ(result, S::fallback());
                                        this->expectUnchanged(wrapper, storage, shares);
                                    }});
    }
}

TYPED_TEST(WrapperFaults, ForceSetOverAStoredValue)
{
    using S = Samples<TypeParam>;
    for (const Backend& backend : this->backends()) {
        const auto storage = backend.make();
        SettingsWrapper<TypeParam> wrapper(storage, this->key, S::fallback());
        const long shares = storage.use_count();
        const TypeParam value = S::after();
        const auto points = exerciseFailurePoints(
            this->name("forceSet", backend, "key set"),
            Steps{[&] { SettingsWrapper<TypeParam>(storage, this->key).forceSet(S::before()); },
                  [&] { wrapper.forceSet(value); },
                  [&] {
                      this->expectUnchanged(wrapper, storage, shares);
                      const TypeParam held = this->stored(storage);
                      EXPECT_TRUE(held == S::before() || held == S::after())
                          << "neither the old nor the new value";
                  },
                  [&] {
                      this->expectUnchanged(wrapper, storage, shares);
                      EXPECT_EQ(this->stored(storage), S::after());
                  }});
        if constexpr (!std::is_arithmetic_v<TypeParam>) {
            EXPECT_GE(points.once, 1U);
        }
    }
}

// isSet and reset are inline, but they are members too and go through the same backends.
TYPED_TEST(WrapperFaults, IsSetAndReset)
{
    using S = Samples<TypeParam>;
    for (const Backend& backend : this->backends()) {
        const auto storage = backend.make();
        SettingsWrapper<TypeParam> wrapper(storage, this->key, S::fallback());
        const long shares = storage.use_count();
        const auto restore
            = [&] { SettingsWrapper<TypeParam>(storage, this->key).forceSet(S::before()); };
        bool set = false;
        exerciseFailurePoints(this->name("isSet", backend, "key set"),
                              Steps{[&] {
                                        restore();
                                        set = false;
                                    },
                                    [&] { set = wrapper.isSet(); },
                                    [&] { this->expectUnchanged(wrapper, storage, shares); },
                                    [&] {
                                        EXPECT_TRUE(set);
                                        this->expectUnchanged(wrapper, storage, shares);
                                    }});
        exerciseFailurePoints(this->name("reset", backend, "key set"),
                              Steps{restore, [&] { wrapper.reset(); },
                                    [&] {
                                        this->expectUnchanged(wrapper, storage, shares);
                                        const TypeParam held = this->stored(storage);
                                        EXPECT_TRUE(held == S::before() || !wrapper.isSet())
                                            << "neither the old value nor removed";
                                    },
                                    [&] {
                                        this->expectUnchanged(wrapper, storage, shares);
                                        EXPECT_FALSE(wrapper.isSet());
                                    }});
    }
}

}  // namespace
