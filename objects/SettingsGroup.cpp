#include <SettingsWrapper/SettingsGroup.h>

#include <SettingsWrapper/QSettingsStorage.h>
#include <SettingsWrapper/SettingsWatcher.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace Zelkar::App {

namespace {

// Makes `folder` and the missing ones above it for the user alone, as the settings file's own
// folders are made.
bool makeFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir()) {
        return true;
    }
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath() || !makeFolder(parent)) {
        return false;
    }
    return QDir().mkdir(info.absoluteFilePath())
        && QFile::setPermissions(info.absoluteFilePath(),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                     | QFileDevice::ExeOwner);
}

QJsonValue jsonOf(const QVariant& value)
{
    if (value.userType() == QMetaType::QByteArray) {
        return QString::fromLatin1(value.toByteArray().toHex());
    }
    return QJsonValue::fromVariant(value);
}

}  // namespace

SettingsGroup::SettingsGroup(std::shared_ptr<SettingsStorage> storage, QObject* parent)
    : QObject(parent), m_storage(std::move(storage))
{
    if (!m_storage) {
        throw std::invalid_argument("SettingsGroup: no storage");
    }
    auto file = std::dynamic_pointer_cast<QSettingsStorage>(m_storage);
    if (!file) {
        return;
    }
    // Another program's changes arrive through the file's watcher, which needs an event loop.
    if (QCoreApplication::instance() != nullptr) {
        m_watcher = std::make_unique<SettingsWatcher>(file);
        connect(m_watcher.get(), &SettingsWatcher::settingsChanged, this,
                &SettingsGroup::fileChanged);
    }
    file->setDeferredWriteFailureHandler(
        [group = QPointer<SettingsGroup>(this)](const std::string& reason) {
            if (group) {
                Q_EMIT group->writeFailed(QString::fromStdString(reason));
            }
        });
}

SettingsGroup::~SettingsGroup()
{
    if (auto file = std::dynamic_pointer_cast<QSettingsStorage>(m_storage)) {
        file->setDeferredWriteFailureHandler({});
    }
}

Setting* SettingsGroup::adopt(std::unique_ptr<detail::SettingAccess> access,
                              const QString& description, const SettingConstraint& constraint)
{
    const QString key = QString::fromStdString(access->key());
    if (m_byKey.contains(key)) {
        throw std::invalid_argument("SettingsGroup: '" + access->key() + "' is declared already");
    }
    m_settings.push_back(std::make_unique<Setting>(Setting::Passkey(), std::move(access),
                                                   description, constraint, this));
    Setting* const setting = m_settings.back().get();
    m_byKey.insert(key, setting);
    return setting;
}

Setting* SettingsGroup::setting(const QString& key) const
{
    return m_byKey.value(key);
}

QList<Setting*> SettingsGroup::settings() const
{
    QList<Setting*> all;
    all.reserve(static_cast<int>(m_settings.size()));
    for (const std::unique_ptr<Setting>& setting : m_settings) {
        all.append(setting.get());
    }
    return all;
}

void SettingsGroup::restoreDefaults()
{
    for (const std::unique_ptr<Setting>& setting : m_settings) {
        setting->reset();
    }
}

bool SettingsGroup::isDefault() const
{
    return std::all_of(
        m_settings.begin(), m_settings.end(),
        [](const std::unique_ptr<Setting>& setting) { return setting->isDefault(); });
}

void SettingsGroup::fileChanged(const QStringList& added, const QStringList& changed,
                                const QStringList& removed)
{
    for (const QStringList* keys : {&added, &changed, &removed}) {
        for (const QString& key : *keys) {
            if (Setting* const setting = m_byKey.value(key)) {
                setting->refresh(Setting::Source::OtherProgram);
            }
        }
    }
}

QJsonObject SettingsGroup::describe() const
{
    QJsonArray settings;
    for (const std::unique_ptr<Setting>& setting : m_settings) {
        QJsonObject entry{{QStringLiteral("key"), setting->key()},
                          {QStringLiteral("type"), setting->typeName()},
                          {QStringLiteral("default"), jsonOf(setting->defaultValue())}};
        if (!setting->description().isEmpty()) {
            entry.insert(QStringLiteral("description"), setting->description());
        }
        if (setting->minimum().isValid()) {
            entry.insert(QStringLiteral("minimum"), jsonOf(setting->minimum()));
        }
        if (setting->maximum().isValid()) {
            entry.insert(QStringLiteral("maximum"), jsonOf(setting->maximum()));
        }
        if (!setting->allowedValues().isEmpty()) {
            QJsonArray allowed;
            for (const QVariant& value : setting->allowedValues()) {
                allowed.append(jsonOf(value));
            }
            entry.insert(QStringLiteral("allowed"), allowed);
        }
        if (!setting->enumeratorNames().isEmpty()) {
            entry.insert(QStringLiteral("names"),
                         QJsonArray::fromStringList(setting->enumeratorNames()));
        }
        settings.append(entry);
    }
    return QJsonObject{{QStringLiteral("settings"), settings}};
}

QString SettingsGroup::descriptionFileOf(const QString& settingsFile)
{
    return settingsFile + QStringLiteral(".settings.json");
}

void SettingsGroup::writeDescription(const QString& path) const
{
    QString target = path;
    if (target.isEmpty()) {
        const auto file = std::dynamic_pointer_cast<QSettingsStorage>(m_storage);
        if (!file) {
            throw std::runtime_error(
                "SettingsGroup: a storage that is no QSettingsStorage has no file to describe");
        }
        target = descriptionFileOf(file->fileName());
    }
    makeFolder(QFileInfo(target).absolutePath());  // else the write below says why not
    QSaveFile out(target);
    const QByteArray json = QJsonDocument(describe()).toJson(QJsonDocument::Indented);
    if (!out.open(QIODevice::WriteOnly) || out.write(json) != json.size() || !out.commit()) {
        throw std::runtime_error("SettingsGroup: cannot write '" + target.toStdString()
                                 + "': " + out.errorString().toStdString());
    }
}

}  // namespace Zelkar::App
