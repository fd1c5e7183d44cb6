#pragma once

#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/QSettingsStorage.h>

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

// The two backends, for typed test suites that hold every backend to the same rules. Each
// makes a fresh, empty backend in its own temporary folder.
struct MemoryBackend {
    static constexpr const char* name = "MemoryStorage";
    static std::shared_ptr<Zelkar::App::SettingsStorage> make(const QTemporaryDir& /*dir*/)
    {
        return std::make_shared<Zelkar::App::MemoryStorage>();
    }
};

struct QSettingsBackend {
    static constexpr const char* name = "QSettingsStorage";
    static std::shared_ptr<Zelkar::App::SettingsStorage> make(const QTemporaryDir& dir)
    {
        return std::make_shared<Zelkar::App::QSettingsStorage>(
            dir.filePath(QStringLiteral("settings.ini")));
    }
};

using Backends = ::testing::Types<MemoryBackend, QSettingsBackend>;

struct BackendNames {
    template <typename Backend>
    static std::string GetName(int /*index*/)
    {
        return Backend::name;
    }
};

template <typename Backend>
class BackendTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<Zelkar::App::SettingsStorage> storage = Backend::make(dir);
};

}  // namespace testing_support
