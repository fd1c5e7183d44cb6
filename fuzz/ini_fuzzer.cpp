// QSettingsStorage opening an arbitrary INI file. It never crashes: it either loads the file
// or refuses it with std::runtime_error (and goes on refusing it), and in both cases the file
// is left exactly as it was (nothing was written through the storage, so nothing may be
// rewritten).

#include "fuzz_check.h"

#include <SettingsWrapper/QSettingsStorage.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

using fuzzing::require;
using Zelkar::App::QSettingsStorage;

namespace {

QByteArray contentsOf(const QString& file)
{
    QFile in(file);
    require(in.open(QIODevice::ReadOnly), "the file can be read back");
    return in.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir directory;
    static int inputs = 0;
    require(directory.isValid(), "a scratch folder");

    // A new name for every input: Qt caches parsed files by name within a process.
    const QString file = directory.filePath(QStringLiteral("input-%1.ini").arg(++inputs));
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    {
        QFile out(file);
        require(out.open(QIODevice::WriteOnly) && out.write(input) == input.size(),
                "the input is written");
    }

    try {
        const QSettingsStorage storage(file);
        for (const std::string& key : storage.keys()) {
            try {
                storage.getString(key, std::string());
                storage.getBytes(key, {});
            } catch (const std::invalid_argument&) {
                // A value that is not text is refused by name, which is fine.
            }
        }
    } catch (const std::runtime_error&) {
        // Refused with the clear error, and refused again while the file is unchanged: Qt
        // keeps what it parsed of a file for the whole process.
        bool refusedAgain = false;
        try {
            const QSettingsStorage again(file);
        } catch (const std::runtime_error&) {
            refusedAgain = true;
        }
        require(refusedAgain, "a refused file stays refused");
    }
    require(contentsOf(file) == input, "the file is left untouched");
    QFile::remove(file);
    return 0;
}
