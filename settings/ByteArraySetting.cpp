#include <SettingsWrapper/SettingsWrapper.h>

#include "Share_p.h"

namespace Zelkar::App {

template <>
QByteArray SettingsWrapper<QByteArray>::get() const
{
    // The default's bytes are built anew on every call: nothing is cached.
    const ByteVector defaultBytes = ByteArrayConverter<QByteArray>()(m_defaultValue);
    const ByteVector stored
        = settings::callWithShare(m_storage, [&](const SettingsStorage& storage) {
              return storage.getBytes(m_key, defaultBytes);
          });
    return ByteArrayConverter<QByteArray>()(stored);
}

template <>
void SettingsWrapper<QByteArray>::forceSet(const QByteArray& value)
{
    settings::callWithShare(m_storage, [&](SettingsStorage& storage) {
        const ByteVector bytes = ByteArrayConverter<QByteArray>()(value);
        storage.setBytes(m_key, bytes);
    });
}

}  // namespace Zelkar::App
