#include "Settings.h"

#include <QMessageBox>

#include <stdexcept>

namespace preferences {

using Zelkar::App::SettingConstraint;

Settings::Settings(std::shared_ptr<Zelkar::App::QSettingsStorage> file)
    : storage(std::move(file)), group(storage),
      geometry(group.add<QByteArray>("window/geometry", {})),
      windowState(group.add<QByteArray>("window/state", {})),
      recentFiles(group.add<QStringList>("files/recent", {})),
      autosave(group.add<bool>("editor/autosave", true, QObject::tr("Save automatically"))),
      autosaveMinutes(group.add<int>("editor/autosaveMinutes", 5, QObject::tr("Save every"),
                                     SettingConstraint{1, 120, {}})),
      fontSize(group.add<double>("editor/fontSize", 11.0, QObject::tr("Font size"),
                                 SettingConstraint{6.0, 72.0, {}})),
      userName(group.add<QString>("user/name", {}, QObject::tr("Your name"))),
      theme(group.add<Theme>("view/theme", Theme::System, QObject::tr("Theme")))
{
}

bool Settings::save(QWidget* parent) const
{
    try {
        storage->sync();
        return true;
    } catch (const std::runtime_error& error) {
        QMessageBox::warning(parent, QObject::tr("Settings not saved"),
                             QString::fromStdString(error.what()));
        return false;
    }
}

}  // namespace preferences
