#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsBinder.h>
#include <SettingsWrapper/SettingsGroup.h>

#include "support/test_enums.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstddef>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The Widgets binder: what each kind of widget shows, edits held until apply(), cancel(),
// restored defaults, the live mode, another program's changes reaching the widgets that the
// user has not edited (through the group's real file watcher), refused values, and bindings
// that end with their widget or setting.

inline void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << value.typeName() << '(' << value.toString().toStdString() << ')';
}

namespace {

using Zelkar::App::MemoryStorage;
using Zelkar::App::QSettingsStorage;
using Zelkar::App::Setting;
using Zelkar::App::SettingConstraint;
using Zelkar::App::SettingsBinder;
using Zelkar::App::SettingsGroup;

// A kind of widget with a setting that it shows, and three values of the setting to tell
// apart: its default, a stored value and the user's edit, as the widget holds them.
struct WidgetKind {
    std::string name;
    std::function<Setting*(SettingsGroup&)> declare;
    QVariant defaultValue;
    QVariant stored;
    QVariant edit;
    std::function<std::unique_ptr<QWidget>(SettingsBinder&, Setting*)> bind;
    std::function<QVariant(QWidget*)> shown;
    std::function<void(QWidget*, const QVariant&)> userSets;
};

// A failing case names its kind.
void PrintTo(const WidgetKind& kind, std::ostream* out)
{
    *out << kind.name;
}

template <typename Widget>
WidgetKind kind(std::string name, std::function<Setting*(SettingsGroup&)> declare,
                QVariant defaultValue, QVariant stored, QVariant edit,
                std::function<QVariant(Widget*)> shown,
                std::function<void(Widget*, const QVariant&)> userSets)
{
    return {std::move(name),
            std::move(declare),
            std::move(defaultValue),
            std::move(stored),
            std::move(edit),
            [](SettingsBinder& binder, Setting* setting) {
                auto widget = std::make_unique<Widget>();
                binder.bind(widget.get(), setting);
                return std::unique_ptr<QWidget>(std::move(widget));
            },
            [shown](QWidget* widget) { return shown(static_cast<Widget*>(widget)); },
            [userSets](QWidget* widget, const QVariant& value) {
                userSets(static_cast<Widget*>(widget), value);
            }};
}

std::vector<WidgetKind> widgetKinds()
{
    const auto selectText = [](QComboBox* box, const QVariant& value) {
        box->setCurrentIndex(box->findText(value.toString()));
    };
    return {
        kind<QCheckBox>(
            "CheckBox", [](SettingsGroup& group) { return group.add<bool>("kind/flag", true); },
            true, false, true, [](QCheckBox* box) { return QVariant(box->isChecked()); },
            [](QCheckBox* box, const QVariant& value) { box->setChecked(value.toBool()); }),
        kind<QSpinBox>(
            "SpinBox",
            [](SettingsGroup& group) {
                return group.add<int>("kind/minutes", 5, {}, SettingConstraint{1, 120, {}});
            },
            5, 7, 30, [](QSpinBox* box) { return QVariant(box->value()); },
            [](QSpinBox* box, const QVariant& value) { box->setValue(value.toInt()); }),
        kind<QDoubleSpinBox>(
            "DoubleSpinBox",
            [](SettingsGroup& group) {
                return group.add<double>("kind/size", 11.0, {}, SettingConstraint{6.0, 72.0, {}});
            },
            11.0, 12.5, 20.5, [](QDoubleSpinBox* box) { return QVariant(box->value()); },
            [](QDoubleSpinBox* box, const QVariant& value) { box->setValue(value.toDouble()); }),
        kind<QLineEdit>(
            "LineEdit",
            [](SettingsGroup& group) {
                return group.add<QString>("kind/name", QStringLiteral("nobody"));
            },
            QStringLiteral("nobody"), QStringLiteral("Ada"), QStringLiteral("Bob"),
            [](QLineEdit* edit) { return QVariant(edit->text()); },
            [](QLineEdit* edit, const QVariant& value) { edit->setText(value.toString()); }),
        kind<QComboBox>(
            "EnumComboBox",
            [](SettingsGroup& group) {
                return group.add<test_enums::Theme>("kind/theme", test_enums::Theme::Light);
            },
            QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("HighContrast"),
            [](QComboBox* box) { return QVariant(box->currentText()); }, selectText),
        kind<QComboBox>(
            "AllowedValuesComboBox",
            [](SettingsGroup& group) {
                return group.add<int>("kind/columns", 2, {}, SettingConstraint{{}, {}, {1, 2, 4}});
            },
            2, 4, 1, [](QComboBox* box) { return box->currentData(); }, selectText),
        kind<QSlider>(
            "Slider",
            [](SettingsGroup& group) {
                return group.add<int>("kind/volume", 50, {}, SettingConstraint{0, 100, {}});
            },
            50, 70, 20, [](QSlider* slider) { return QVariant(slider->value()); },
            [](QSlider* slider, const QVariant& value) { slider->setValue(value.toInt()); }),
    };
}

std::string kindName(const ::testing::TestParamInfo<WidgetKind>& info)
{
    return info.param.name;
}

bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// Each kind of widget over a setting in memory, with a value stored before it is bound.
class BinderTest : public ::testing::TestWithParam<WidgetKind> {
protected:
    void SetUp() override
    {
        setting = kind().declare(group);
        setting->set(kind().stored);
    }
    static const WidgetKind& kind() { return GetParam(); }
    void bind(SettingsBinder::Mode mode = SettingsBinder::Mode::OnApply)
    {
        binder = std::make_unique<SettingsBinder>(mode);
        widget = kind().bind(*binder, setting);
    }
    QVariant shown() const { return kind().shown(widget.get()); }
    void userSets(const QVariant& value) const { kind().userSets(widget.get(), value); }

    std::shared_ptr<MemoryStorage> storage = std::make_shared<MemoryStorage>();
    SettingsGroup group{storage};
    Setting* setting = nullptr;
    std::unique_ptr<SettingsBinder> binder;
    std::unique_ptr<QWidget> widget;
};

TEST_P(BinderTest, ShowsTheStoredValueAndHoldsAnEditUntilApply)
{
    bind();
    EXPECT_EQ(shown(), kind().stored);
    EXPECT_FALSE(binder->hasChanges());

    userSets(kind().edit);
    EXPECT_TRUE(binder->hasChanges());
    EXPECT_EQ(setting->value(), kind().stored);
    userSets(kind().stored);  // back to what is stored: nothing to write
    EXPECT_FALSE(binder->hasChanges());

    userSets(kind().edit);
    EXPECT_TRUE(binder->apply().empty());
    EXPECT_EQ(setting->value(), kind().edit);
    EXPECT_EQ(shown(), kind().edit);
    EXPECT_FALSE(binder->hasChanges());
}

TEST_P(BinderTest, CancelShowsTheStoredValueAgain)
{
    bind();
    userSets(kind().edit);
    binder->cancel();
    EXPECT_EQ(shown(), kind().stored);
    EXPECT_FALSE(binder->hasChanges());
    EXPECT_TRUE(binder->apply().empty());
    EXPECT_EQ(setting->value(), kind().stored);
}

TEST_P(BinderTest, RestoreDefaultsShowsTheDefaultsAndApplyRemovesTheStoredValues)
{
    bind();
    binder->restoreDefaults();
    EXPECT_EQ(shown(), kind().defaultValue);
    EXPECT_TRUE(binder->hasChanges());
    EXPECT_EQ(setting->value(), kind().stored);

    EXPECT_TRUE(binder->apply().empty());
    EXPECT_FALSE(storage->contains(setting->key().toStdString()));
    EXPECT_EQ(setting->value(), kind().defaultValue);
    EXPECT_EQ(shown(), kind().defaultValue);
    EXPECT_FALSE(binder->hasChanges());
}

TEST_P(BinderTest, AnEditAfterRestoreDefaultsIsWrittenInsteadOfTheDefault)
{
    bind();
    binder->restoreDefaults();
    userSets(kind().edit);
    EXPECT_TRUE(binder->apply().empty());
    EXPECT_EQ(setting->value(), kind().edit);
}

TEST_P(BinderTest, LiveModeWritesEachEditAtOnce)
{
    bind(SettingsBinder::Mode::Live);
    EXPECT_EQ(shown(), kind().stored);
    userSets(kind().edit);
    EXPECT_EQ(setting->value(), kind().edit);
    EXPECT_FALSE(binder->hasChanges());
    binder->restoreDefaults();
    EXPECT_FALSE(storage->contains(setting->key().toStdString()));
    EXPECT_EQ(shown(), kind().defaultValue);
}

TEST_P(BinderTest, AChangeMadeElsewhereInTheProgramShowsInAnUneditedWidget)
{
    bind();
    setting->set(kind().edit);
    EXPECT_EQ(shown(), kind().edit);
    EXPECT_FALSE(binder->hasChanges());
}

INSTANTIATE_TEST_SUITE_P(EveryWidget, BinderTest, ::testing::ValuesIn(widgetKinds()), kindName);

// Over a settings file whose group watches it: another program's write arrives through the
// group's watcher. The other program is a storage and group of its own on the file, whose
// writes the watcher tells from this program's as it tells another process's.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes as another program, then waits until the watcher has brought the change to each
    // of `watched`.
    void anotherProgramWrites(const std::function<void(SettingsGroup&)>& write,
                              const std::vector<Setting*>& watched) const
    {
        std::vector<int> seen(watched.size(), 0);
        std::vector<QMetaObject::Connection> connections;
        for (std::size_t i = 0; i < watched.size(); ++i) {
            connections.push_back(
                QObject::connect(watched[i], &Setting::changed,
                                 [&seen, i](const QVariant& /*value*/, Setting::Source source) {
                                     seen[i] += source == Setting::Source::OtherProgram ? 1 : 0;
                                 }));
        }
        {
            auto theirStorage = std::make_shared<QSettingsStorage>(path);
            SettingsGroup theirs(theirStorage);
            write(theirs);
            theirStorage->sync();
        }
        EXPECT_TRUE(waitFor([&seen] {
            return std::all_of(seen.begin(), seen.end(), [](int count) { return count > 0; });
        }));
        for (const QMetaObject::Connection& connection : connections) {
            QObject::disconnect(connection);
        }
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("app.ini"));
};

class FileBinderTest : public FileTest, public ::testing::WithParamInterface<WidgetKind> {};

TEST_P(FileBinderTest, AnotherProgramsChangeShowsInAnUneditedWidget)
{
    const WidgetKind& kind = GetParam();
    auto storage = std::make_shared<QSettingsStorage>(path);
    SettingsGroup group(storage);
    Setting* setting = kind.declare(group);
    setting->set(kind.stored);
    storage->sync();
    SettingsBinder binder;
    const std::unique_ptr<QWidget> widget = kind.bind(binder, setting);

    anotherProgramWrites([&kind](SettingsGroup& theirs) { kind.declare(theirs)->set(kind.edit); },
                         {setting});
    EXPECT_EQ(kind.shown(widget.get()), kind.edit);
    EXPECT_FALSE(binder.hasChanges());
}

INSTANTIATE_TEST_SUITE_P(EveryWidget, FileBinderTest, ::testing::ValuesIn(widgetKinds()), kindName);

TEST_F(FileTest, AnotherProgramsChangeLeavesAnEditedWidgetAsTheUserLeftIt)
{
    const auto declare = [](SettingsGroup& group) {
        return std::make_pair(
            group.add<int>("editor/minutes", 5, {}, SettingConstraint{1, 120, {}}),
            group.add<QString>("user/name", QString()));
    };
    auto storage = std::make_shared<QSettingsStorage>(path);
    SettingsGroup group(storage);
    const auto [minutes, name] = declare(group);
    SettingsBinder binder;
    QSpinBox minutesBox;
    QLineEdit nameEdit;
    binder.bind(&minutesBox, minutes);
    binder.bind(&nameEdit, name);

    minutesBox.setValue(30);
    anotherProgramWrites(
        [&declare](SettingsGroup& theirs) {
            const auto [theirMinutes, theirName] = declare(theirs);
            theirMinutes->set(42);
            theirName->set(QStringLiteral("Eve"));
        },
        {minutes, name});
    EXPECT_EQ(minutesBox.value(), 30);
    EXPECT_EQ(nameEdit.text(), QStringLiteral("Eve"));
    EXPECT_TRUE(binder.hasChanges());
    EXPECT_TRUE(binder.apply().empty());
    storage->sync();  // as a dialog's OK does: a change still pending would win over theirs
    EXPECT_EQ(minutes->value(), QVariant(30));
    EXPECT_EQ(name->value(), QVariant(QStringLiteral("Eve")));

    // An edit that another program's change met, cancelled: the other program's value shows.
    minutesBox.setValue(31);
    anotherProgramWrites([&declare](SettingsGroup& theirs) { declare(theirs).first->set(43); },
                         {minutes});
    EXPECT_EQ(minutesBox.value(), 31);
    binder.cancel();
    EXPECT_EQ(minutesBox.value(), 43);
    EXPECT_FALSE(binder.hasChanges());
}

// Small cases of single widgets over a setting in memory.
class SingleBindingTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryStorage> storage = std::make_shared<MemoryStorage>();
    SettingsGroup group{storage};
    Setting* minutes = group.add<int>("editor/minutes", 5, {}, SettingConstraint{1, 120, {}});
    Setting* mode = group.add<QString>(
        "sync/mode", QStringLiteral("auto"), {},
        SettingConstraint{{}, {}, {QStringLiteral("auto"), QStringLiteral("manual")}});
};

TEST_F(SingleBindingTest, ARefusedValueIsNotWrittenAndStaysInItsWidget)
{
    SettingsBinder binder;
    std::vector<std::pair<Setting*, QString>> signalled;
    QObject::connect(&binder, &SettingsBinder::writeRefused,
                     [&signalled](Setting* setting, const QString& reason) {
                         signalled.emplace_back(setting, reason);
                     });
    QSpinBox minutesBox;
    QLineEdit modeEdit;
    binder.bind(&minutesBox, minutes);
    binder.bind(&modeEdit, mode);
    minutesBox.setMaximum(1000);  // the application widened the range the binder set
    minutesBox.setValue(500);
    modeEdit.setText(QStringLiteral("never"));

    const std::vector<SettingsBinder::Refusal> refusals = binder.apply();
    ASSERT_EQ(refusals.size(), 2U);
    EXPECT_EQ(refusals[0].setting, minutes);
    EXPECT_EQ(refusals[0].reason, QStringLiteral("above the maximum (120)"));
    EXPECT_EQ(refusals[1].setting, mode);
    EXPECT_EQ(refusals[1].reason, QStringLiteral("not one of the allowed values"));
    ASSERT_EQ(signalled.size(), 2U);
    EXPECT_EQ(signalled[0].first, minutes);
    EXPECT_EQ(signalled[1].second, refusals[1].reason);
    EXPECT_FALSE(storage->contains("editor/minutes"));
    EXPECT_FALSE(storage->contains("sync/mode"));
    EXPECT_EQ(minutesBox.value(), 500);
    EXPECT_EQ(modeEdit.text(), QStringLiteral("never"));
    EXPECT_TRUE(binder.hasChanges());
}

TEST_F(SingleBindingTest, ARefusedLiveEditIsSignalledAndNotWritten)
{
    SettingsBinder binder(SettingsBinder::Mode::Live);
    QStringList reasons;
    QObject::connect(
        &binder, &SettingsBinder::writeRefused,
        [&reasons](Setting* /*setting*/, const QString& reason) { reasons.append(reason); });
    QLineEdit modeEdit;
    binder.bind(&modeEdit, mode);
    modeEdit.setText(QStringLiteral("manual"));
    EXPECT_EQ(mode->value(), QVariant(QStringLiteral("manual")));
    modeEdit.setText(QStringLiteral("never"));
    EXPECT_EQ(mode->value(), QVariant(QStringLiteral("manual")));
    EXPECT_EQ(reasons, QStringList{QStringLiteral("not one of the allowed values")});
    EXPECT_TRUE(binder.hasChanges());
}

TEST_F(SingleBindingTest, AStoredValueThatCannotBeUsedShowsTheDefaultAndApplyReplacesIt)
{
    storage->setInt("editor/minutes", 500);  // another program ignored the range
    SettingsBinder binder;
    QSpinBox minutesBox;
    binder.bind(&minutesBox, minutes);
    EXPECT_EQ(minutesBox.value(), 5);
    EXPECT_TRUE(binder.hasChanges());
    EXPECT_TRUE(binder.apply().empty());
    EXPECT_EQ(storage->getInt("editor/minutes", 0), 5);
    EXPECT_FALSE(binder.hasChanges());
}

TEST_F(SingleBindingTest, TheRangeWidgetsTakeTheSettingsEndsAndKeepTheirOwnForAnOpenEnd)
{
    Setting* positive = group.add<int>("view/columns", 3, {}, SettingConstraint{1, {}, {}});
    Setting* size = group.add<double>("font/size", 11.0, {}, SettingConstraint{6.0, 72.5, {}});
    SettingsBinder binder;
    QSpinBox minutesBox;
    QSlider minutesSlider;
    QSpinBox columnsBox;
    QDoubleSpinBox sizeBox;
    binder.bind(&minutesBox, minutes);
    binder.bind(&minutesSlider, minutes);
    binder.bind(&columnsBox, positive);
    binder.bind(&sizeBox, size);
    EXPECT_EQ(std::make_pair(minutesBox.minimum(), minutesBox.maximum()), std::make_pair(1, 120));
    EXPECT_EQ(std::make_pair(minutesSlider.minimum(), minutesSlider.maximum()),
              std::make_pair(1, 120));
    EXPECT_EQ(std::make_pair(columnsBox.minimum(), columnsBox.maximum()), std::make_pair(1, 99));
    EXPECT_EQ(std::make_pair(sizeBox.minimum(), sizeBox.maximum()), std::make_pair(6.0, 72.5));
}

TEST_F(SingleBindingTest, HasChangesIsSignalledWhenItChanges)
{
    SettingsBinder binder;
    std::vector<bool> signalled;
    QObject::connect(&binder, &SettingsBinder::hasChangesChanged,
                     [&signalled](bool hasChanges) { signalled.push_back(hasChanges); });
    QSpinBox minutesBox;
    binder.bind(&minutesBox, minutes);
    minutesBox.setValue(10);
    minutesBox.setValue(11);
    binder.apply();
    binder.restoreDefaults();
    binder.cancel();
    EXPECT_EQ(signalled, (std::vector<bool>{true, false, true, false}));
}

TEST_F(SingleBindingTest, ABindingEndsWithItsWidgetOrItsSetting)
{
    SettingsBinder binder;
    auto minutesBox = std::make_unique<QSpinBox>();
    QLineEdit modeEdit;
    binder.bind(minutesBox.get(), minutes);
    binder.bind(&modeEdit, mode);
    minutesBox->setValue(10);
    minutesBox.reset();
    EXPECT_FALSE(binder.hasChanges());
    minutes->set(20);  // would be shown in the widget that is gone
    EXPECT_TRUE(binder.apply().empty());
    EXPECT_EQ(minutes->value(), QVariant(20));

    auto otherGroup = std::make_unique<SettingsGroup>(storage);
    QLineEdit nameEdit;
    binder.bind(&nameEdit, otherGroup->add<QString>("user/name", QString()));
    otherGroup.reset();
    nameEdit.setText(QStringLiteral("Ada"));  // its setting is gone
    EXPECT_FALSE(binder.hasChanges());
    binder.restoreDefaults();
    EXPECT_EQ(nameEdit.text(), QStringLiteral("Ada"));
}

std::string thrownBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

TEST_F(SingleBindingTest, BindingAWidgetThatCannotShowTheSettingThrows)
{
    Setting* flag = group.add<bool>("sync/enabled", false);
    Setting* size = group.add<double>("font/size", 11.0);
    Setting* name = group.add<QString>("user/name", QString());
    SettingsBinder binder;
    QCheckBox box;
    QSpinBox spinBox;
    QSlider slider;
    QDoubleSpinBox doubleSpinBox;
    QLineEdit lineEdit;
    QComboBox comboBox;
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {[&] { binder.bind(&box, minutes); },
         "setting 'editor/minutes' (int) cannot be shown in a QCheckBox"},
        {[&] { binder.bind(&spinBox, size); },
         "setting 'font/size' (double) cannot be shown in a QSpinBox"},
        {[&] { binder.bind(&slider, name); },
         "setting 'user/name' (string) cannot be shown in a QSlider"},
        {[&] { binder.bind(&doubleSpinBox, flag); },
         "setting 'sync/enabled' (bool) cannot be shown in a QDoubleSpinBox"},
        {[&] { binder.bind(&lineEdit, minutes); },
         "setting 'editor/minutes' (int) cannot be shown in a QLineEdit"},
        {[&] { binder.bind(&comboBox, name); },
         "setting 'user/name' (string) cannot be shown in a QComboBox"},
        {[&] { binder.bind(&lineEdit, nullptr); }, "a QLineEdit and a setting are needed"},
        {[&] {
             binder.bind(&lineEdit, mode);
             binder.bind(&lineEdit, name);
         },
         "the QLineEdit for 'user/name' is bound already"},
    };
    for (const auto& [action, message] : cases) {
        EXPECT_EQ(thrownBy(action), "SettingsBinder: " + message);
    }
    EXPECT_EQ(lineEdit.text(), QStringLiteral("auto"));  // still bound to sync/mode
}

}  // namespace

// The sanitizer builds: Qt's offscreen platform plugin keeps its screen and the objects around
// it until the process ends, also when the build lists the tests. Qt has no frame pointers, so
// only the slow unwinder finds the plugin's caller that the suppression names.
// NOLINTNEXTLINE(bugprone-reserved-identifier, readability-identifier-naming)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n";
}
// NOLINTNEXTLINE(bugprone-reserved-identifier, readability-identifier-naming)
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
