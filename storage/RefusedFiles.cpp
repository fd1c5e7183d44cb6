#include "RefusedFiles_p.h"

#include <SettingsWrapper/detail/StorageLock.h>

#include <QDateTime>
#include <QFileInfo>

#include <map>
#include <mutex>

namespace Zelkar::App::storage {

namespace {

struct Refusal {
    qint64 size = 0;
    QDateTime modified;
    std::string message;
};

struct Registry {
    detail::Mutex mutex;
    std::map<QString, Refusal> files;  // by absolute path, as Qt keys its own cache
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

}  // namespace

void rememberRefusedFile(const QString& fileName, const std::string& message)
{
    const QFileInfo info(fileName);
    Refusal refusal{info.size(), info.lastModified(), message};
    Registry& files = registry();
    const std::lock_guard lock(files.mutex);
    files.files.insert_or_assign(info.absoluteFilePath(), std::move(refusal));
}

std::optional<std::string> refusalOf(const QString& fileName)
{
    const QFileInfo info(fileName);
    Registry& files = registry();
    const std::lock_guard lock(files.mutex);
    const auto found = files.files.find(info.absoluteFilePath());
    if (found == files.files.end()) {
        return std::nullopt;
    }
    if (found->second.size != info.size() || found->second.modified != info.lastModified()) {
        files.files.erase(found);  // changed: Qt reads it afresh
        return std::nullopt;
    }
    return found->second.message;
}

}  // namespace Zelkar::App::storage
