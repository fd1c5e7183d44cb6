#include <SettingsWrapper/SettingsWatcher.h>

#include "watch/FileWatch_p.h"

namespace Zelkar::App {

SettingsWatcher::SettingsWatcher(std::shared_ptr<QSettingsStorage> storage, QObject* parent)
    : QObject(parent), m_watch(std::make_unique<storage::FileWatch>(*this, std::move(storage)))
{
}

SettingsWatcher::~SettingsWatcher() = default;

const std::shared_ptr<QSettingsStorage>& SettingsWatcher::storage() const
{
    return m_watch->storage();
}

QString SettingsWatcher::problem() const
{
    return m_watch->problem();
}

int SettingsWatcher::delay() const
{
    return m_watch->delay();
}

void SettingsWatcher::setDelay(int milliseconds)
{
    m_watch->setDelay(milliseconds);
}

}  // namespace Zelkar::App
