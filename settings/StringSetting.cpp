#include <SettingsWrapper/SettingsWrapper.h>

#include "AbsentMarker_p.h"
#include "Share_p.h"

#include <ZQtUtil/Utf8.h>

// A QString setting travels to the backend as its UTF-8. The same absent-value marker as the
// string-list setting tells a key that holds nothing from one that holds an empty string.

namespace Zelkar::App {

template <>
QString SettingsWrapper<QString>::get() const
{
    const std::optional<std::string> stored = settings::storedText(m_storage, m_key);
    if (!stored) {
        return m_defaultValue;
    }
    return Zelkar::Util::Utf8ToQString(*stored);
}

template <>
void SettingsWrapper<QString>::forceSet(const QString& value)
{
    const std::string utf8 = Zelkar::Util::QStringToUtf8(value);
    settings::callWithShare(m_storage,
                            [&](SettingsStorage& storage) { storage.setString(m_key, utf8); });
}

}  // namespace Zelkar::App
