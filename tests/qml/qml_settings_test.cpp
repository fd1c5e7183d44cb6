#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/QmlSettings.h>
#include <SettingsWrapper/Setting.h>
#include <SettingsWrapper/SettingsGroup.h>
#include <support/test_enums.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// Failures show a QVariant's type and text.
static void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << value.typeName() << ' ' << value.toString().toStdString();
}

using Zelkar::App::QmlSettings;
using Zelkar::App::QSettingsStorage;
using Zelkar::App::Setting;
using Zelkar::App::SettingsGroup;

namespace {

struct NameCase {
    const char* row;
    const char* key;
    const char* name;
};

TEST(QmlSettingsNames, EachKeyBecomesACamelCaseIdentifier)
{
    const std::vector<NameCase> cases = {
        {"one part", "zoom", "zoom"},
        {"two parts", "view/zoom", "viewZoom"},
        {"capitals", "General/UserName", "generalUserName"},
        {"dash and dot", "editor/font-size.px", "editorFontSizePx"},
        {"underscore kept", "snake_case/x", "snake_caseX"},
        {"empty parts", "/a//b/", "aB"},
        {"leading digit", "3d/quality", "_3dQuality"},
        {"digit later", "window/2d", "window2d"},
        {"non-ASCII separates", "caf\xc3\xa9/men\xc3\xbc", "cafMen"},
        {"nothing left", "//", ""},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(QmlSettings::propertyNameOf(QString::fromUtf8(c.key)), QString::fromUtf8(c.name))
            << c.row;
    }
}

TEST(QmlSettingsNames, KeysWithoutANameOfTheirOwnAreRefused)
{
    struct Refused {
        const char* row;
        std::vector<const char*> keys;
        const char* named;  // in the message
    };
    const std::vector<Refused> cases = {
        {"two keys, one name", {"view/zoom", "viewZoom"}, "'view/zoom' and 'viewZoom'"},
        {"the map's own member", {"keys"}, "'keys'"},
        {"this object's method", {"setting"}, "'setting'"},
        {"this object's signal", {"write/refused"}, "'write/refused'"},
        {"QObject's property", {"object/name"}, "'object/name'"},
        {"no name at all", {"--"}, "'--'"},
    };
    for (const Refused& c : cases) {
        SettingsGroup group(std::make_shared<Zelkar::App::MemoryStorage>());
        for (const char* key : c.keys) {
            group.add<int>(key, 0);
        }
        try {
            QmlSettings settings(group);
            ADD_FAILURE() << c.row << ": accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos)
                << c.row << ": " << error.what();
        }
    }
}

// A QML engine with the build's module, over a settings file whose watcher runs in this
// program's event loop.
class QmlModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        application = std::make_unique<QCoreApplication>(argc, argv);
        storage = std::make_shared<QSettingsStorage>(path);
        group = std::make_unique<SettingsGroup>(storage);
        zoom = group->add<int>("view/zoom", 100, QStringLiteral("Zoom in percent"), {25, 400, {}});
        group->add<test_enums::Theme>("view/theme", test_enums::Theme::Light);
        group->add<QString>("user/name", QString());
        settings = std::make_unique<QmlSettings>(*group);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral(QML_IMPORT_DIR));
        engine->rootContext()->setContextProperty(QStringLiteral("settings"), settings.get());
    }
    void TearDown() override
    {
        object.reset();
        engine.reset();
        settings.reset();
        group.reset();
        storage.reset();
        application.reset();
    }

    // Makes the object of `body` (the members of a QtObject) and returns it.
    QObject* load(const char* body)
    {
        QQmlComponent component(engine.get());
        component.setData(QByteArray("import QtQml 2.0\nimport Zelkar.Settings 1.0\nQtObject {\n")
                              + body + "\n}\n",
                          QUrl(QStringLiteral("test.qml")));
        object.reset(component.create());
        EXPECT_NE(object, nullptr) << component.errorString().toStdString();
        return object.get();
    }

    QVariant property(const char* name) const { return object->property(name); }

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
    std::shared_ptr<QSettingsStorage> storage;
    std::unique_ptr<SettingsGroup> group;
    Setting* zoom = nullptr;
    std::unique_ptr<QmlSettings> settings;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> object;

private:
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
};

TEST_F(QmlModuleTest, BindingsFollowThisProgramsAndAnotherProgramsChanges)
{
    ASSERT_TRUE(load("property var zoom: settings.viewZoom\n"
                     "property var zoomByKey: settings.setting('view/zoom').value\n"
                     "property string theme: settings.viewTheme"));
    EXPECT_EQ(property("zoom").toInt(), 100);

    zoom->set(150);
    EXPECT_EQ(property("zoom").toInt(), 150);
    EXPECT_EQ(property("zoomByKey").toInt(), 150);
    group->restoreDefaults();
    EXPECT_EQ(property("zoom").toInt(), 100);

    storage->sync();
    {
        QSettings other(path, QSettings::IniFormat);  // another program's write
        other.setValue(QStringLiteral("view/zoom"), 300);
        other.setValue(QStringLiteral("view/theme"), QStringLiteral("Dark"));
    }
    ASSERT_TRUE(waitFor([&] { return property("zoom").toInt() == 300; }));
    EXPECT_EQ(property("zoomByKey").toInt(), 300);
    EXPECT_EQ(property("theme").toString(), QStringLiteral("Dark"));
}

TEST_F(QmlModuleTest, AssignmentsWriteTheSettingAndRefusedOnesAreReported)
{
    ASSERT_TRUE(load("property var zoom: settings.viewZoom\n"
                     "property string refused\n"
                     "Component.onCompleted: settings.writeRefused.connect(\n"
                     "    function(name, reason) { refused = name + ': ' + reason })\n"
                     "function write(name, value) { settings[name] = value }\n"
                     "function writeThroughSetting(key, value) {\n"
                     "    settings.setting(key).value = value }"));
    struct Write {
        const char* row;
        const char* function;
        const char* name;  // property name or key
        QVariant value;
        QVariant stored;  // afterwards
        bool refused;
    };
    const std::vector<Write> writes = {
        {"a QML number", "write", "viewZoom", 250.0, qlonglong{250}, false},
        {"outside the range", "write", "viewZoom", 1000.0, qlonglong{250}, true},
        {"not a whole number", "write", "viewZoom", 12.5, qlonglong{250}, true},
        {"through the setting", "writeThroughSetting", "view/zoom", 50.0, qlonglong{50}, false},
        {"refused through the setting", "writeThroughSetting", "view/zoom", 10.0, qlonglong{50},
         true},
        {"an enumerator's name", "write", "viewTheme", QStringLiteral("Dark"),
         QStringLiteral("Dark"), false},
        {"no enumerator", "write", "viewTheme", QStringLiteral("Sepia"), QStringLiteral("Dark"),
         true},
        {"text", "write", "userName", QString::fromUtf8("Zo\xc3\xab"),
         QString::fromUtf8("Zo\xc3\xab"), false},
    };
    for (const Write& w : writes) {
        object->setProperty("refused", QString());
        QMetaObject::invokeMethod(object.get(), w.function,
                                  Q_ARG(QVariant, QString::fromLatin1(w.name)),
                                  Q_ARG(QVariant, w.value));
        Setting* const setting = settings->setting(QString::fromLatin1(w.name));
        ASSERT_NE(setting, nullptr) << w.row;
        EXPECT_EQ(setting->value(), w.stored) << w.row;
        EXPECT_EQ(settings->value(QmlSettings::propertyNameOf(setting->key())), w.stored) << w.row;
        const QString refused = property("refused").toString();
        EXPECT_EQ(!refused.isEmpty(), w.refused) << w.row << ": " << refused.toStdString();
        if (w.refused) {
            EXPECT_TRUE(refused.startsWith(QmlSettings::propertyNameOf(setting->key())
                                           + QStringLiteral(": Setting '") + setting->key()))
                << w.row << ": " << refused.toStdString();
        }
    }
    EXPECT_EQ(property("zoom").toInt(), 50);
    storage->sync();
    const QSettings file(path, QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("view/zoom")).toString(), QStringLiteral("50"));
    EXPECT_EQ(file.value(QStringLiteral("view/theme")).toString(), QStringLiteral("Dark"));
}

TEST_F(QmlModuleTest, TheModuleNamesTheTypesAndTheSourceOfAChange)
{
    ASSERT_TRUE(load("property Setting zoom: settings.setting('view/zoom')\n"
                     "property var names: settings.setting('view/theme').enumeratorNames\n"
                     "property var range: [zoom.minimum, zoom.maximum, zoom.defaultValue]\n"
                     "property bool isDefault: zoom.isDefault\n"
                     "property var sources: []\n"
                     "Component.onCompleted: zoom.changed.connect(function(value, source) {\n"
                     "    sources = sources.concat([source === Setting.OtherProgram]) })"));
    EXPECT_EQ(property("names").toStringList(),
              (QStringList{QStringLiteral("Light"), QStringLiteral("Dark"),
                           QStringLiteral("HighContrast")}));
    EXPECT_EQ(property("range").toList(), (QVariantList{25, 400, 100}));
    EXPECT_TRUE(property("isDefault").toBool());

    zoom->set(120);
    EXPECT_FALSE(property("isDefault").toBool());
    storage->sync();
    QSettings(path, QSettings::IniFormat).setValue(QStringLiteral("view/zoom"), 130);
    ASSERT_TRUE(waitFor([&] { return property("sources").toList().size() == 2; }));
    EXPECT_EQ(property("sources").toList(), (QVariantList{false, true}));
}

}  // namespace
