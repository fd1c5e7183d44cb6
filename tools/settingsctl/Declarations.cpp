#include "Declarations_p.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <array>
#include <utility>

#ifdef _WIN32
#include <QFileInfo>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace settingsctl {

namespace {

constexpr std::array<const char*, 7> plainTypes{"bool",   "int",     "uint", "double",
                                                "string", "strings", "bytes"};

struct ReadBytes {
    bool exists = false;
    std::optional<QByteArray> bytes;  // nothing when it could not be read: `problem` says why
    std::string problem;
};

#ifndef _WIN32
// Opened without blocking and checked on the open descriptor, so that a FIFO or a device put
// in the file's place can neither stall the tool nor feed it without end.
ReadBytes readLimited(const QString& path)
{
    ReadBytes read;
    const QByteArray name = QFile::encodeName(path);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg, hicpp-vararg): POSIX open
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        read.exists = errno != ENOENT && errno != ENOTDIR;
        read.problem = "it cannot be opened";
        return read;
    }
    read.exists = true;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        read.problem = "it is not a regular file";
        return read;
    }
    if (status.st_size > maxDescriptionBytes) {
        ::close(fd);
        read.problem = "it is larger than " + std::to_string(maxDescriptionBytes) + " bytes";
        return read;
    }
    QByteArray bytes;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ::close(fd);
            read.problem = "it cannot be read";
            return read;
        }
        if (got == 0) {
            break;
        }
        // The file may grow after fstat.
        if (bytes.size() + got > maxDescriptionBytes) {
            ::close(fd);
            read.problem = "it is larger than " + std::to_string(maxDescriptionBytes) + " bytes";
            return read;
        }
        bytes.append(buffer.data(), static_cast<int>(got));
    }
    ::close(fd);
    read.bytes = std::move(bytes);
    return read;
}
#else
ReadBytes readLimited(const QString& path)
{
    ReadBytes read;
    const QFileInfo info(path);
    read.exists = info.exists() || info.isSymLink();
    if (!read.exists) {
        return read;
    }
    if (!info.isFile()) {
        read.problem = "it is not a regular file";
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.problem = "it cannot be opened";
        return read;
    }
    QByteArray bytes = file.read(maxDescriptionBytes + 1);
    if (bytes.size() > maxDescriptionBytes) {
        read.problem = "it is larger than " + std::to_string(maxDescriptionBytes) + " bytes";
        return read;
    }
    read.bytes = std::move(bytes);
    return read;
}
#endif

// The entry at `index` (counted from 1 in messages), or why it is none.
std::optional<std::string> parseEntry(const QJsonValue& value, DeclaredSetting& setting)
{
    if (!value.isObject()) {
        return "is not an object";
    }
    const QJsonObject entry = value.toObject();
    const QJsonValue key = entry.value(QStringLiteral("key"));
    if (!key.isString() || key.toString().isEmpty()) {
        return "has no key";
    }
    setting.key = key.toString().toUtf8().toStdString();
    const QJsonValue type = entry.value(QStringLiteral("type"));
    if (!type.isString() || type.toString().isEmpty()) {
        return "has no type";
    }
    setting.type = type.toString();
    setting.defaultValue = entry.value(QStringLiteral("default"));

    const QJsonValue description = entry.value(QStringLiteral("description"));
    if (!description.isUndefined() && !description.isString()) {
        return "has a description that is not text";
    }
    setting.description = description.toString();
    for (const auto& [name, limit] : {std::pair{QStringLiteral("minimum"), &setting.minimum},
                                      std::pair{QStringLiteral("maximum"), &setting.maximum}}) {
        *limit = entry.value(name);
        if (!limit->isUndefined() && !limit->isDouble()) {
            return "has a " + name.toStdString() + " that is not a number";
        }
    }
    const QJsonValue allowed = entry.value(QStringLiteral("allowed"));
    if (!allowed.isUndefined() && !allowed.isArray()) {
        return "has allowed values that are not a list";
    }
    setting.allowed = allowed.toArray();
    const QJsonValue names = entry.value(QStringLiteral("names"));
    if (!names.isUndefined()) {
        const QJsonArray list = names.toArray();
        if (!names.isArray() || list.isEmpty()
            || !std::all_of(list.begin(), list.end(),
                            [](const QJsonValue& name) { return name.isString(); })) {
            return "has names that are not a list of texts";
        }
        for (const QJsonValue& name : list) {
            setting.names.append(name.toString());
        }
    }
    const std::string typeName = setting.type.toStdString();
    const bool plain = std::any_of(plainTypes.begin(), plainTypes.end(),
                                   [&typeName](const char* each) { return typeName == each; });
    if (plain == !setting.names.isEmpty()) {
        return plain ? "has names, which only an enumeration has"
                     : "has a type that is neither known nor an enumeration with names";
    }
    return std::nullopt;
}

std::optional<std::string> parse(const QByteArray& bytes, std::vector<DeclaredSetting>& settings)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        return "it is not JSON (" + error.errorString().toStdString() + " at byte "
            + std::to_string(error.offset) + ")";
    }
    const QJsonValue list = document.object().value(QStringLiteral("settings"));
    if (!document.isObject() || !list.isArray()) {
        return "it has no \"settings\" list";
    }
    QSet<QString> keys;
    const QJsonArray entries = list.toArray();
    for (int i = 0; i < entries.size(); ++i) {
        DeclaredSetting setting;
        if (const std::optional<std::string> problem = parseEntry(entries.at(i), setting)) {
            return "setting " + std::to_string(i + 1) + " " + *problem;
        }
        const QString key = QString::fromStdString(setting.key);
        if (keys.contains(key)) {
            return "setting " + std::to_string(i + 1) + " repeats a key declared before it";
        }
        keys.insert(key);
        settings.push_back(std::move(setting));
    }
    return std::nullopt;
}

}  // namespace

const DeclaredSetting* Declarations::find(const std::string& key) const
{
    const auto found
        = std::find_if(settings.begin(), settings.end(),
                       [&key](const DeclaredSetting& each) { return each.key == key; });
    return found != settings.end() ? &*found : nullptr;
}

QString descriptionFileOf(const QString& settingsFile)
{
    return settingsFile + QStringLiteral(".settings.json");
}

Declarations readDeclarations(const QString& settingsFile)
{
    Declarations declarations;
    declarations.file = descriptionFileOf(settingsFile);
    const ReadBytes read = readLimited(declarations.file);
    if (!read.exists) {
        return declarations;
    }
    declarations.status = Declarations::Status::Malformed;
    if (!read.bytes) {
        declarations.problem = read.problem;
        return declarations;
    }
    if (const std::optional<std::string> problem = parse(*read.bytes, declarations.settings)) {
        declarations.settings.clear();
        declarations.problem = *problem;
        return declarations;
    }
    declarations.status = Declarations::Status::Read;
    return declarations;
}

}  // namespace settingsctl
