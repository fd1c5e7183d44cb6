// Every typed read of every key of an arbitrary INI file, such as another local user may leave
// for a program to read: the input is the file. A QSettingsStorage either opens it or refuses
// it with std::runtime_error; a SettingsWatcher on the opened file reads it with no problem;
// each get of the storage and each SettingsWrapper<T>::get on each key returns or refuses
// with std::invalid_argument or std::out_of_range naming the key. Nothing crashes, and under
// AddressSanitizer no single allocation is larger than the input's size justifies: a value
// that declares a size (a count of items, an image's pixels) is never trusted.

#include "fuzz_check.h"

#include "support/test_enums.h"
#include "support/type_lists.h"

#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWatcher.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

// The allocator's hooks, where the compiler has the sanitizer's header for them (Clang's).
#if defined(__has_feature) && defined(__has_include)
#if __has_feature(address_sanitizer) && __has_include(<sanitizer/allocator_interface.h>)
#define SETTINGSWRAPPER_FUZZ_ALLOCATION_HOOKS 1
#endif
#endif
#if defined(SETTINGSWRAPPER_FUZZ_ALLOCATION_HOOKS)
#include <sanitizer/allocator_interface.h>
#endif

using fuzzing::require;
using Zelkar::App::QSettingsStorage;
using Zelkar::App::SettingsWatcher;
using Zelkar::App::SettingsWrapper;

namespace {

// The largest single allocation since the last reset, as the sanitizer's allocator reports it.
std::atomic<std::size_t> largestAllocation{0};

#if defined(SETTINGSWRAPPER_FUZZ_ALLOCATION_HOOKS)
void noteAllocation(const volatile void* /*pointer*/, std::size_t size)
{
    std::size_t largest = largestAllocation.load(std::memory_order_relaxed);
    while (size > largest
           && !largestAllocation.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
    }
}

void noteRelease(const volatile void* /*pointer*/) {}

const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteRelease);
#endif

// What the input's size justifies: each byte may become a few UTF-16 units or one item of a
// list (a QVariant or QString and its slot, some dozens of bytes in Qt 6, in a list grown by
// doubling), on top of what opening and reading any file costs.
std::size_t allocationBound(std::size_t inputSize)
{
    constexpr std::size_t perByte = 64;
    constexpr std::size_t fixed = std::size_t{1} << 20U;
    return perByte * inputSize + fixed;
}

// Whether an exception's message names the key. what() is a C string: a key holding a zero
// byte (typed into the file) shows up to that byte.
bool namesKey(const std::exception& error, const std::string& key)
{
    return std::string(error.what()).find(key.substr(0, key.find('\0'))) != std::string::npos;
}

// A refusal of the value's kind; any other exception escapes to the fuzzer. `keyNamed`: the
// message must name the key.
template <typename Read>
void readOrRefuse(const std::string& key, bool keyNamed, const Read& read)
{
    try {
        read();
    } catch (const std::invalid_argument& error) {
        require(!keyNamed || namesKey(error, key), "a refused value names its key");
    } catch (const std::out_of_range& error) {
        require(!keyNamed || namesKey(error, key), "a number out of range names its key");
    }
}

using testing_support::TypeList;
// Registered with Qt by name (stored as text) and not (stored as their integer).
using Enums = TypeList<test_enums::Theme, test_enums::Panels, test_enums::Styles,
                       test_enums::Prefs::Layout, test_enums::Level, test_enums::Mask>;

// A key read from the file with an empty group in it (`a\\b` is `a//b`), which every read
// takes for the key without it, as in QSettings.
bool holdsAnEmptyGroup(const std::string& key)
{
    return key.empty() || key.front() == '/' || key.back() == '/'
        || key.find("//") != std::string::npos;
}

void readEveryWay(const std::shared_ptr<QSettingsStorage>& storage, const std::string& key)
{
    require(holdsAnEmptyGroup(key) || storage->contains(key), "a listed key is there");
    readOrRefuse(key, true, [&] { storage->getBool(key, false); });
    readOrRefuse(key, true, [&] { storage->getInt(key, 0); });
    readOrRefuse(key, true, [&] { storage->getUInt(key, 0); });
    readOrRefuse(key, true, [&] { storage->getDouble(key, 0); });
    readOrRefuse(key, true, [&] { storage->getString(key, std::string()); });
    readOrRefuse(key, true, [&] { storage->getBytes(key, {}); });
    testing_support::forEachType(testing_support::SettingTypes{}, [&](auto tag) {
        using T = typename decltype(tag)::type;
        readOrRefuse(key, true, [&] { SettingsWrapper<T>(storage, key).get(); });
    });
    // The refusal of a name that is no enumerator quotes the stored text before the key, and
    // a text holding U+0000 cuts what() short there: only the kind of the refusal is checked.
    testing_support::forEachType(Enums{}, [&](auto tag) {
        using T = typename decltype(tag)::type;
        readOrRefuse(key, false, [&] { SettingsWrapper<T>(storage, key).get(); });
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The watcher watches the file through the event dispatcher of the application's thread.
    static int argc = 1;
    static char name[] = "typed_reads_fuzzer";
    static char* argv[] = {name, nullptr};
    static const QCoreApplication application(argc, argv);
    static QTemporaryDir directory;
    require(directory.isValid(), "a scratch folder");
    // One name for every input: no storage outlives its input, so none keeps a file's state.
    const QString file = directory.filePath(QStringLiteral("input.ini"));
    {
        QFile out(file);
        require(out.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    && out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size))
                        == static_cast<qint64>(size),
                "the input is written");
    }

#if defined(SETTINGSWRAPPER_FUZZ_ALLOCATION_HOOKS)
    require(hooksInstalled, "the allocations are watched");
#endif
    largestAllocation.store(0);
    std::shared_ptr<QSettingsStorage> storage;
    try {
        storage = std::make_shared<QSettingsStorage>(file);
    } catch (const std::runtime_error&) {
        // Refused as a whole, with the clear error.
    }
    if (storage) {
        {
            const SettingsWatcher watcher(storage);
            require(watcher.problem().isEmpty(), "the watcher reads what the storage opened");
        }
        for (const std::string& key : storage->keys()) {
            readEveryWay(storage, key);
        }
        storage.reset();
    }
    require(largestAllocation.load() <= allocationBound(size),
            "no allocation is larger than the input justifies");
    return 0;
}
