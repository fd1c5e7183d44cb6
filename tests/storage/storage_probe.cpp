// A second process for the QSettingsStorage tests. QSettings caches what it has read of a file
// within one process, so a value read back by the process that wrote it proves nothing about
// the file; the permission tests need a process that runs as another user; and the probes of a
// Qt 5 and a Qt 6 build read each other's files (across_builds_test.cmake).
//
// Usage: storage_probe <command> [file] [change...]
//   noop          exits 0 (shows that the probe can run at all, for instance as another user)
//   write-values  writes the table of exact values; the destructor writes the file
//   check-values  reads the table back, prints each mismatch, exits 1 if there is any
//   check-texts   the same for the text and byte values only, as plain QSettings writes them
//                 (plain_qsettings.cpp)
//   check-texts-in-the-bmp  the same without the texts outside the BMP, which Qt 5's own
//                 UTF-8 codec drops when it writes
//   open          opens the file; prints the error and exits 2 when it is refused
//   set-and-sync  opens the file, sets one value and syncs; prints the error and exits 3 when
//                 sync throws
//   edit          opens the file, makes each change (KEY=NUMBER sets an integer, -KEY removes)
//                 and syncs once, so another process sees them all in one write

#include <SettingsWrapper/QSettingsStorage.h>

#include "stored_values.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

using testing_support::exactValues;
using testing_support::KeyedValue;
using Zelkar::App::QSettingsStorage;

constexpr int mismatchFound = 1;
constexpr int openRefused = 2;
constexpr int syncFailed = 3;
constexpr int unexpectedError = 70;
constexpr int usageError = 64;

enum class Checked { everything, texts, textsInTheBmp };

bool isChecked(const KeyedValue& entry, Checked checked)
{
    if (checked == Checked::everything) {
        return true;
    }
    if (std::holds_alternative<Zelkar::App::ByteVector>(entry.value)) {
        return true;
    }
    const auto* const text = std::get_if<std::string>(&entry.value);
    if (text == nullptr) {
        return false;
    }
    // A four-byte UTF-8 sequence starts with 0xF0 to 0xF4.
    return checked == Checked::texts || std::none_of(text->begin(), text->end(), [](char byte) {
               return static_cast<unsigned char>(byte) >= 0xF0;
           });
}

int checkValues(const QSettingsStorage& storage, Checked checked)
{
    int mismatches = 0;
    for (const KeyedValue& entry : exactValues()) {
        if (!isChecked(entry, checked)) {
            continue;
        }
        const testing_support::StoredValue read
            = testing_support::load(storage, entry.key, entry.value);
        if (!testing_support::sameStoredValue(read, entry.value)) {
            std::printf("%s: wrote %s, read %s\n", entry.key.c_str(),
                        testing_support::describeStoredValue(entry.value).c_str(),
                        testing_support::describeStoredValue(read).c_str());
            ++mismatches;
        }
    }
    return mismatches == 0 ? 0 : mismatchFound;
}

int edit(QSettingsStorage& storage, const std::vector<std::string>& changes)
{
    for (const std::string& change : changes) {
        if (!change.empty() && change.front() == '-') {
            storage.remove(change.substr(1));
            continue;
        }
        const std::size_t equals = change.find('=');
        if (equals == std::string::npos) {
            std::printf("not a change: '%s'\n", change.c_str());
            return usageError;
        }
        storage.setInt(change.substr(0, equals), std::stoll(change.substr(equals + 1)));
    }
    storage.sync();
    return 0;
}

int run(const std::string& command, const QString& file, const std::vector<std::string>& changes)
{
    if (command == "noop") {
        return 0;
    }
    std::unique_ptr<QSettingsStorage> storage;
    try {
        storage = std::make_unique<QSettingsStorage>(file);
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return openRefused;
    }
    if (command == "open") {
        return 0;
    }
    if (command == "write-values") {
        for (const KeyedValue& entry : exactValues()) {
            store(*storage, entry);
        }
        return 0;
    }
    if (command == "check-values") {
        return checkValues(*storage, Checked::everything);
    }
    if (command == "check-texts") {
        return checkValues(*storage, Checked::texts);
    }
    if (command == "check-texts-in-the-bmp") {
        return checkValues(*storage, Checked::textsInTheBmp);
    }
    if (command == "edit") {
        return edit(*storage, changes);
    }
    if (command == "set-and-sync") {
        storage->setInt("written by the probe", 1);
        try {
            storage->sync();
        } catch (const std::exception& error) {
            std::printf("%s\n", error.what());
            return syncFailed;
        }
        return 0;
    }
    std::printf("unknown command '%s'\n", command.c_str());
    return usageError;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: storage_probe <command> [file]\n");
        return usageError;
    }
    int status = usageError;
    try {
        const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
        const std::vector<std::string> changes(argc > 3 ? argv + 3 : argv + argc, argv + argc);
        status = run(argv[1], file, changes);
    } catch (const std::exception& error) {
        std::printf("unexpected exception: %s\n", error.what());
        status = unexpectedError;
    }
    std::fflush(stdout);
    return status;
}
