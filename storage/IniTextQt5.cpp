// IniText_p.h for the Qt 5 build: the UTF-8 codec of Utf8IniCodec_p.h does all of it.

#include "IniText_p.h"

#include "IniTextChecks_p.h"
#include "Utf8IniCodec_p.h"

namespace Zelkar::App::storage {

void prepareIniText(QSettings& settings)
{
    // Qt parses a file's sections on first access, with the codec of the QSettings that
    // accesses them; the codec matters only for INI files (and the native format where that is
    // INI), and is harmless for other formats.
    settings.setIniCodec(utf8IniCodec());
}

void adoptIniText(const QSettings& settings)
{
    refuseUnpairedSurrogates(settings, settings.fileName());
}

void beforeIniChange(QSettings& /*settings*/) {}

void afterIniSync(const QSettings& /*settings*/) {}

QByteArray iniTextToParse(const QByteArray& text)
{
    return text;
}

IniReader::IniReader(const QSettings& settings) : m_settings(&settings) {}

IniReader::~IniReader() = default;

}  // namespace Zelkar::App::storage
