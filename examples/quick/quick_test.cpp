#include "quick_test.h"

#include "QuickWindow.h"

#include <SettingsWrapper/QSettingsStorage.h>

#include <QColor>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

namespace {

const QString zoe = QString::fromUtf8("Zo\xc3\xab");

}  // namespace

void QuickTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath(QStringLiteral("quick.ini"));
}

void QuickTest::cleanup()
{
    m_engine.reset();
    m_settings.reset();
    m_window = nullptr;
}

bool QuickTest::open()
{
    m_settings = std::make_unique<quick::QuickSettings>(
        std::make_shared<Zelkar::App::QSettingsStorage>(m_file));
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_window = quick::loadWindow(*m_engine, *m_settings);
    if (m_window == nullptr) {
        return false;
    }
    m_window->requestActivate();
    return QTest::qWaitForWindowExposed(m_window);
}

namespace {

// Among the items shown: a Repeater's items are not among its QObject children.
QQuickItem* shownItem(QQuickItem* root, const QString& objectName)
{
    if (root->objectName() == objectName) {
        return root;
    }
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* const child : children) {
        if (QQuickItem* const found = shownItem(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

QQuickItem* itemOf(QQuickWindow* window, const char* objectName)
{
    QQuickItem* const found = shownItem(window->contentItem(), QString::fromLatin1(objectName));
    if (found == nullptr) {
        qWarning("no item %s", objectName);
    }
    return found;
}

}  // namespace

QVariant QuickTest::property(const char* objectName, const char* name) const
{
    const QQuickItem* const found = itemOf(m_window, objectName);
    return found != nullptr ? found->property(name) : QVariant();
}

void QuickTest::click(const char* objectName) const
{
    QQuickItem* const target = itemOf(m_window, objectName);
    QVERIFY(target != nullptr);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QVariant QuickTest::stored(const char* key) const
{
    return QSettings(m_file, QSettings::IniFormat).value(QString::fromLatin1(key));
}

void QuickTest::theWindowShowsTheStoredValues()
{
    {
        QSettings file(m_file, QSettings::IniFormat);
        file.setValue(QStringLiteral("view/zoom"), 150);
        file.setValue(QStringLiteral("view/theme"), QStringLiteral("Dark"));
        file.setValue(QStringLiteral("user/name"), zoe);
        file.setValue(QStringLiteral("editor/autosave"), false);
    }
    QVERIFY(open());
    QCOMPARE(property("zoomValue", "text").toString(), QStringLiteral("150 %"));
    QVERIFY(property("themeDark", "chosen").toBool());
    QVERIFY(!property("themeLight", "chosen").toBool());
    QCOMPARE(property("userName", "text").toString(), zoe);
    QVERIFY(!property("autosave", "checked").toBool());
    QCOMPARE(m_window->title(), QStringLiteral("Quick settings: ") + zoe);
    QVERIFY(m_window->color().lightness() < 128);
}

void QuickTest::editsReachTheFile_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QString>("typed");  // after clicking the control, then Return
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QVariant>("expected");  // invalid: no longer in the file

    QTest::newRow("zoom in") << QByteArray("zoomIn") << QString() << QByteArray("view/zoom")
                             << QVariant(QStringLiteral("175"));
    QTest::newRow("zoom out") << QByteArray("zoomOut") << QString() << QByteArray("view/zoom")
                              << QVariant(QStringLiteral("125"));
    QTest::newRow("theme") << QByteArray("themeLight") << QString() << QByteArray("view/theme")
                           << QVariant(QStringLiteral("Light"));
    QTest::newRow("check box") << QByteArray("autosave") << QString()
                               << QByteArray("editor/autosave")
                               << QVariant(QStringLiteral("false"));
    QTest::newRow("user name") << QByteArray("userName") << QStringLiteral("Ann")
                               << QByteArray("user/name") << QVariant(QStringLiteral("Ann"));
    QTest::newRow("restore defaults")
        << QByteArray("restoreDefaults") << QString() << QByteArray("view/zoom") << QVariant();
}

void QuickTest::editsReachTheFile()
{
    QFETCH(QByteArray, control);
    QFETCH(QString, typed);
    QFETCH(QByteArray, key);
    QFETCH(QVariant, expected);
    QSettings(m_file, QSettings::IniFormat).setValue(QStringLiteral("view/zoom"), 150);
    QVERIFY(open());

    click(control.constData());
    if (!typed.isEmpty()) {
        for (const char character : typed.toLatin1()) {
            QTest::keyClick(m_window, character);
        }
        QTest::keyClick(m_window, Qt::Key_Return);
    }
    // The storage writes the change from the event loop.
    QTRY_COMPARE(stored(key.constData()), expected);
    QCOMPARE(property("problem", "text").toString(), QString());
}

void QuickTest::aRefusedWriteIsShownAndLeavesTheFileAlone()
{
    QSettings(m_file, QSettings::IniFormat).setValue(QStringLiteral("view/zoom"), 400);
    QVERIFY(open());

    click("zoomIn");
    const QString problem = property("problem", "text").toString();
    QVERIFY2(problem.contains(QStringLiteral("view/zoom"))
                 && problem.contains(QStringLiteral("maximum")),
             qPrintable(problem));
    QCOMPARE(property("zoomValue", "text").toString(), QStringLiteral("400 %"));
    m_settings->storage->sync();
    QCOMPARE(stored("view/zoom"), QVariant(QStringLiteral("400")));
}

void QuickTest::anotherProgramsChangeShows_data()
{
    QTest::addColumn<bool>("throughTheLibrary");  // else plain QSettings
    QTest::newRow("QSettingsStorage") << true;
    QTest::newRow("QSettings") << false;
}

void QuickTest::anotherProgramsChangeShows()
{
    QFETCH(bool, throughTheLibrary);
    QVERIFY(open());
    QCOMPARE(property("zoomValue", "text").toString(), QStringLiteral("100 %"));

    if (throughTheLibrary) {
        Zelkar::App::QSettingsStorage other(m_file);
        other.setInt("view/zoom", 300);
        other.setString("view/theme", "Dark");
        other.sync();
    } else {
        QSettings other(m_file, QSettings::IniFormat);
        other.setValue(QStringLiteral("view/zoom"), 300);
        other.setValue(QStringLiteral("view/theme"), QStringLiteral("Dark"));
    }
    QTRY_COMPARE(property("zoomValue", "text").toString(), QStringLiteral("300 %"));
    QTRY_VERIFY(property("themeDark", "chosen").toBool());
    QVERIFY(m_window->color().lightness() < 128);
}

QTEST_MAIN(QuickTest)
