#include <SettingsWrapper/SettingsWrapper.h>

#include "absent_marker_p.h"
#include "share_p.h"

#include <ZQtUtil/Utf8.h>

namespace Zelkar::App {

namespace {

// The text handed to the backend: each item's UTF-8 in Base64, separated by single spaces.
QString encodeList(const QStringList& items)
{
    const QString separator = QString::fromLatin1(" ");
    QString text;
    for (const QString& item : items) {
        QString code = QString::fromLatin1(item.toUtf8().toBase64());
        code.append(separator);
        text.append(code);
    }
    if (!text.isEmpty()) {
        text.remove(text.size() - 1, 1);
    }
    return text;
}

QStringList decodeList(const std::string& stored)
{
    const QString text = Zelkar::Util::Utf8ToQString(stored);
    const QStringList parts
        = text.split(QString::fromLatin1(" "), Qt::KeepEmptyParts, Qt::CaseSensitive);
    QStringList items;
    items.reserve(parts.size());
    for (const QString& part : parts) {
        const QByteArray utf8 = QByteArray::fromBase64(part.toUtf8());
        // The sized form: the QByteArray overload would stop at the first zero byte.
        items.append(QString::fromUtf8(utf8.constData(), utf8.size()));
    }
    return items;
}

}  // namespace

template <>
QStringList SettingsWrapper<QStringList>::get() const
{
    const std::string& absentMarker = settings::absentValueMarker();
    const std::string stored
        = settings::callWithShare(m_storage, [&](const SettingsStorage& storage) {
              return storage.getString(m_key, absentMarker);
          });
    if (stored == absentMarker) {
        return m_defaultValue;
    }
    if (stored.empty()) {
        return QStringList();
    }
    return decodeList(stored);
}

template <>
void SettingsWrapper<QStringList>::forceSet(const QStringList& value)
{
    const QString text = encodeList(value);
    settings::callWithShare(m_storage, [&](SettingsStorage& storage) {
        const std::string utf8 = Zelkar::Util::QStringToUtf8(text);
        storage.setString(m_key, utf8);
    });
}

}  // namespace Zelkar::App
