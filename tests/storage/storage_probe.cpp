// A second process for the QSettingsStorage tests. QSettings caches what it has read of a file
// within one process, so a value read back by the process that wrote it proves nothing about
// the file; the permission tests need a process that runs as another user; and the probes of a
// Qt 5 and a Qt 6 build read each other's files (across_builds_test.cmake).
//
// Usage: storage_probe <command> [file] [arguments]
// (SETTINGSWRAPPER_PROBE_LOCK_TIMEOUT_MS, when set, is the storage's lock timeout in ms.)
//   noop          exits 0 (shows that the probe can run at all, for instance as another user)
//   write-values  writes the table of exact values; the destructor writes the file
//   check-values  reads the table back, prints each mismatch, exits 1 if there is any
//   check-values-of-release-1.0  the same for the part of the table that the file of release
//                 1.0 holds (data/written_by_1.0.ini)
//   check-texts   the same for the text and byte values only, as plain QSettings writes them
//                 (plain_qsettings.cpp)
//   check-texts-in-the-bmp  the same without the texts outside the BMP, which Qt 5's own
//                 UTF-8 codec drops when it writes
//   open          opens the file; prints the error and exits 2 when it is refused
//   edit          opens the file, makes each change (KEY=NUMBER sets an integer, -KEY removes)
//                 and syncs once, so another process sees them all in one write
//   set-and-sync [key value]
//                 opens the file, sets one integer (by default "written by the probe" = 1) and
//                 syncs; prints the error and exits 3 when sync throws
//   write-keys prefix count
//                 a long-lived writer: sets prefix/0 ... prefix/count-1 one after another, with
//                 a sync after each; exits 3 when a sync throws
//   hold-qt-lock  takes Qt's lock file beside the file as QSettings does, prints "holding",
//                 and keeps it until its standard input ends
//   hold-empty-lock
//                 creates Qt's lock file beside the file empty and locks it, as QSettings does
//                 in the moment before it writes its process id; prints "holding" and keeps it
//                 until its standard input ends, then removes it (POSIX systems only)

#include <SettingsWrapper/QSettingsStorage.h>

#include "stored_values.h"

#include <QFile>
#include <QLockFile>
#include <QString>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

using testing_support::exactValues;
using testing_support::exactValuesOfRelease1_0;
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

int checkValues(const QSettingsStorage& storage, Checked checked,
                const std::vector<KeyedValue>& table = exactValues())
{
    int mismatches = 0;
    for (const KeyedValue& entry : table) {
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

void waitForEndOfInput()
{
    while (std::getchar() != EOF) {
    }
}

void announce(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

int holdQtLock(const QString& file)
{
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.lock()) {
        std::printf("cannot take the lock\n");
        return unexpectedError;
    }
    announce("holding");
    waitForEndOfInput();
    return 0;
}

int holdEmptyLock(const QString& file)
{
#ifdef _WIN32
    (void)file;
    std::printf("hold-empty-lock locks with flock, which Windows does not have\n");
    return unexpectedError;
#else
    const QByteArray name = QFile::encodeName(file + QStringLiteral(".lock"));
    const int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        std::printf("cannot create and lock the lock file\n");
        return unexpectedError;
    }
    announce("holding");
    waitForEndOfInput();
    ::unlink(name.constData());
    ::close(descriptor);
    return 0;
#endif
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

int syncOrReport(QSettingsStorage& storage)
{
    try {
        storage.sync();
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return syncFailed;
    }
    return 0;
}

int run(const std::string& command, const QString& file, const std::vector<std::string>& rest)
{
    if (command == "noop") {
        return 0;
    }
    if (command == "hold-qt-lock") {
        return holdQtLock(file);
    }
    if (command == "hold-empty-lock") {
        return holdEmptyLock(file);
    }
    std::unique_ptr<QSettingsStorage> storage;
    try {
        storage = std::make_unique<QSettingsStorage>(file);
        if (const QByteArray wait = qgetenv("SETTINGSWRAPPER_PROBE_LOCK_TIMEOUT_MS");
            !wait.isEmpty()) {
            storage->setLockTimeout(std::chrono::milliseconds(wait.toLongLong()));
        }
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
    if (command == "check-values-of-release-1.0") {
        return checkValues(*storage, Checked::everything, exactValuesOfRelease1_0());
    }
    if (command == "check-texts") {
        return checkValues(*storage, Checked::texts);
    }
    if (command == "check-texts-in-the-bmp") {
        return checkValues(*storage, Checked::textsInTheBmp);
    }
    if (command == "edit") {
        return edit(*storage, rest);
    }
    if (command == "set-and-sync") {
        if (rest.size() == 2) {
            storage->setInt(rest[0], std::stoll(rest[1]));
        } else {
            storage->setInt("written by the probe", 1);
        }
        return syncOrReport(*storage);
    }
    if (command == "write-keys" && rest.size() == 2) {
        const int count = std::stoi(rest[1]);
        for (int i = 0; i < count; ++i) {
            storage->setInt(rest[0] + "/" + std::to_string(i), i);
            if (const int status = syncOrReport(*storage); status != 0) {
                return status;
            }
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
        const std::vector<std::string> rest(argv + std::min(argc, 3), argv + argc);
        status = run(argv[1], file, rest);
    } catch (const std::exception& error) {
        std::printf("unexpected exception: %s\n", error.what());
        status = unexpectedError;
    }
    std::fflush(stdout);
    return status;
}
