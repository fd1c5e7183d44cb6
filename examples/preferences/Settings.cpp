#include "Settings.h"

namespace preferences {

Settings::Settings(const std::shared_ptr<Zelkar::App::SettingsStorage>& storage)
    : geometry(storage, QStringLiteral("window/geometry")),
      windowState(storage, QStringLiteral("window/state")),
      recentFiles(storage, QStringLiteral("files/recent")),
      autosave(storage, QStringLiteral("editor/autosave"), true),
      autosaveMinutes(storage, QStringLiteral("editor/autosaveMinutes"), 5),
      fontSize(storage, QStringLiteral("editor/fontSize"), 11.0),
      userName(storage, QStringLiteral("user/name")),
      theme(storage, QStringLiteral("view/theme"), Theme::System)
{
}

}  // namespace preferences
