#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWatcher.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include "support/emulator.h"
#include "support/type_lists.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

// A settings file that another local user wrote to harm whoever reads it: values of Qt types
// whose decoding through QDataStream crashes or exhausts the reader (a polygon declaring four
// billion points, a cursor, which Qt GUI makes only in a GUI application, a list nested 100,000
// deep, images declaring 32000×32000 pixels), in the form plain QSettings writes them, beside
// ordinary keys. The library names such values by their type without decoding them: the file
// opens, its keys list, the ordinary keys read, the watcher reads the file, settingsctl gets and
// dumps it, and every typed read of a hostile key is refused naming the key and the type.

namespace {

using Zelkar::App::QSettingsStorage;
using Zelkar::App::SettingsWatcher;
using Zelkar::App::SettingsWrapper;

constexpr int timeoutMs = 60000;

// QDataStream's form of a QVariant in a settings file (format Qt 4.0, as QSettings streams
// `@Variant`): the type's id in Qt 4's numbering, then what `write` streams of the value.
QByteArray variantStream(quint32 typeId, const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << typeId;
    write(out);
    return bytes;
}

constexpr quint32 qVariantListId = 9;
constexpr quint32 qPixmapId = 65;
constexpr quint32 qImageId = 70;
constexpr quint32 qPolygonId = 71;
constexpr quint32 qCursorId = 74;

QByteArray polygonDeclaringFourBillionPoints()
{
    return variantStream(qPolygonId, [](QDataStream& out) {
        out << quint32(0xFFFFFFFF) << qint32(1) << qint32(2);  // the count, then one point
    });
}

QByteArray arrowCursor()
{
    return variantStream(qCursorId, [](QDataStream& out) { out << qint16(0); });
}

// Each list holds the next; the innermost is empty. Written by hand: streaming such a list
// with Qt would recurse as deep as reading it does.
QByteArray nestedList(int depth)
{
    return variantStream(qVariantListId, [depth](QDataStream& out) {
        for (int level = 1; level < depth; ++level) {
            out << quint32(1) << qVariantListId;
        }
        out << quint32(0);
    });
}

// A PNG's signature, its header declaring 32000×32000 pixels of RGBA, and its end, with their
// checksums: a reader that decodes it makes the 4 GB image before it finds no pixel data.
QByteArray pngDeclaring32000Squared()
{
    static const char png[] = "\x89PNG\r\n\x1a\n"
                              "\0\0\0\x0dIHDR\0\0\x7d\0\0\0\x7d\0\x08\x06\0\0\0\x83\x82\xd2\x0d"
                              "\0\0\0\0IEND\xae\x42\x60\x82";
    return QByteArray(png, sizeof png - 1);
}

// QImage and QPixmap stream a flag that the image is not null, then the image as a PNG.
QByteArray imageStream(quint32 typeId)
{
    return variantStream(typeId, [](QDataStream& out) {
        const QByteArray png = pngDeclaring32000Squared();
        out << qint32(1);
        out.writeRawData(png.constData(), png.size());
    });
}

struct HostileValue {
    const char* name;
    std::string key;
    std::vector<QByteArray> streams;  // one value, or the items of a list
    std::string typeName;             // what a refused read names
    friend void PrintTo(const HostileValue& value, std::ostream* out) { *out << value.name; }
};

std::vector<HostileValue> hostileValues()
{
    return {
        {"Polygon", "hostile/polygon", {polygonDeclaringFourBillionPoints()}, "QPolygon"},
        {"Cursor", "hostile/cursor", {arrowCursor()}, "QCursor"},
        {"ListNested100000Deep", "hostile/nested", {nestedList(100000)}, "QVariantList"},
        {"Image", "hostile/image", {imageStream(qImageId)}, "QImage"},
        {"Pixmap", "hostile/pixmap", {imageStream(qPixmapId)}, "QPixmap"},
        {"ListOfPolygonsAndImages",
         "hostile/list",
         {polygonDeclaringFourBillionPoints(), imageStream(qImageId), nestedList(1000)},
         "QVariantList"},
    };
}

const QByteArray recentFilesText = "YSBiLnR4dA== Yy50eHQ=";  // the string list {"a b.txt", "c.txt"}

// The file as plain QSettings writes it. QSettings writes a value of a type that it streams as
// `@Variant(` and the stream's bytes as Latin-1, escaped exactly as it escapes bytes after
// `@ByteArray(`: the hostile values are written as bytes and their lines renamed.
QByteArray hostileFileText(const QString& scratch)
{
    {
        QSettings settings(scratch, QSettings::IniFormat);
        settings.setValue(QStringLiteral("view/zoom"), 125);
        settings.setValue(QStringLiteral("user/name"), QStringLiteral("Grüße"));
        settings.setValue(QStringLiteral("window/state"), QByteArray("\x01\xd9\xd0\xcb", 4));
        settings.setValue(QStringLiteral("files/recent"), QString::fromLatin1(recentFilesText));
        for (const HostileValue& value : hostileValues()) {
            const QString key = QString::fromStdString(value.key);
            if (value.streams.size() == 1) {
                settings.setValue(key, value.streams.front());
            } else {
                QVariantList items;
                for (const QByteArray& stream : value.streams) {
                    items.append(stream);
                }
                settings.setValue(key, items);
            }
        }
    }
    QFile file(scratch);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray text = file.readAll();
    const auto hostile = text.indexOf("[hostile]");
    // The last section (as where Qt writes sections in the order they were set, on Windows)
    // runs to the end.
    const auto next = text.indexOf("\n[", hostile);
    const auto end = next < 0 ? text.size() : next;
    QByteArray section = text.mid(hostile, end - hostile);
    section.replace("@ByteArray(", "@Variant(");
    return text.left(hostile) + section + text.mid(end);
}

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// settingsctl on the file (through the cross build's emulator, if any).
Result settingsctl(const QStringList& arguments)
{
#if defined(SETTINGSWRAPPER_SETTINGSCTL)
    QStringList command;
    for (const char* const* item = testing_support::emulator; *item != nullptr; ++item) {
        command << QString::fromUtf8(*item);
    }
    command << QString::fromUtf8(SETTINGSWRAPPER_SETTINGSCTL) << arguments;
    QProcess process;
    process.start(command.takeFirst(), command);
    Result result;
    if (!process.waitForStarted(timeoutMs) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = process.errorString().toStdString();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
#else
    static_cast<void>(arguments);
    return {};
#endif
}

class HostileFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QTemporaryDir scratch;
        text = new QByteArray(hostileFileText(scratch.filePath(QStringLiteral("plain.ini"))));
    }
    static void TearDownTestSuite()
    {
        delete text;
        text = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(text->contains("polygon=@Variant(\\0\\0\\0G\\xff\\xff\\xff\\xff"))
            << text->left(400).toStdString();
        replaceFile(*text);
        storage = std::make_shared<QSettingsStorage>(path);
    }

    void replaceFile(const QByteArray& contents) const
    {
        QSaveFile save(path);
        ASSERT_TRUE(save.open(QIODevice::WriteOnly));
        ASSERT_EQ(save.write(contents), contents.size());
        ASSERT_TRUE(save.commit());
    }

    static bool contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    static QByteArray* text;  // the file, made once: the nested list takes a while to write
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("hostile.ini"));
    std::shared_ptr<QSettingsStorage> storage;
};

QByteArray* HostileFileTest::text = nullptr;

TEST_F(HostileFileTest, OpensListsEveryKeyAndReadsTheOrdinaryOnes)
{
    std::vector<std::string> expected{"files/recent", "user/name", "view/zoom", "window/state"};
    for (const HostileValue& value : hostileValues()) {
        expected.push_back(value.key);
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> keys = storage->keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, expected);

    EXPECT_EQ(SettingsWrapper<int>(storage, "view/zoom").get(), 125);
    EXPECT_EQ(SettingsWrapper<QString>(storage, "user/name").get(), QStringLiteral("Grüße"));
    EXPECT_EQ(SettingsWrapper<QByteArray>(storage, "window/state").get(),
              QByteArray("\x01\xd9\xd0\xcb", 4));
    EXPECT_EQ(SettingsWrapper<QStringList>(storage, "files/recent").get(),
              (QStringList{QStringLiteral("a b.txt"), QStringLiteral("c.txt")}));
}

// The watcher reads every key's value when it starts and when the file changes; only the key
// that changed is reported, and the storage reads its new value.
TEST_F(HostileFileTest, TheWatcherReportsOnlyTheOrdinaryKeyThatChanged)
{
    SettingsWatcher watcher(storage);
    watcher.setDelay(20);
    EXPECT_EQ(watcher.problem(), QString());
    std::vector<QStringList> changed;
    QObject::connect(
        &watcher, &SettingsWatcher::settingsChanged,
        [&](const QStringList& added, const QStringList& changes, const QStringList& removed) {
            EXPECT_EQ(added, QStringList());
            EXPECT_EQ(removed, QStringList());
            changed.push_back(changes);
        });

    QByteArray edited = *text;
    edited.replace("zoom=125", "zoom=150");
    replaceFile(edited);
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake;  // so that waiting for events never outlasts the deadline
    wake.start(20);
    while (changed.empty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    ASSERT_EQ(changed.size(), 1U);
    EXPECT_EQ(changed.front(), QStringList{QStringLiteral("view/zoom")});
    EXPECT_EQ(watcher.problem(), QString());
    EXPECT_EQ(SettingsWrapper<int>(storage, "view/zoom").get(), 150);
}

#if defined(SETTINGSWRAPPER_SETTINGSCTL)
TEST_F(HostileFileTest, SettingsctlDumpsEveryKeyAndGetsTheOrdinaryOnes)
{
    const Result dump = settingsctl({QStringLiteral("dump"), QStringLiteral("--file"), path});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(dump.err, "");
    for (const HostileValue& value : hostileValues()) {
        EXPECT_TRUE(contains(dump.out, value.key + "\t(neither text nor bytes)\n")) << dump.out;
    }
    EXPECT_TRUE(contains(dump.out, "view/zoom\t125\n")) << dump.out;

    const Result zoom = settingsctl({QStringLiteral("get"), QStringLiteral("--file"), path,
                                     QStringLiteral("view/zoom"), QStringLiteral("--type"),
                                     QStringLiteral("int")});
    EXPECT_EQ(zoom.exitCode, 0) << zoom.err;
    EXPECT_EQ(zoom.out, "125\n");
}
#endif

class HostileValueTest : public HostileFileTest,
                         public ::testing::WithParamInterface<HostileValue> {
protected:
    // A refusal names the key and the value's type, but not the value itself.
    static void expectRefused(const std::function<void()>& read, const char* what)
    {
        const HostileValue& value = GetParam();
        try {
            read();
            ADD_FAILURE() << what << " read the value";
        } catch (const std::invalid_argument& error) {
            const std::string message = error.what();
            EXPECT_TRUE(contains(message, "'" + value.key + "'")) << what << ": " << message;
            EXPECT_TRUE(contains(message, value.typeName)) << what << ": " << message;
            EXPECT_FALSE(contains(message, "@Variant")) << what << ": " << message;
            EXPECT_FALSE(contains(message, "\\0")) << what << ": " << message;
        }
    }
};

TEST_P(HostileValueTest, EveryTypedReadIsRefusedNamingTheKeyAndTheType)
{
    const std::string& key = GetParam().key;
    EXPECT_TRUE(storage->contains(key));
    expectRefused([&] { storage->getBool(key, false); }, "getBool");
    expectRefused([&] { storage->getInt(key, 0); }, "getInt");
    expectRefused([&] { storage->getUInt(key, 0); }, "getUInt");
    expectRefused([&] { storage->getDouble(key, 0); }, "getDouble");
    expectRefused([&] { storage->getString(key, {}); }, "getString");
    expectRefused([&] { storage->getBytes(key, {}); }, "getBytes");
    testing_support::forEachType(testing_support::SettingTypes{}, [&](auto tag) {
        using T = typename decltype(tag)::type;
        expectRefused([&] { SettingsWrapper<T>(storage, key).get(); }, typeid(T).name());
    });
    // Refused again: nothing of the value was cached as decoded, or decoded in part.
    expectRefused([&] { storage->getString(key, {}); }, "getString again");
}

#if defined(SETTINGSWRAPPER_SETTINGSCTL)
TEST_P(HostileValueTest, SettingsctlGetFailsNamingTheKeyAndTheType)
{
    for (const char* type : {"string", "strings", "bytes", "int"}) {
        const Result get = settingsctl({QStringLiteral("get"), QStringLiteral("--file"), path,
                                        QString::fromStdString(GetParam().key),
                                        QStringLiteral("--type"), QString::fromLatin1(type)});
        EXPECT_EQ(get.exitCode, 1) << type << ": " << get.err;
        EXPECT_EQ(get.out, "") << type;
        EXPECT_TRUE(contains(get.err, "'" + GetParam().key + "'")) << type << ": " << get.err;
        EXPECT_TRUE(contains(get.err, GetParam().typeName)) << type << ": " << get.err;
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Values, HostileValueTest, ::testing::ValuesIn(hostileValues()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The watcher runs in an event loop.
int main(int argc, char** argv)
{
    const QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
