// Settings that a program declared and described beside its file (SettingsGroup): `declared`
// shows them with what is stored, and `set` refuses what the program would refuse. The
// description is written by a real SettingsGroup, or by hand where it must be broken.

#include "support/test_enums.h"
#include "tool.h"

#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsGroup.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using tool::Arguments;
using tool::contains;
using tool::qt;
using tool::Result;
using tool::run;
using tool::ToolTest;
using Zelkar::App::QSettingsStorage;
using Zelkar::App::SettingConstraint;
using Zelkar::App::SettingsGroup;

class DeclaredTest : public ToolTest {
protected:
    void SetUp() override { program()->writeDescription(); }

    /// The program: its settings declared over file().
    std::unique_ptr<SettingsGroup> program() const
    {
        auto group
            = std::make_unique<SettingsGroup>(std::make_shared<QSettingsStorage>(qt(file())));
        group->add<int>("view/zoom", 100, QStringLiteral("Zoom in percent"),
                        SettingConstraint{10, 400, {}});
        group->add<test_enums::Theme>("view/theme", test_enums::Theme::Light,
                                      QStringLiteral("Colours"));
        group->add<unsigned>("audio/rate", 44100U, QString(),
                             SettingConstraint{{}, {}, {44100U, 48000U}});
        group->add<double>("audio/level", 0.5, QString(), SettingConstraint{0.0, 1.0, {}});
        group->add<QString>(
            "user/mode", QStringLiteral("basic"), QString(),
            SettingConstraint{{}, {}, {QStringLiteral("basic"), QStringLiteral("expert")}});
        group->add<QStringList>("files/recent", QStringList());
        group->add<QByteArray>("window/state", QByteArray());
        group->add<bool>("sync/enabled", true);
        return group;
    }

    std::string description() const { return file() + ".settings.json"; }

    Result declared(const Arguments& more = {}) const
    {
        Arguments arguments{"declared", "--file", file()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return run(arguments);
    }
};

struct Accepted {
    std::string name;
    std::string key;
    std::string type;
    Arguments values;
    QVariant read;  // what the program reads then
};

void PrintTo(const Accepted& row, std::ostream* os)
{
    *os << row.name;
}

class DeclaredAcceptedTest : public DeclaredTest, public ::testing::WithParamInterface<Accepted> {};

// Values at the ends of what the declaration takes, through each --type that fits; the program
// then reads each as its own (not its default).
TEST_P(DeclaredAcceptedTest, SetWritesWhatTheProgramReads)
{
    const Accepted& row = GetParam();
    ASSERT_EQ(set(row.key, row.type, row.values), (Result{0, "", ""}));
    const auto read = program()->setting(qt(row.key))->tryGet();
    EXPECT_FALSE(read.error) << *read.error;
    EXPECT_EQ(read.value, row.read);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DeclaredAcceptedTest,
    ::testing::Values(
        Accepted{"TheMinimum", "view/zoom", "int", {"10"}, QVariant(qlonglong{10})},
        Accepted{"TheMaximumAsShort", "view/zoom", "short", {"400"}, QVariant(qlonglong{400})},
        Accepted{
            "AnAllowedValue", "audio/rate", "ulonglong", {"48000"}, QVariant(qulonglong{48000})},
        Accepted{"AName",
                 "view/theme",
                 "string",
                 {"HighContrast"},
                 QVariant(QStringLiteral("HighContrast"))},
        Accepted{"ADoubleAtItsMaximumAsFloat", "audio/level", "float", {"1"}, QVariant(1.0)},
        Accepted{
            "AnAllowedText", "user/mode", "string", {"expert"}, QVariant(QStringLiteral("expert"))},
        Accepted{"Strings",
                 "files/recent",
                 "strings",
                 {"a", "b"},
                 QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})},
        Accepted{"Bytes", "window/state", "bytes", {"00FF"}, QVariant(QByteArray("\0\xff", 2))},
        Accepted{"Bool", "sync/enabled", "bool", {"false"}, QVariant(false)}),
    [](const auto& info) { return info.param.name; });

struct Refused {
    std::string name;
    std::string key;
    std::string type;
    std::string value;
    std::string message;  // after "settingsctl: "
    bool programRefuses;  // the program's Setting refuses the same value (not only its type)
};

void PrintTo(const Refused& row, std::ostream* os)
{
    *os << row.name;
}

class DeclaredRefusedTest : public DeclaredTest, public ::testing::WithParamInterface<Refused> {};

// Exit status 2, a message naming the key, the declared type and the reason but never the
// value, and the file as it was.
TEST_P(DeclaredRefusedTest, SetRefusesWhatTheDeclarationRefuses)
{
    const Refused& row = GetParam();
    ASSERT_EQ(set("other/key", "int", {"1"}).exitCode, 0);
    const QByteArray before = contents(file());

    const Result result = set(row.key, row.type, {row.value});
    EXPECT_EQ(result,
              (Result{2, "", "settingsctl: " + row.message + "\nTry 'settingsctl --help'.\n"}));
    EXPECT_FALSE(contains(result.err, row.value));
    EXPECT_EQ(contents(file()), before);
    if (row.programRefuses) {
        EXPECT_TRUE(program()->setting(qt(row.key))->whyRefused(qt(row.value)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DeclaredRefusedTest,
    ::testing::Values(
        Refused{"BelowTheMinimum", "view/zoom", "int", "-123",
                "the value for 'view/zoom' (declared int): below the minimum (10)", true},
        Refused{"AboveTheMaximum", "view/zoom", "longlong", "4001",
                "the value for 'view/zoom' (declared int): above the maximum (400)", true},
        Refused{"NotAllowed", "audio/rate", "uint", "22050",
                "the value for 'audio/rate' (declared uint): not one of the allowed values", true},
        Refused{"NotAName", "view/theme", "string", "Blue",
                "the value for 'view/theme' (declared Theme): not one of the names of Theme", true},
        Refused{"ADoubleAboveTheMaximum", "audio/level", "double", "1.0625",
                "the value for 'audio/level' (declared double): above the maximum (1)", true},
        Refused{"TextNotAllowed", "user/mode", "string", "guru",
                "the value for 'user/mode' (declared string): not one of the allowed values", true},
        Refused{"TextForAnInt", "view/zoom", "string", "150",
                "the value for 'view/zoom' (string): the key is declared int (--type "
                    + std::string(std::is_signed_v<char> ? "char, " : "")
                    + "schar, short, int, long, longlong)",
                false},
        Refused{"SignedForAnUnsigned", "audio/rate", "int", "48000",
                "the value for 'audio/rate' (int): the key is declared uint (--type "
                    + std::string(std::is_signed_v<char> ? "" : "char, ")
                    + "uchar, ushort, uint, ulong, ulonglong)",
                false},
        Refused{"NumberForAnEnumeration", "view/theme", "int", "1",
                "the value for 'view/theme' (int): the key is declared Theme (--type string)",
                false},
        Refused{"IntForADouble", "audio/level", "int", "0",
                "the value for 'audio/level' (int): the key is declared double (--type float, "
                "double)",
                false},
        Refused{"TextForBytes", "window/state", "string", "00ff",
                "the value for 'window/state' (string): the key is declared bytes (--type bytes)",
                false}),
    [](const auto& info) { return info.param.name; });

TEST_F(DeclaredTest, UndeclaredKeysAreSetAsBefore)
{
    ASSERT_EQ(set("view/other", "string", {"anything"}), (Result{0, "", ""}));
    EXPECT_EQ(get("view/other", "string"), (Result{0, "anything\n", ""}));
}

// Each setting with the value stored now: one in range, one above it, one of another type,
// and nothing (the rest).
TEST_F(DeclaredTest, ShowsEachSettingWithWhatIsStored)
{
    write(file(), "[view]\nzoom=999\ntheme=Dark\n[audio]\nrate=fast\n[user]\nmode=expert\n");
    EXPECT_EQ(declared(),
              (Result{0,
                      "view/zoom\n"
                      "  type:        int\n"
                      "  default:     100\n"
                      "  range:       10 to 400\n"
                      "  description: Zoom in percent\n"
                      "  stored:      999 (above the maximum (400): the default "
                      "applies)\n"
                      "\n"
                      "view/theme\n"
                      "  type:        Theme\n"
                      "  default:     Light\n"
                      "  names:       Light, Dark, HighContrast\n"
                      "  description: Colours\n"
                      "  stored:      Dark\n"
                      "\n"
                      "audio/rate\n"
                      "  type:        uint\n"
                      "  default:     44100\n"
                      "  allowed:     [44100,48000]\n"
                      "  stored:      a value that does not read as uint (the "
                      "default applies)\n"
                      "\n"
                      "audio/level\n"
                      "  type:        double\n"
                      "  default:     0.5\n"
                      "  range:       0 to 1\n"
                      "  stored:      nothing (the default applies)\n"
                      "\n"
                      "user/mode\n"
                      "  type:        string\n"
                      "  default:     basic\n"
                      "  allowed:     [\"basic\",\"expert\"]\n"
                      "  stored:      expert\n"
                      "\n"
                      "files/recent\n"
                      "  type:        strings\n"
                      "  default:     []\n"
                      "  stored:      nothing (the default applies)\n"
                      "\n"
                      "window/state\n"
                      "  type:        bytes\n"
                      "  default:     (empty)\n"
                      "  stored:      nothing (the default applies)\n"
                      "\n"
                      "sync/enabled\n"
                      "  type:        bool\n"
                      "  default:     true\n"
                      "  stored:      nothing (the default applies)\n",
                      ""}));
}

// For programs: the description's own entries, plus what is stored and, where the program
// reads its default instead, why (exactly where the program's own read says so).
TEST_F(DeclaredTest, JsonHoldsTheDescriptionAndWhatIsStored)
{
    write(file(), "[view]\nzoom=999\ntheme=Dark\n[audio]\nrate=fast\n");
    const Result result = declared({"--json"});
    ASSERT_EQ(result.exitCode, 0) << result;
    const QJsonArray shown = QJsonDocument::fromJson(QByteArray::fromStdString(result.out))
                                 .object()
                                 .value(QStringLiteral("settings"))
                                 .toArray();
    const auto group = program();
    const QJsonArray described = group->describe().value(QStringLiteral("settings")).toArray();
    ASSERT_EQ(shown.size(), described.size());
    for (int i = 0; i < shown.size(); ++i) {
        QJsonObject entry = shown.at(i).toObject();
        const QString key = entry.value(QStringLiteral("key")).toString();
        const bool readsDefault = group->setting(key)->tryGet().error.has_value();
        EXPECT_EQ(entry.contains(QStringLiteral("problem")), readsDefault) << tool::utf8(key);
        entry.remove(QStringLiteral("problem"));
        entry.remove(QStringLiteral("stored"));
        EXPECT_EQ(entry, described.at(i).toObject()) << tool::utf8(key);
    }
    const auto stored
        = [&shown](int i) { return shown.at(i).toObject().value(QStringLiteral("stored")); };
    EXPECT_EQ(stored(0), QJsonValue(999));
    EXPECT_EQ(stored(1), QJsonValue(QStringLiteral("Dark")));
    EXPECT_TRUE(stored(2).isUndefined());  // it does not read as the type
    EXPECT_TRUE(stored(3).isNull());       // nothing stored
}

TEST_F(DeclaredTest, WithoutADescriptionSaysSoWithStatusThree)
{
    ASSERT_TRUE(QFile::remove(qt(description())));
    EXPECT_EQ(declared(),
              (Result{3, "",
                      "settingsctl: no declared settings: '" + description()
                          + "' does not exist (a program that declares its settings "
                            "writes it with SettingsGroup::writeDescription())\n"}));
}

struct Malformed {
    std::string name;
    QByteArray json;  // empty: made by `make` instead
    std::string problem;
};

void PrintTo(const Malformed& row, std::ostream* os)
{
    *os << row.name;
}

QByteArray tooLarge()
{
    return R"({"settings": [{"key": "view/zoom", "type": "string"}], "padding": ")"
        + QByteArray(4 * 1024 * 1024, 'x') + "\"}";
}

class MalformedTest : public DeclaredTest, public ::testing::WithParamInterface<Malformed> {};

// A broken description counts as none: set writes (with a warning naming the file and the
// reason), and declared fails with status 1.
TEST_P(MalformedTest, IsIgnoredWithAWarning)
{
    const Malformed& row = GetParam();
    ASSERT_TRUE(QFile::remove(qt(description())));
    write(description(), row.json);

    EXPECT_EQ(set("view/zoom", "int", {"5000"}),
              (Result{0, "",
                      "settingsctl: warning: the description '" + description()
                          + "' is ignored: " + row.problem + "\n"}));
    EXPECT_EQ(get("view/zoom", "int"), (Result{0, "5000\n", ""}));
    EXPECT_EQ(declared(),
              (Result{1, "",
                      "settingsctl: the description '" + description()
                          + "' cannot be used: " + row.problem + "\n"}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MalformedTest,
    ::testing::Values(
        Malformed{"NotJson", R"({"settings": [)", "it is not JSON (unterminated array at byte 14)"},
        Malformed{"NoSettingsList", R"({"keys": []})", "it has no \"settings\" list"},
        Malformed{"AListAlone", R"([{"key": "view/zoom", "type": "int"}])",
                  "it has no \"settings\" list"},
        Malformed{"AnEntryWithoutKey", R"({"settings": [{"type": "int"}]})",
                  "setting 1 has no key"},
        Malformed{"ARepeatedKey",
                  R"({"settings": [{"key": "a", "type": "int"}, {"key": "a", "type": "int"}]})",
                  "setting 2 repeats a key declared before it"},
        Malformed{"AnUnknownType", R"({"settings": [{"key": "view/zoom", "type": "colour"}]})",
                  "setting 1 has a type that is neither known nor an enumeration with names"},
        Malformed{"NamesOfAnInt",
                  R"({"settings": [{"key": "view/zoom", "type": "int", "names": ["a"]}]})",
                  "setting 1 has names, which only an enumeration has"},
        Malformed{"ALimitAsText",
                  R"({"settings": [{"key": "view/zoom", "type": "int", "maximum": "400"}]})",
                  "setting 1 has a maximum that is not a number"},
        Malformed{"TooLarge", tooLarge(), "it is larger than 4194304 bytes"}),
    [](const auto& info) { return info.param.name; });

TEST_F(DeclaredTest, AFolderInPlaceOfTheDescriptionIsIgnored)
{
    ASSERT_TRUE(QFile::remove(qt(description())));
    ASSERT_TRUE(QDir().mkdir(qt(description())));
    EXPECT_EQ(set("view/zoom", "string", {"x"}).exitCode, 0);
    EXPECT_EQ(declared(),
              (Result{1, "",
                      "settingsctl: the description '" + description()
                          + "' cannot be used: it is not a regular file\n"}));
}

#ifndef _WIN32
// A FIFO would block a plain open until some writer came, and then feed the tool without end.
TEST_F(DeclaredTest, AFifoInPlaceOfTheDescriptionNeitherBlocksNorIsRead)
{
    ASSERT_TRUE(QFile::remove(qt(description())));
    ASSERT_EQ(::mkfifo(description().c_str(), 0600), 0);
    EXPECT_EQ(set("view/zoom", "string", {"x"}),
              (Result{0, "",
                      "settingsctl: warning: the description '" + description()
                          + "' is ignored: it is not a regular file\n"}));
}
#endif

}  // namespace
