#include "preferences_test.h"

#include "MainWindow.h"
#include "PreferencesDialog.h"
#include "Settings.h"

#include <SettingsWrapper/QSettingsStorage.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using preferences::PreferencesDialog;
using preferences::Settings;
using Zelkar::App::QSettingsStorage;

// Runs the package's settingsctl on the file; its standard output.
QString settingsctl(const QString& file, QStringList arguments)
{
    arguments.insert(1, QStringLiteral("--file"));
    arguments.insert(2, file);
    QProcess process;
    process.start(QString::fromUtf8(SETTINGSCTL), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return QStringLiteral("settingsctl failed: ")
            + QString::fromUtf8(process.readAllStandardError());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One dialog over a fresh settings file, as the application makes it.
struct Session {
    explicit Session(const QString& file)
        : settings(std::make_shared<QSettingsStorage>(file)), dialog(settings)
    {
        dialog.show();
    }

    template <typename T>
    T* widget(const char* name)
    {
        return dialog.findChild<T*>(QString::fromLatin1(name));
    }
    void click(QDialogButtonBox::StandardButton button)
    {
        QTest::mouseClick(widget<QDialogButtonBox>("buttons")->button(button), Qt::LeftButton);
    }

    Settings settings;
    PreferencesDialog dialog;
};

}  // namespace

QString PreferencesTest::dump() const
{
    return settingsctl(m_file, {QStringLiteral("dump")});
}

void PreferencesTest::set(const char* key, const char* type, const char* value) const
{
    settingsctl(m_file,
                {QStringLiteral("set"), QString::fromUtf8(key), QStringLiteral("--type"),
                 QString::fromUtf8(type), QString::fromUtf8(value)});
}

void PreferencesTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath(QStringLiteral("preferences.ini"));
}

void PreferencesTest::okWritesEveryField()
{
    Session session(m_file);
    QCOMPARE(session.widget<QSpinBox>("autosaveMinutes")->value(), 5);
    session.widget<QCheckBox>("autosave")->setChecked(false);
    session.widget<QSpinBox>("autosaveMinutes")->setValue(10);
    session.widget<QDoubleSpinBox>("fontSize")->setValue(12.5);
    QTest::keyClicks(session.widget<QLineEdit>("userName"), QStringLiteral("Ada"));
    session.widget<QComboBox>("theme")->setCurrentText(QStringLiteral("Dark"));
    session.click(QDialogButtonBox::Ok);
    QCOMPARE(session.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dump(),
             QStringLiteral("editor/autosave\tfalse\n"
                            "editor/autosaveMinutes\t10\n"
                            "editor/fontSize\t12.5\n"
                            "user/name\tAda\n"
                            "view/theme\tDark\n"));
}

void PreferencesTest::applyWritesAndKeepsTheDialogOpen()
{
    Session session(m_file);
    session.widget<QSpinBox>("autosaveMinutes")->setValue(15);
    session.click(QDialogButtonBox::Apply);
    QVERIFY(session.dialog.isVisible());
    QVERIFY(dump().contains(QStringLiteral("editor/autosaveMinutes\t15\n")));
    session.widget<QSpinBox>("autosaveMinutes")->setValue(16);
    session.click(QDialogButtonBox::Cancel);
    QVERIFY(dump().contains(QStringLiteral("editor/autosaveMinutes\t15\n")));
}

void PreferencesTest::cancelLeavesTheFileAsItWas()
{
    set("editor/autosaveMinutes", "int", "7");
    const QString before = dump();
    Session session(m_file);
    QCOMPARE(session.widget<QSpinBox>("autosaveMinutes")->value(), 7);
    session.widget<QSpinBox>("autosaveMinutes")->setValue(30);
    session.widget<QLineEdit>("userName")->setText(QStringLiteral("Bob"));
    session.click(QDialogButtonBox::Cancel);
    QCOMPARE(session.dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dump(), before);
    QCOMPARE(before, QStringLiteral("editor/autosaveMinutes\t7\n"));
}

void PreferencesTest::restoreDefaultsThenApplyRemovesThePreferencesAlone()
{
    set("editor/autosaveMinutes", "int", "7");
    set("view/theme", "string", "Light");
    set("files/recent", "strings", "notes.txt");
    const QString before = dump();
    Session session(m_file);
    QCOMPARE(session.widget<QComboBox>("theme")->currentText(), QStringLiteral("Light"));
    session.click(QDialogButtonBox::RestoreDefaults);
    QCOMPARE(session.widget<QSpinBox>("autosaveMinutes")->value(), 5);
    QCOMPARE(session.widget<QComboBox>("theme")->currentText(), QStringLiteral("System"));
    QCOMPARE(dump(), before);  // shown, not written yet
    session.click(QDialogButtonBox::Apply);
    QCOMPARE(dump(), QStringLiteral("files/recent\tbm90ZXMudHh0\n"));
}

void PreferencesTest::applyIsEnabledWhileThereIsSomethingToWrite()
{
    Session session(m_file);
    QPushButton* apply
        = session.widget<QDialogButtonBox>("buttons")->button(QDialogButtonBox::Apply);
    QVERIFY(!apply->isEnabled());
    session.widget<QSpinBox>("autosaveMinutes")->setValue(15);
    QVERIFY(apply->isEnabled());
    session.click(QDialogButtonBox::Apply);
    QVERIFY(!apply->isEnabled());
}

void PreferencesTest::aChangeMadeWithSettingsctlShowsInTheOpenDialog()
{
    Session session(m_file);
    set("editor/autosaveMinutes", "int", "42");
    QTRY_COMPARE_WITH_TIMEOUT(session.widget<QSpinBox>("autosaveMinutes")->value(), 42, 20000);
    set("view/theme", "string", "Dark");
    QTRY_COMPARE_WITH_TIMEOUT(session.widget<QComboBox>("theme")->currentText(),
                              QStringLiteral("Dark"), 20000);

    // A field that the user has edited keeps the user's value.
    session.widget<QLineEdit>("userName")->setText(QStringLiteral("Bob"));
    set("user/name", "string", "Eve");
    set("editor/autosaveMinutes", "int", "43");
    QTRY_COMPARE_WITH_TIMEOUT(session.widget<QSpinBox>("autosaveMinutes")->value(), 43, 20000);
    QCOMPARE(session.widget<QLineEdit>("userName")->text(), QStringLiteral("Bob"));
    session.click(QDialogButtonBox::Ok);
    QVERIFY(dump().contains(QStringLiteral("editor/autosaveMinutes\t43\n")));
    QVERIFY(dump().contains(QStringLiteral("user/name\tBob\n")));
}

void PreferencesTest::aValueTypedWronglyShowsItsDefaultAndANote()
{
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[editor]\nautosaveMinutes=abc\n");
    file.close();
    Session session(m_file);
    QCOMPARE(session.widget<QSpinBox>("autosaveMinutes")->value(), 5);
    auto* notes = session.widget<QLabel>("notes");
    QVERIFY(notes->isVisible());
    QVERIFY(notes->text().contains(QStringLiteral("'editor/autosaveMinutes'")));
    session.click(QDialogButtonBox::Ok);
    QVERIFY(dump().contains(QStringLiteral("editor/autosaveMinutes\t5\n")));
}

void PreferencesTest::theWindowKeepsItsGeometryAndRecentFiles()
{
    {
        Settings settings(std::make_shared<QSettingsStorage>(m_file));
        preferences::MainWindow window(settings);
        window.resize(640, 480);
        window.show();
        window.openFile(m_dir->filePath(QStringLiteral("a.txt")));
        window.openFile(m_dir->filePath(QStringLiteral("b.txt")));
        window.close();
    }
    const QString text = dump();
    QVERIFY(text.contains(QStringLiteral("window/geometry\thex:")));
    QVERIFY(text.contains(QStringLiteral("window/state\thex:")));
    const QString recent = settingsctl(m_file,
                                       {QStringLiteral("get"), QStringLiteral("files/recent"),
                                        QStringLiteral("--type"), QStringLiteral("strings")});
    QCOMPARE(recent,
             m_dir->filePath(QStringLiteral("b.txt")) + QLatin1Char('\n')
                 + m_dir->filePath(QStringLiteral("a.txt")) + QLatin1Char('\n'));
}

QTEST_MAIN(PreferencesTest)
