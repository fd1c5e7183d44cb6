#include "bench_case.h"

#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/Setting.h>
#include <SettingsWrapper/SettingsGroup.h>
#include <SettingsWrapper/SettingsWatcher.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <array>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

// Declared settings (SettingsGroup, Setting) against the typed wrappers beneath them: a read
// through the QVariant property against SettingsWrapper<T>::get() on the same QSettingsStorage,
// and the path of another program's change of one key to the one setting that holds it, with
// 1,000 settings declared against 10.

namespace bench {

namespace {

using Zelkar::App::QSettingsStorage;
using Zelkar::App::Setting;
using Zelkar::App::SettingsGroup;
using Zelkar::App::SettingsWatcher;
using Zelkar::App::SettingsWrapper;

QString temporaryFile(const QTemporaryDir& directory)
{
    if (!directory.isValid()) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    return directory.filePath(QStringLiteral("declared.ini"));
}

template <typename T>
void addReadCase(std::vector<Case>& cases, const std::string& type, const std::string& variant,
                 T stored, T defaultValue, Zelkar::App::SettingConstraint constraint)
{
    struct Fixture {
        QTemporaryDir directory;
        std::shared_ptr<QSettingsStorage> storage
            = std::make_shared<QSettingsStorage>(temporaryFile(directory));
        // No application object yet, so the group watches nothing: only the read is measured.
        SettingsGroup group{storage};
        Setting* setting = nullptr;
        std::unique_ptr<SettingsWrapper<T>> wrapper;
        QVariant expected;
    };
    const auto fixture = std::make_shared<Fixture>();
    fixture->setting
        = fixture->group.template add<T>("view/value", defaultValue, QString(), constraint);
    fixture->wrapper
        = std::make_unique<SettingsWrapper<T>>(fixture->storage, "view/value", defaultValue);
    fixture->setting->set(QVariant::fromValue(stored));
    fixture->storage->sync();
    fixture->expected = fixture->setting->value();

    Case read = makeCase(
        {"objects/Setting/value/" + type + "/" + variant,
         "Setting::value() " + type + ", " + variant + " (QVariant)",
         "SettingsWrapper<" + type + ">::get, same QSettingsStorage"},
        fixture,
        [](Fixture& f) {
            const QVariant value = f.setting->value();
            benchmark::DoNotOptimize(value.constData());
        },
        [](Fixture& f) {
            const T value = f.wrapper->get();
            benchmark::DoNotOptimize(value);
        },
        [stored](Fixture& f) {
            return f.wrapper->get() == stored && f.setting->value() == f.expected
                && !f.setting->tryGet().error;
        });
    read.instructionGoal = 1.1;
    read.allocationRule = Case::AllocationRule::SameAsReference;
    cases.push_back(std::move(read));
}

// The group reacts to its watcher only in an event loop, so these cases make the application
// object, on their first call: made earlier, it would make every QSettingsStorage of the other
// cases post its deferred writes, which would change what they measure.
void ensureApplication()
{
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    static int argc = 1;
    static std::array<char, 32> name{"settingswrapper_bench"};
    static std::array<char*, 2> argv{name.data(), nullptr};
    static const QCoreApplication application(argc, argv.data());
}

constexpr int fileKeys = 1000;
constexpr int changedKey = 500;

std::string keyName(int i)
{
    std::string digits = std::to_string(i);
    return "group/key" + std::string(4 - digits.size(), '0') + digits;
}

// A file of 1,000 keys that another program rewrites, changing one key's value each time, and
// something that listens to its watcher: a SettingsGroup that declares `declared` of its keys
// (the changed one among them), or the watcher alone (`declared` 0).
class ExternalChange {
public:
    explicit ExternalChange(int declared) : m_declared(declared)
    {
        for (int turn = 0; turn < 2; ++turn) {
            for (int i = 0; i < fileKeys; ++i) {
                const int value = i == changedKey ? turn + 1 : i;
                m_contents.at(turn) += QByteArray::fromStdString(keyName(i).substr(6)) + '='
                    + QByteArray::number(value) + '\n';
            }
            m_contents.at(turn).prepend("[group]\n");
        }
    }

    // One change of the file, and the event loop until it has reached its listener; throws
    // unless exactly the one setting reports it (or, alone, the watcher does).
    void changeOnce()
    {
        start();
        m_turn = 1 - m_turn;
        write(m_contents.at(m_turn));
        m_reports = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_reports == 0 && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        if (m_reports != 1) {
            throw std::runtime_error("a change of one key reached " + std::to_string(m_reports)
                                     + " listeners instead of one");
        }
    }

private:
    void write(const QByteArray& contents) const
    {
        QSaveFile file(m_fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()
            || !file.commit()) {
            throw std::runtime_error("cannot write " + m_fileName.toStdString());
        }
    }

    void start()
    {
        if (m_storage) {
            return;
        }
        ensureApplication();
        write(m_contents.at(m_turn));
        m_storage = std::make_shared<QSettingsStorage>(m_fileName);
        if (m_declared == 0) {
            m_watcher = std::make_unique<SettingsWatcher>(m_storage);
            QObject::connect(m_watcher.get(), &SettingsWatcher::settingsChanged,
                             [this] { ++m_reports; });
            return;
        }
        m_group = std::make_unique<SettingsGroup>(m_storage);
        const int first = changedKey - m_declared / 2;
        for (int i = first; i < first + m_declared; ++i) {
            Setting* const setting = m_group->add<int>(keyName(i), 0);
            QObject::connect(setting, &Setting::changed, [this] { ++m_reports; });
        }
    }

    int m_declared;
    QTemporaryDir m_directory;
    QString m_fileName = temporaryFile(m_directory);
    std::array<QByteArray, 2> m_contents;
    int m_turn = 0;
    int m_reports = 0;
    std::shared_ptr<QSettingsStorage> m_storage;
    std::unique_ptr<SettingsWatcher> m_watcher;
    std::unique_ptr<SettingsGroup> m_group;
};

void addDispatchCase(std::vector<Case>& cases, int baselineDeclared, const std::string& reference,
                     std::optional<double> goal)
{
    auto ours = std::make_shared<ExternalChange>(1000);
    auto baseline = std::make_shared<ExternalChange>(baselineDeclared);
    Case dispatch;
    dispatch.id = "objects/SettingsGroup/external-change/1-of-1000-keys/1000-declared-vs-"
        + std::to_string(baselineDeclared);
    dispatch.operation = "another program changes 1 of 1000 keys: watcher, group, 1 setting "
                         "(1000 declared)";
    dispatch.reference = reference;
    dispatch.ours = [ours] { ours->changeOnce(); };
    dispatch.baseline = [baseline] { baseline->changeOnce(); };
    // Checked in every call instead (changeOnce throws), as a check here would make the
    // application object before the other cases run.
    dispatch.verify = [] { return true; };
    dispatch.instructionGoal = goal;
    // Each call waits for the watcher's rest (200 ms) after the change.
    dispatch.instructionCalls = 5;
    cases.push_back(std::move(dispatch));
}

}  // namespace

void addDeclaredSettingCases(std::vector<Case>& cases)
{
    addReadCase<int>(cases, "int", "range 10 to 400", 150, 100, {10, 400, {}});
    addReadCase<int>(cases, "int", "no constraint", 150, 100, {});
    addReadCase<QString>(cases, "QString", "no constraint",
                         QString::fromUtf8("J\xc3\xbcrgen M\xc3\xbcller-L\xc3\xbc"
                                           "denscheid"),
                         QStringLiteral("guest"), {});
    addDispatchCase(cases, 10, "the same with 10 declared", 1.1);
    addDispatchCase(cases, 0, "the same with the watcher alone (no group)", std::nullopt);
}

}  // namespace bench
