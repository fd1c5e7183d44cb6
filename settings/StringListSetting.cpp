#include <SettingsWrapper/SettingsWrapper.h>

#include "AbsentMarker_p.h"
#include "Share_p.h"

#include <ZQtUtil/Utf8.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <string>

namespace Zelkar::App {

namespace {

// Qt 5 allocates at most INT_MAX bytes for a string's header and its UTF-16 units.
constexpr std::size_t maxQStringLength = (std::numeric_limits<int>::max() - 32) / 2;

// The text handed to the backend: each item's UTF-8 in Base64, separated by single spaces.
QString encodeList(const QStringList& items)
{
    if (items.isEmpty()) {
        return QString();
    }
    // The text is reserved once, for the longest that the codes can be, so no append regrows
    // it: a UTF-16 unit takes at most 3 bytes of UTF-8, whose Base64 is 4 characters, and each
    // code is followed by its separator. (Qt's own toUtf8 reserves the same way.) Counting the
    // real lengths would cost a pass over every item for a text that lives only until it has
    // been converted; each item's temporaries are freed before the next item's are made.
    std::size_t length = 0;
    for (const QString& item : items) {
        length += 4 * static_cast<std::size_t>(item.size()) + 1;
    }
    const QString separator = QString::fromLatin1(" ");
    QString text;
    // A bound beyond what a QString holds is not reserved: the text then grows as it needs,
    // and fails only if the real text does not fit.
    if (length <= maxQStringLength) {
        text.reserve(static_cast<int>(length));
    }
    for (const QString& item : items) {
        text.append(QString::fromLatin1(item.toUtf8().toBase64()));
        text.append(separator);
    }
    text.remove(text.size() - 1, 1);
    return text;
}

QStringList decodeList(const std::string& stored)
{
    // The list that split makes becomes the result: each part is replaced by its item, so
    // there is no second list and each part is freed as soon as its item exists.
    QStringList items = Zelkar::Util::Utf8ToQString(stored).split(
        QString::fromLatin1(" "), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (QString& part : items) {
        const QByteArray utf8 = QByteArray::fromBase64(part.toUtf8());
        // The sized form: the QByteArray overload would stop at the first zero byte.
        part = QString::fromUtf8(utf8.constData(), utf8.size());
    }
    return items;
}

}  // namespace

template <>
QStringList SettingsWrapper<QStringList>::get() const
{
    const std::optional<std::string> stored = settings::storedText(m_storage, m_key);
    if (!stored) {
        return m_defaultValue;
    }
    if (stored->empty()) {
        return QStringList();
    }
    return decodeList(*stored);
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
