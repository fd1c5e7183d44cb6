#include "PreferencesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <stdexcept>

namespace preferences {

namespace {

template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

PreferencesDialog::PreferencesDialog(Settings& settings,
                                     std::shared_ptr<Zelkar::App::QSettingsStorage> storage,
                                     Zelkar::App::SettingsWatcher& watcher, QWidget* parent)
    : QDialog(parent), m_storage(std::move(storage)),
      m_autosave(named(new QCheckBox(tr("Save automatically")), "autosave")),
      m_autosaveMinutes(named(new QSpinBox, "autosaveMinutes")),
      m_fontSize(named(new QDoubleSpinBox, "fontSize")),
      m_userName(named(new QLineEdit, "userName")), m_theme(named(new QComboBox, "theme")),
      m_notes(named(new QLabel, "notes")),
      m_buttons(named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply
                                           | QDialogButtonBox::Cancel
                                           | QDialogButtonBox::RestoreDefaults),
                      "buttons"))
{
    setWindowTitle(tr("Preferences"));
    m_autosaveMinutes->setRange(1, 120);
    m_autosaveMinutes->setSuffix(tr(" min"));
    m_fontSize->setRange(6, 72);
    m_fontSize->setDecimals(1);
    m_fontSize->setSingleStep(0.5);
    m_userName->setPlaceholderText(tr("Shown in the title bar"));
    const QMetaEnum themes = QMetaEnum::fromType<Theme>();
    for (int i = 0; i < themes.keyCount(); ++i) {
        m_theme->addItem(QString::fromLatin1(themes.key(i)), themes.value(i));
    }
    m_notes->setWordWrap(true);
    m_notes->hide();

    auto* form = new QFormLayout;
    form->addRow(m_autosave);
    form->addRow(tr("Save every"), m_autosaveMinutes);
    form->addRow(tr("Font size"), m_fontSize);
    form->addRow(tr("Your name"), m_userName);
    form->addRow(tr("Theme"), m_theme);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_notes);
    layout->addWidget(m_buttons);

    addField(
        settings.autosave, [this] { return m_autosave->isChecked(); },
        [this](bool on) { m_autosave->setChecked(on); });
    addField(
        settings.autosaveMinutes, [this] { return m_autosaveMinutes->value(); },
        [this](int minutes) { m_autosaveMinutes->setValue(minutes); });
    addField(
        settings.fontSize, [this] { return m_fontSize->value(); },
        [this](double size) { m_fontSize->setValue(size); });
    addField(
        settings.userName, [this] { return m_userName->text(); },
        [this](const QString& name) { m_userName->setText(name); });
    addField(
        settings.theme, [this] { return static_cast<Theme>(m_theme->currentData().toInt()); },
        [this](Theme theme) {
            m_theme->setCurrentIndex(m_theme->findData(static_cast<int>(theme)));
        });

    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] {
        if (apply()) {
            accept();
        }
    });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            [this] { apply(); });
    connect(m_buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] { restoreDefaults(); });
    connect(&watcher, &Zelkar::App::SettingsWatcher::settingsChanged, this,
            [this](const QStringList& added, const QStringList& changed,
                   const QStringList& removed) { loadChanged(added + changed + removed); });
    connect(&watcher, &Zelkar::App::SettingsWatcher::problemChanged, this,
            [this](const QString& problem) {
                m_fileProblem = problem;
                showNotes();
            });
    m_fileProblem = watcher.problem();
    loadAll();
}

// A field reads with tryGet: a value that someone typed wrongly into the file shows the default
// and a note, instead of an exception in the middle of the dialog.
template <typename T, typename Read, typename Show>
void PreferencesDialog::addField(Zelkar::App::SettingsWrapper<T>& setting, Read read, Show show)
{
    auto shown = std::make_shared<T>();
    m_fields.push_back(Field{
        QString::fromStdString(setting.key()),
        [&setting, read, show, shown] {
            const Zelkar::App::ReadResult<T> result = setting.tryGet();
            show(result.value);
            *shown = read();  // as the widget holds it
            return result.error;
        },
        [&setting, read, shown] {
            const T value = read();
            setting.forceSet(value);
            *shown = value;
        },
        [&setting] { setting.reset(); },
        [read, shown] { return !(read() == *shown); },
    });
}

void PreferencesDialog::loadAll()
{
    m_readErrors.clear();
    for (const Field& field : m_fields) {
        if (const std::optional<std::string> error = field.load()) {
            m_readErrors.append(
                tr("Shown with its default: %1").arg(QString::fromStdString(*error)));
        }
    }
    showNotes();
}

void PreferencesDialog::loadChanged(const QStringList& keys)
{
    for (const Field& field : m_fields) {
        if (keys.contains(field.key) && !field.edited()) {
            field.load();
        }
    }
}

bool PreferencesDialog::apply()
{
    for (const Field& field : m_fields) {
        field.save();
    }
    m_readErrors.clear();
    showNotes();
    return sync();
}

void PreferencesDialog::restoreDefaults()
{
    for (const Field& field : m_fields) {
        field.reset();
    }
    sync();
    loadAll();
}

bool PreferencesDialog::sync()
{
    try {
        m_storage->sync();
        return true;
    } catch (const std::runtime_error& error) {
        QMessageBox::warning(this, tr("Preferences not saved"),
                             QString::fromStdString(error.what()));
        return false;
    }
}

void PreferencesDialog::showNotes()
{
    QStringList notes = m_readErrors;
    if (!m_fileProblem.isEmpty()) {
        notes.prepend(m_fileProblem);
    }
    m_notes->setText(notes.join(QLatin1Char('\n')));
    m_notes->setVisible(!notes.isEmpty());
}

}  // namespace preferences
