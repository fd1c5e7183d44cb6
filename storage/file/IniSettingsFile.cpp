#include "file/IniSettingsFile_p.h"

#include "file/FileAccess_p.h"
#include "file/FileIo_p.h"
#include "file/WriteLock_p.h"
#include "format/IniEdit_p.h"
#include "format/IniValue_p.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace Zelkar::App::storage {

namespace {

#if defined(Q_OS_WIN)
const QByteArray newFileLineEnd("\r\n");  // as Qt writes INI files there
#else
const QByteArray newFileLineEnd("\n");
#endif

constexpr int busyFileRetries = 50;
constexpr std::chrono::milliseconds busyFileRetryPause{20};

[[noreturn]] void refuse(const char* what, const QString& fileName, const std::string& reason)
{
    throw std::runtime_error(std::string("QSettingsStorage: cannot ") + what + " "
                             + quotedName(fileName) + ": " + reason);
}

// The file's text; nothing when it does not exist. Throws, naming `what` (read or write),
// when it cannot be read or is refused.
std::optional<QByteArray> readText(const QString& fileName, const char* what)
{
    try {
        return readSettingsFile(fileName);
    } catch (const std::runtime_error& error) {
        refuse(what, fileName, error.what());
    }
}

// The document of the file's text as it is now: `current` when the text has not changed.
std::shared_ptr<const IniDocument>
load(const QString& fileName, const std::shared_ptr<const IniDocument>& current, const char* what)
{
    std::optional<QByteArray> text = readText(fileName, what);
    if (!text) {
        return current->text().isEmpty() && current->entries().empty()
            ? current
            : std::make_shared<const IniDocument>();
    }
    if (*text == current->text()) {
        return current;
    }
    auto document = std::make_shared<const IniDocument>(std::move(*text));
    if (const std::optional<IniFormatProblem>& problem = document->problem()) {
        refuse(what, fileName, describe(*problem));
    }
    return document;
}

// A fallback file, for reading only: one that cannot be read or is malformed counts as empty.
void loadFallback(const QString& fileName, SharedIniFile& file)
{
    try {
        file.setDocument(load(fileName, file.document(), "read"));
    } catch (const std::runtime_error&) {
        file.setDocument(std::make_shared<const IniDocument>());
    }
}

// The bytes of an entry's value in place, valid while the document lives.
QByteArray valueBytes(const IniDocument& document, const IniEntry& entry)
{
    return QByteArray::fromRawData(document.text().constData() + entry.valueStart,
                                   static_cast<int>(entry.valueEnd - entry.valueStart));
}

// The value of `key` in `document`, when it has the key.
std::optional<QVariant> valueIn(const IniDocument& document, const QString& key)
{
    const IniEntry* const entry = document.find(key);
    if (entry == nullptr) {
        return std::nullopt;
    }
    return readIniValue(valueBytes(document, *entry));
}

// Writes `text` as the file's content. Throws with the reason: the refusal of the file itself
// as it is, the system's error with what can be told of its lasting cause.
void replaceFile(const QString& fileName, const QByteArray& text)
{
    try {
        writeSettingsFile(fileName, text);
    } catch (const FileRefused& error) {
        refuse("write", fileName, error.what());
    } catch (const std::runtime_error& error) {
        refuse("write", fileName, writeErrorReason(fileName, QString::fromUtf8(error.what())));
    }
}

}  // namespace

IniSettingsFile::IniSettingsFile(const QString& fileName, const std::vector<QString>& fallbacks,
                                 detail::Mutex& mutex)
    : SettingsFile(mutex), m_fileName(QFileInfo(fileName).absoluteFilePath()),
      m_file(SharedIniFile::of(m_fileName)), m_fallbackNames(fallbacks)
{
    m_file->setDocument(load(m_fileName, m_file->document(), "read"));
    for (const QString& name : m_fallbackNames) {
        m_fallbacks.push_back(SharedIniFile::of(QFileInfo(name).absoluteFilePath()));
        loadFallback(name, *m_fallbacks.back());
    }
}

QVariant IniSettingsFile::storedValue(const QString& key) const
{
    if (std::optional<QVariant> value = valueIn(*m_file->document(), key)) {
        return *std::move(value);
    }
    for (const std::shared_ptr<SharedIniFile>& fallback : m_fallbacks) {
        if (std::optional<QVariant> value = valueIn(*fallback->document(), key)) {
            return *std::move(value);
        }
    }
    return {};
}

std::optional<std::string> IniSettingsFile::storedPlainText(const QString& key) const
{
    std::shared_ptr<const IniDocument> document = m_file->document();
    const IniEntry* entry = document->find(key);
    for (std::size_t i = 0; entry == nullptr && i < m_fallbacks.size(); ++i) {
        document = m_fallbacks[i]->document();
        entry = document->find(key);
    }
    if (entry == nullptr) {
        return std::nullopt;
    }
    return plainIniText(valueBytes(*document, *entry));
}

bool IniSettingsFile::storedContains(const QString& key) const
{
    if (m_file->document()->find(key) != nullptr) {
        return true;
    }
    return std::any_of(m_fallbacks.begin(), m_fallbacks.end(), [&key](const auto& fallback) {
        return fallback->document()->find(key) != nullptr;
    });
}

QStringList IniSettingsFile::storedKeys() const
{
    QStringList keys = m_file->document()->keys();
    if (m_fallbacks.empty()) {
        return keys;
    }
    for (const std::shared_ptr<SharedIniFile>& fallback : m_fallbacks) {
        const std::shared_ptr<const IniDocument> document = fallback->document();
        for (const QString& key : document->keys()) {
            if (m_file->document()->find(key) == nullptr) {
                keys.append(key);
            }
        }
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

void IniSettingsFile::write(const PendingChanges& changes)
{
    const QFileInfo info(m_fileName);
    std::optional<WriteLock> lock;
    try {
        makeSettingsFolder(info.absolutePath());
        lock.emplace(m_fileName, lockTimeout());
    } catch (const std::runtime_error& error) {
        refuse("write", m_fileName, error.what());
    }
    const std::shared_ptr<const IniDocument> current
        = load(m_fileName, m_file->document(), "write");

    IniChanges edit;
    edit.removed.assign(changes.removed().begin(), changes.removed().end());
    edit.set = changes.values();
    QByteArray text;
    try {
        text = editedIniText(*current, edit, textFormOf(*current), newFileLineEnd);
    } catch (const std::runtime_error& error) {
        refuse("write", m_fileName, error.what());
    }
    if (text == current->text() && info.exists()) {
        m_file->setDocument(current);
        return;
    }
    for (int retry = 0;; ++retry) {
        try {
            replaceFile(m_fileName, text);
            break;
        } catch (const std::runtime_error&) {
            // A reader holding the file open for a moment keeps Windows from replacing it: the
            // write waits that out (about a second at most) rather than fail.
            if (retry >= busyFileRetries || !writeMayPassSoon(m_fileName)) {
                throw;
            }
            std::this_thread::sleep_for(busyFileRetryPause);
        }
    }
    m_file->setText(std::move(text));
}

void IniSettingsFile::refresh()
{
    m_file->setDocument(load(m_fileName, m_file->document(), "read"));
    for (std::size_t i = 0; i < m_fallbacks.size(); ++i) {
        loadFallback(m_fallbackNames[i], *m_fallbacks[i]);
    }
}

}  // namespace Zelkar::App::storage
