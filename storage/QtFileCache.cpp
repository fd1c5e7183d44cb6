#include "QtFileCache_p.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace Zelkar::App::detail {

void makeQtReadAgain(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists()) {
        return;  // Qt creates it and has nothing to read
    }
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        // Only the owner may set the time; for anyone else Qt goes by size and time alone.
        file.setFileTime(info.lastModified().addMSecs(1), QFileDevice::FileModificationTime);
    }
}

}  // namespace Zelkar::App::detail
