#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsGroup.h>

#include "support/test_enums.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Declared settings as QObjects: what a write takes and refuses, what a read gives for a stored
// value that breaks the declaration, the change signal (once per real change, this program's
// writes told from other programs'), the group's defaults and description, and the failed
// write of the event loop.

namespace {

using Zelkar::App::MemoryStorage;
using Zelkar::App::QSettingsStorage;
using Zelkar::App::Setting;
using Zelkar::App::SettingConstraint;
using Zelkar::App::SettingsGroup;

// Every change a setting reported.
struct Recorder {
    explicit Recorder(Setting* setting)
    {
        QObject::connect(setting, &Setting::changed,
                         [this](const QVariant& value, Setting::Source source) {
                             changes.emplace_back(value, source);
                         });
        QObject::connect(setting, &Setting::writeRefused,
                         [this](const QString& reason) { refusals.append(reason); });
    }
    std::vector<std::pair<QVariant, Setting::Source>> changes;
    QStringList refusals;
};

std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class SettingTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryStorage> storage = std::make_shared<MemoryStorage>();
    SettingsGroup group{storage};
};

TEST_F(SettingTest, AWriteConvertsWhatFitsTheTypeAndTheConstraintAndRefusesTheRest)
{
    Setting* zoom = group.add<int>("view/zoom", 100, QStringLiteral("Zoom in percent"),
                                   SettingConstraint{10, 400, {}});
    Setting* theme = group.add<test_enums::Theme>("view/theme", test_enums::Theme::Light);
    Setting* size = group.add<double>("font/size", 10.5, {}, SettingConstraint{6.0, 72.0, {}});
    Setting* mode = group.add<QString>(
        "sync/mode", QStringLiteral("auto"), {},
        SettingConstraint{{}, {}, {QStringLiteral("auto"), QStringLiteral("manual")}});
    Setting* flag = group.add<bool>("sync/enabled", false);
    struct Case {
        Setting* setting;
        QVariant given;
        QVariant stored;  // invalid: refused
        const char* reason;
    };
    const std::vector<Case> cases{
        {zoom, 150, QVariant(qlonglong{150}), ""},
        {zoom, 200.0, QVariant(qlonglong{200}), ""},  // QML's numbers are doubles
        {zoom, QStringLiteral("250"), QVariant(qlonglong{250}), ""},
        {zoom, 5000, {}, "above the maximum (400)"},
        {zoom, 5, {}, "below the minimum (10)"},
        {zoom, 150.5, {}, "not a value of type int"},
        {zoom, QStringLiteral("big"), {}, "not a value of type int"},
        {zoom, true, {}, "not a value of type int"},
        {theme, QStringLiteral("Dark"), QVariant(QStringLiteral("Dark")), ""},
        {theme, 2, QVariant(QStringLiteral("HighContrast")), ""},
        {theme, QStringLiteral("Purple"), {}, "not a value of type Theme"},
        {theme, 7, {}, "not a value of type Theme"},
        {size, 12, QVariant(12.0), ""},
        {size, 100.0, {}, "above the maximum (72)"},
        {mode, QStringLiteral("manual"), QVariant(QStringLiteral("manual")), ""},
        {mode, QStringLiteral("never"), {}, "not one of the allowed values"},
        {flag, true, QVariant(true), ""},
        {flag, QStringLiteral("yes"), {}, "not a value of type bool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting->key().toStdString() + " <- " + c.given.toString().toStdString());
        const QVariant before = c.setting->value();
        const std::string message = messageOf([&] { c.setting->set(c.given); });
        if (c.stored.isValid()) {
            EXPECT_EQ(message, "(nothing thrown)");
            EXPECT_EQ(c.setting->value(), c.stored);
        } else {
            EXPECT_TRUE(contains(message, "Setting '" + c.setting->key().toStdString() + "'"))
                << message;
            EXPECT_TRUE(contains(message, c.reason)) << message;
            EXPECT_EQ(c.setting->value(), before);
            EXPECT_EQ(c.setting->whyRefused(c.given).value_or(QString()).toStdString(), c.reason);
        }
    }
}

TEST_F(SettingTest, APropertyWriteThatIsRefusedIsReportedNotThrown)
{
    Setting* zoom = group.add<int>("view/zoom", 100, {}, SettingConstraint{10, 400, {}});
    Recorder recorder(zoom);
    zoom->setProperty("value", 5000);
    ASSERT_EQ(recorder.refusals.size(), 1);
    EXPECT_TRUE(recorder.refusals.front().contains(QStringLiteral("above the maximum")));
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_FALSE(storage->contains("view/zoom"));
}

TEST_F(SettingTest, AStoredValueThatBreaksTheDeclarationReadsAsTheDefaultWithTheReason)
{
    Setting* zoom = group.add<int>("view/zoom", 100, {}, SettingConstraint{10, 400, {}});
    Setting* theme = group.add<test_enums::Theme>("view/theme", test_enums::Theme::Light);
    struct Case {
        Setting* setting;
        std::function<void()> store;  // as another program would have
        const char* reason;
    };
    const std::vector<Case> cases{
        {zoom, [this] { storage->setInt("view/zoom", 5000); }, "above the maximum (400)"},
        {zoom, [this] { storage->setString("view/zoom", "big"); }, "view/zoom"},
        {theme, [this] { storage->setString("view/theme", "Purple"); }, "view/theme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        c.store();
        EXPECT_EQ(c.setting->value(), c.setting->defaultValue());
        const Zelkar::App::ReadResult<QVariant> read = c.setting->tryGet();
        ASSERT_TRUE(read.error.has_value());
        EXPECT_TRUE(contains(*read.error, c.reason)) << *read.error;
        EXPECT_THROW(c.setting->get(), std::invalid_argument);
    }
}

TEST_F(SettingTest, ChangesAreSignalledOncePerRealChangeAsThisProgramsOwn)
{
    Setting* zoom = group.add<int>("view/zoom", 100);
    Recorder recorder(zoom);
    zoom->set(120);
    zoom->set(120.0);  // the same value again
    zoom->set(130);
    zoom->reset();
    zoom->reset();   // nothing stored any more
    zoom->set(100);  // the default, now stored: the value read does not change
    ASSERT_EQ(recorder.changes.size(), 3U);
    EXPECT_EQ(recorder.changes[0].first, QVariant(qlonglong{120}));
    EXPECT_EQ(recorder.changes[1].first, QVariant(qlonglong{130}));
    EXPECT_EQ(recorder.changes[2].first, QVariant(qlonglong{100}));
    for (const auto& change : recorder.changes) {
        EXPECT_EQ(change.second, Setting::Source::ThisProgram);
    }
    EXPECT_TRUE(zoom->isDefault());
}

TEST_F(SettingTest, TheGroupRestoresItsDefaultsAndTellsWhetherItHoldsThem)
{
    Setting* zoom = group.add<int>("view/zoom", 100);
    Setting* name = group.add<QString>("user/name", QStringLiteral("guest"));
    storage->setString("undeclared", "kept");
    EXPECT_TRUE(group.isDefault());
    zoom->set(150);
    name->set(QStringLiteral("Ada"));
    EXPECT_FALSE(group.isDefault());
    Recorder recorder(name);
    group.restoreDefaults();
    EXPECT_TRUE(group.isDefault());
    EXPECT_EQ(recorder.changes.size(), 1U);
    EXPECT_FALSE(storage->contains("view/zoom"));
    EXPECT_EQ(storage->getString("undeclared", ""), "kept");
    EXPECT_EQ(group.setting(QStringLiteral("user/name")), name);
    EXPECT_EQ(group.setting(QStringLiteral("nothing")), nullptr);
}

TEST_F(SettingTest, ADeclarationThatContradictsItselfOrRepeatsAKeyIsRefused)
{
    group.add<int>("view/zoom", 100);
    EXPECT_TRUE(
        contains(messageOf([this] { group.add<int>("view/zoom", 100); }), "declared already"));
    EXPECT_TRUE(contains(messageOf([this] {
                             group.add<int>("level", 0, {}, SettingConstraint{1, 9, {}});
                         }),
                         "its default is below the minimum (1)"));
    EXPECT_TRUE(contains(messageOf([this] {
                             group.add<QString>("mode", QStringLiteral("x"), {},
                                                SettingConstraint{{}, {}, {QStringLiteral("y")}});
                         }),
                         "its default is not one of the allowed values"));
    EXPECT_EQ(group.settings().size(), 1);
}

TEST_F(SettingTest, TheDescriptionNamesEverySettingWithItsDeclaration)
{
    group.add<int>("view/zoom", 100, QStringLiteral("Zoom in percent"),
                   SettingConstraint{10, 400, {}});
    group.add<test_enums::Theme>("view/theme", test_enums::Theme::Dark);
    group.add<QByteArray>("window/geometry", QByteArray("\x01\xff", 2));
    const QJsonArray settings = group.describe().value(QStringLiteral("settings")).toArray();
    ASSERT_EQ(settings.size(), 3);
    const QJsonObject zoom = settings[0].toObject();
    EXPECT_EQ(zoom.value(QStringLiteral("key")).toString(), QStringLiteral("view/zoom"));
    EXPECT_EQ(zoom.value(QStringLiteral("type")).toString(), QStringLiteral("int"));
    EXPECT_EQ(zoom.value(QStringLiteral("default")).toInt(), 100);
    EXPECT_EQ(zoom.value(QStringLiteral("minimum")).toInt(), 10);
    EXPECT_EQ(zoom.value(QStringLiteral("maximum")).toInt(), 400);
    EXPECT_EQ(zoom.value(QStringLiteral("description")).toString(),
              QStringLiteral("Zoom in percent"));
    const QJsonObject theme = settings[1].toObject();
    EXPECT_EQ(theme.value(QStringLiteral("type")).toString(), QStringLiteral("Theme"));
    EXPECT_EQ(theme.value(QStringLiteral("default")).toString(), QStringLiteral("Dark"));
    EXPECT_EQ(theme.value(QStringLiteral("names")).toArray(),
              QJsonArray({QStringLiteral("Light"), QStringLiteral("Dark"),
                          QStringLiteral("HighContrast")}));
    EXPECT_EQ(settings[2].toObject().value(QStringLiteral("default")).toString(),
              QStringLiteral("01ff"));
    EXPECT_FALSE(settings[1].toObject().contains(QStringLiteral("minimum")));
}

// Over a settings file, in a program with an event loop: the group's watcher brings other
// programs' changes, and the storage's failed writes arrive as a signal.
class FileSettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { application.reset(); }

    static bool waitFor(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return done();
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("app.ini"));

private:
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
};

TEST_F(FileSettingTest, AnotherProgramsChangeReachesOnlyTheSettingsItTouched)
{
    auto storage = std::make_shared<QSettingsStorage>(path);
    SettingsGroup group(storage);
    std::vector<std::unique_ptr<Recorder>> recorders;
    recorders.reserve(50);
    for (int i = 0; i < 50; ++i) {
        recorders.push_back(
            std::make_unique<Recorder>(group.add<int>(QStringLiteral("many/%1").arg(i), i)));
    }
    Setting* zoom = group.add<int>("view/zoom", 100);
    Recorder zoomChanges(zoom);
    zoom->set(110);
    storage->sync();
    {
        QSettings other(path, QSettings::IniFormat);  // another program's write
        other.setValue(QStringLiteral("view/zoom"), 180);
        other.setValue(QStringLiteral("undeclared"), 1);
    }
    ASSERT_TRUE(waitFor([&] { return zoomChanges.changes.size() == 2; }));
    EXPECT_EQ(zoomChanges.changes[0].second, Setting::Source::ThisProgram);
    EXPECT_EQ(zoomChanges.changes[1].first, QVariant(qlonglong{180}));
    EXPECT_EQ(zoomChanges.changes[1].second, Setting::Source::OtherProgram);
    EXPECT_EQ(zoom->value(), QVariant(qlonglong{180}));
    for (const auto& recorder : recorders) {
        EXPECT_TRUE(recorder->changes.empty());
    }
}

TEST_F(FileSettingTest, AFailedWriteOfTheEventLoopIsSignalled)
{
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto storage = std::make_shared<QSettingsStorage>(blocker + QStringLiteral("/app.ini"));
    SettingsGroup group(storage);
    QStringList failures;
    QObject::connect(&group, &SettingsGroup::writeFailed,
                     [&failures](const QString& reason) { failures.append(reason); });
    group.add<int>("view/zoom", 100)->set(120);
    ASSERT_TRUE(waitFor([&] { return !failures.isEmpty(); }));
    EXPECT_TRUE(failures.front().contains(QStringLiteral("cannot be created")))
        << failures.front().toStdString();
    EXPECT_EQ(QString::fromStdString(storage->deferredWriteError()), failures.front());
}

TEST_F(FileSettingTest, TheDescriptionIsWrittenBesideTheSettingsFile)
{
    path = dir.filePath(QStringLiteral("not/made/yet/app.ini"));  // before the first write
    auto storage = std::make_shared<QSettingsStorage>(path);
    SettingsGroup group(storage);
    group.add<int>("view/zoom", 100, QStringLiteral("Zoom in percent"),
                   SettingConstraint{10, 400, {}});
    group.writeDescription();
    QFile file(SettingsGroup::descriptionFileOf(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object(), group.describe());
    EXPECT_EQ(SettingsGroup::descriptionFileOf(path), path + QStringLiteral(".settings.json"));
}

}  // namespace
