// Plain QSettings, without this library, on the files that the storage tests pass between
// processes and builds: what another Qt program of this build's Qt version reads in the files
// QSettingsStorage writes, and what it writes for QSettingsStorage to read. The Qt 5 build
// reads with the UTF-8 INI codec, as a Qt 5 program must to read raw UTF-8.
//
// Usage: plain_qsettings <command> <file> [arguments]
//   check              reads the table of exact values (StoredValues.h) and prints each value
//                      that does not read as QSettingsStorage wrote it; exits 1 if any
//   write              writes the text and byte values of the table as QString and QByteArray
//                      (Qt 5: with the UTF-8 INI codec)
//   write-without-codec  Qt 5 only: the same, without an INI codec (\x escapes)
//   write-keys prefix count
//                      a long-lived writer beside others: sets prefix/0 ... prefix/count-1 to
//                      their numbers one after another, with a sync after each (Qt 5: with
//                      the UTF-8 INI codec); exits 3 when a sync fails

#include "stored_values.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <cstdio>
#include <exception>
#include <string>
#include <variant>

namespace {

using testing_support::KeyedValue;
using testing_support::StoredValue;
using Zelkar::App::ByteVector;

constexpr int mismatchFound = 1;
constexpr int writeFailed = 3;
constexpr int usageError = 64;
constexpr bool qt5 = QT_VERSION_MAJOR == 5;

void useUtf8Codec([[maybe_unused]] QSettings& settings)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    settings.setIniCodec("UTF-8");
#endif
}

QString textOf(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
}

std::string utf8Of(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Whether `text`, as another Qt program reads it, is `value`: Qt's own text for bools and
// integers; for a double, text that reads as the same bits, in the form `nan(0x…)` with its
// bits for a NaN other than Qt's (docs/ini-files.md).
bool readsAs(const QString& text, const StoredValue& value)
{
    struct Reads {
        const QString& text;
        bool operator()(bool held) const { return text == QLatin1String(held ? "true" : "false"); }
        bool operator()(std::int64_t held) const { return utf8Of(text) == std::to_string(held); }
        bool operator()(std::uint64_t held) const { return utf8Of(text) == std::to_string(held); }
        bool operator()(double held) const
        {
            const QLatin1String nanPrefix("nan(0x");
            if (text.startsWith(nanPrefix) && text.endsWith(QLatin1Char(')'))) {
                bool ok = false;
                const qulonglong bits
                    = text.mid(nanPrefix.size(), text.size() - nanPrefix.size() - 1)
                          .toULongLong(&ok, 16);
                return ok && bits == testing_support::bitsOf(held);
            }
            bool ok = false;
            const double read = text.toDouble(&ok);
            return ok && testing_support::bitsOf(read) == testing_support::bitsOf(held);
        }
        bool operator()(const std::string& held) const { return utf8Of(text) == held; }
        bool operator()(const ByteVector& /*held*/) const { return false; }
    };
    return std::visit(Reads{text}, value);
}

int check(const QString& file)
{
    QSettings settings(file, QSettings::IniFormat);
    useUtf8Codec(settings);
    int mismatches = 0;
    for (const KeyedValue& entry : testing_support::exactValues()) {
        const QVariant read = settings.value(textOf(entry.key));
        if (const auto* bytes = std::get_if<ByteVector>(&entry.value)) {
            const QByteArray expected(reinterpret_cast<const char*>(bytes->data()),
                                      static_cast<int>(bytes->size()));
            if (read.userType() != QMetaType::QByteArray || read.toByteArray() != expected) {
                std::printf("%s: not the bytes written\n", entry.key.c_str());
                ++mismatches;
            }
            continue;
        }
        if (read.userType() != QMetaType::QString || !readsAs(read.toString(), entry.value)) {
            std::printf("%s: read %s, wrote %s\n", entry.key.c_str(),
                        testing_support::describeStoredValue(utf8Of(read.toString())).c_str(),
                        testing_support::describeStoredValue(entry.value).c_str());
            ++mismatches;
        }
    }
    return mismatches == 0 ? 0 : mismatchFound;
}

int write(const QString& file, bool withCodec)
{
    QSettings settings(file, QSettings::IniFormat);
    if (withCodec) {
        useUtf8Codec(settings);
    }
    for (const KeyedValue& entry : testing_support::exactValues()) {
        if (const auto* text = std::get_if<std::string>(&entry.value)) {
            settings.setValue(textOf(entry.key), textOf(*text));
        } else if (const auto* bytes = std::get_if<ByteVector>(&entry.value)) {
            settings.setValue(textOf(entry.key),
                              QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                         static_cast<int>(bytes->size())));
        }
    }
    settings.sync();
    return settings.status() == QSettings::NoError ? 0 : writeFailed;
}

int writeKeys(const QString& file, const QString& prefix, int count)
{
    QSettings settings(file, QSettings::IniFormat);
    useUtf8Codec(settings);
    for (int i = 0; i < count; ++i) {
        settings.setValue(prefix + QLatin1Char('/') + QString::number(i), i);
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            std::printf("sync of %s/%d failed with status %d\n", prefix.toUtf8().constData(), i,
                        static_cast<int>(settings.status()));
            return writeFailed;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc != (command == "write-keys" ? 5 : 3)) {
        std::printf("usage: plain_qsettings check|write|write-without-codec <file>\n"
                    "       plain_qsettings write-keys <file> <prefix> <count>\n");
        return usageError;
    }
    const QString file = QString::fromLocal8Bit(argv[2]);
    try {
        if (command == "write-keys") {
            return writeKeys(file, QString::fromLocal8Bit(argv[3]), std::stoi(argv[4]));
        }
        if (command == "check") {
            return check(file);
        }
        if (command == "write") {
            return write(file, true);
        }
        if (command == "write-without-codec" && qt5) {
            return write(file, false);
        }
    } catch (const std::exception& error) {
        std::printf("unexpected exception: %s\n", error.what());
        return usageError;
    }
    std::printf("unknown command '%s'\n", command.c_str());
    return usageError;
}
