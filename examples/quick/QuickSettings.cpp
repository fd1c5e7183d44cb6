#include "QuickSettings.h"

#include <QString>

#include <utility>

namespace quick {

using Zelkar::App::SettingConstraint;

QuickSettings::QuickSettings(std::shared_ptr<Zelkar::App::QSettingsStorage> file)
    : storage(std::move(file)), group(storage),
      zoom(group.add<int>("view/zoom", 100, QStringLiteral("Zoom in percent"),
                          SettingConstraint{25, 400, {}})),
      theme(group.add<Theme>("view/theme", Theme::System, QStringLiteral("Colours"))),
      userName(group.add<QString>("user/name", QString(), QStringLiteral("Shown in the title"))),
      autosave(group.add<bool>("editor/autosave", true, QStringLiteral("Save every minute"))),
      qml(group)  // after the declarations: it takes the settings the group holds
{
}

}  // namespace quick
