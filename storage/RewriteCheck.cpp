#include "RewriteCheck_p.h"

#include "IniProblems_p.h"
#include "IniTextChecks_p.h"
#include "IniText_p.h"
#include "SettingsKeys_p.h"
#include "StreamedValue_p.h"

#include <ZQtUtil/Utf8.h>

#include <QByteArray>
#include <QFile>
#include <QLatin1String>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>

#include <utility>

namespace Zelkar::App::storage {

namespace {

const QLatin1String streamedPrefix("@Variant(");

std::string utf8(const QString& text)
{
    return Zelkar::Util::QStringToUtf8(text);
}

// The texts of a value as Qt read it from the marked copy: one, or one per list item.
QStringList textsOf(const QVariant& value)
{
    if (value.userType() == QMetaType::QString) {
        return {value.toString()};
    }
    if (value.userType() == QMetaType::QStringList) {
        return value.toStringList();
    }
    QStringList texts;
    if (value.userType() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList()) {
            if (item.userType() == QMetaType::QString) {
                texts.append(item.toString());
            }
        }
    }
    return texts;
}

std::optional<std::string> streamedLoss(const QString& key, const QVariant& value)
{
    for (const QString& text : textsOf(value)) {
        if (!text.startsWith(streamedPrefix) || !text.endsWith(QLatin1Char(')'))) {
            continue;
        }
        const QByteArray bytes
            = text.mid(streamedPrefix.size(), text.size() - streamedPrefix.size() - 1).toLatin1();
        if (const std::optional<std::string> loss = streamedValueLoss(bytes)) {
            return "the value of '" + utf8(key) + "' is " + *loss
                + ", and writing the file would destroy it";
        }
    }
    return std::nullopt;
}

// Qt's parser on a copy of `text` in which every `@Variant(` reads `@@Variant(`. Qt then keeps
// each such value as the text it read (a doubled '@' marks text that starts with '@') instead
// of loading it, so the bytes that QDataStream wrote come out as they are, under the key that Qt
// reads them by.
std::optional<std::string> parsedLoss(const QString& fileName, const QByteArray& text,
                                      const std::function<bool(const QString&)>& replaced)
{
    QByteArray marked = iniTextToParse(text);
    marked.replace("@Variant(", "@@Variant(");
    QTemporaryFile copy(fileName + QStringLiteral(".check-XXXXXX"));
    if (!copy.open() || copy.write(marked) != marked.size() || !copy.flush()) {
        return std::nullopt;  // the folder or the disk refuses; so it will refuse the write
    }
    QSettings parsed(copy.fileName(), QSettings::IniFormat);
    prepareIniText(parsed);
    const QStringList keys = parsed.allKeys();
    if (parsed.status() == QSettings::FormatError) {
        return std::string("Qt cannot parse all of it (QSettings::FormatError) and would write"
                           " back only the part it could parse");
    }
    for (const QString& key : keys) {
        if (replaced(key)) {
            continue;
        }
        if (const std::optional<QString> readBack = iniReadBackName(key)) {
            return "Qt would write its key '" + utf8(key) + "' back as '" + utf8(*readBack) + "'";
        }
    }
    if (std::optional<std::string> unpaired = unpairedSurrogate(parsed, replaced)) {
        return unpaired;
    }
    std::optional<std::string> first;
    int more = 0;
    for (const QString& key : keys) {
        if (replaced(key)) {
            continue;
        }
        if (std::optional<std::string> loss = streamedLoss(key, parsed.value(key))) {
            if (first) {
                ++more;
            } else {
                first = std::move(loss);
            }
        }
    }
    if (first && more > 0) {
        *first += " (and " + std::to_string(more) + (more == 1 ? " more value" : " more values")
            + " of this kind)";
    }
    return first;
}

}  // namespace

std::optional<std::string> rewriteLoss(const QString& fileName,
                                       const std::function<bool(const QString&)>& replaced)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    const IniTextFindings findings = scanIniText(text);
    if (std::optional<std::string> misread = misreadText(findings)) {
        return misread;
    }
    if (!findings.needsParsing) {
        return std::nullopt;
    }
    return parsedLoss(fileName, text, replaced);
}

}  // namespace Zelkar::App::storage
