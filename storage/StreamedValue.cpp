#include "StreamedValue_p.h"

#include <QByteArrayList>
#include <QDataStream>
#include <QIODevice>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <algorithm>

namespace Zelkar::App::storage {

namespace {

constexpr QDataStream::Version settingsStreamVersion = QDataStream::Qt_4_0;
// In a stream of format Qt 4.0, a type registered by a program is written as this id, then
// its name.
constexpr quint32 namedTypeId = 127;

// The type at the start of `bytes`, as the message names it.
std::string typeNamed(const QByteArray& bytes, const QVariant& loaded)
{
    if (loaded.isValid()) {
        return "a " + std::string(loaded.typeName());
    }
    QDataStream in(bytes);
    in.setVersion(settingsStreamVersion);
    quint32 id = 0;
    in >> id;
    if (id == namedTypeId) {
        QByteArray name;  // written with its terminating zero
        in >> name;
        return "a " + std::string(name.constData());
    }
    return "a value of unknown type id " + std::to_string(id);
}

std::string whyNotLoaded(const QVariant& loaded)
{
    if (!loaded.isValid()) {
        return " that this program does not register with its stream operators";
    }
    const int type = loaded.userType();
    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash
        || type == QMetaType::QVariantList) {
        return " holding a value that this program cannot load";
    }
    if (type >= QMetaType::FirstGuiType && type <= QMetaType::LastGuiType
        && QMetaType(type).sizeOf() == 0) {
        return ", a type of Qt GUI, which this program does not load";
    }
    return ", which this program cannot load";
}

// The bytes of the QVariant at the stream's position, with the entries of every QVariantHash
// inside it in sorted order, so that two streams of one value compare equal.
QByteArray canonicalValue(QDataStream& in, const QByteArray& bytes)
{
    QIODevice& device = *in.device();
    const qint64 start = device.pos();
    quint32 type = 0;
    in >> type;
    if (type == namedTypeId) {
        QByteArray name;
        in >> name;
    }
    const bool container = type == QMetaType::QVariantMap || type == QMetaType::QVariantHash
        || type == QMetaType::QVariantList;
    if (!container) {
        device.seek(start);
        QVariant skipped;
        in >> skipped;
        return bytes.mid(static_cast<int>(start), static_cast<int>(device.pos() - start));
    }
    quint32 count = 0;
    in >> count;
    QByteArray result = bytes.mid(static_cast<int>(start), static_cast<int>(device.pos() - start));
    QByteArrayList entries;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QByteArray entry;
        if (type != QMetaType::QVariantList) {
            const qint64 keyStart = device.pos();
            QString key;
            in >> key;
            entry
                = bytes.mid(static_cast<int>(keyStart), static_cast<int>(device.pos() - keyStart));
        }
        entry += canonicalValue(in, bytes);
        entries.append(entry);
    }
    if (type == QMetaType::QVariantHash) {
        std::sort(entries.begin(), entries.end());
    }
    for (const QByteArray& entry : entries) {
        result += entry;
    }
    return result;
}

QByteArray canonical(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(settingsStreamVersion);
    return canonicalValue(in, bytes);
}

}  // namespace

std::optional<std::string> streamedValueLoss(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(settingsStreamVersion);
    QVariant loaded;
    in >> loaded;
    if (in.status() != QDataStream::Ok) {
        return typeNamed(bytes, loaded) + whyNotLoaded(loaded);
    }
    const QByteArray read = bytes.left(static_cast<int>(in.device()->pos()));
    QByteArray saved;
    {
        QDataStream out(&saved, QIODevice::WriteOnly);
        out.setVersion(settingsStreamVersion);
        out << loaded;
    }
    if (saved == read || canonical(saved) == canonical(read)) {
        return std::nullopt;
    }
    return typeNamed(bytes, loaded) + ", which this program loads but would save back changed";
}

}  // namespace Zelkar::App::storage
