#include "PreferencesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace preferences {

using Zelkar::App::Setting;
using Zelkar::App::SettingsBinder;

namespace {

template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

PreferencesDialog::PreferencesDialog(Settings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings),
      m_binder(new SettingsBinder(SettingsBinder::Mode::OnApply, this)),
      m_notes(named(new QLabel, "notes"))
{
    setWindowTitle(tr("Preferences"));
    auto* autosave = named(new QCheckBox(settings.autosave->description()), "autosave");
    auto* autosaveMinutes = named(new QSpinBox, "autosaveMinutes");
    autosaveMinutes->setSuffix(tr(" min"));
    auto* fontSize = named(new QDoubleSpinBox, "fontSize");
    fontSize->setDecimals(1);
    fontSize->setSingleStep(0.5);
    auto* userName = named(new QLineEdit, "userName");
    userName->setPlaceholderText(tr("Shown in the title bar"));
    auto* theme = named(new QComboBox, "theme");
    // The widgets show the stored values, with the settings' ranges and the theme's names.
    m_binder->bind(autosave, settings.autosave);
    m_binder->bind(autosaveMinutes, settings.autosaveMinutes);
    m_binder->bind(fontSize, settings.fontSize);
    m_binder->bind(userName, settings.userName);
    m_binder->bind(theme, settings.theme);
    m_notes->setWordWrap(true);

    auto* buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply
                                               | QDialogButtonBox::Cancel
                                               | QDialogButtonBox::RestoreDefaults),
                          "buttons");
    auto* form = new QFormLayout;
    form->addRow(autosave);
    form->addRow(settings.autosaveMinutes->description(), autosaveMinutes);
    form->addRow(settings.fontSize->description(), fontSize);
    form->addRow(settings.userName->description(), userName);
    form->addRow(settings.theme->description(), theme);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_notes);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (apply()) {
            accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QPushButton* applyButton = buttons->button(QDialogButtonBox::Apply);
    connect(applyButton, &QPushButton::clicked, this, &PreferencesDialog::apply);
    applyButton->setEnabled(m_binder->hasChanges());
    connect(m_binder, &SettingsBinder::hasChangesChanged, applyButton, &QWidget::setEnabled);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, m_binder,
            &SettingsBinder::restoreDefaults);
    showNotes({});
}

bool PreferencesDialog::apply()
{
    QStringList refused;
    for (const SettingsBinder::Refusal& refusal : m_binder->apply()) {
        refused.append(
            tr("Not saved: %1 is %2").arg(refusal.setting->description(), refusal.reason));
    }
    showNotes(refused);
    return refused.isEmpty() && m_settings.save(this);
}

// A value that someone typed wrongly into the file shows its default, with a note until it is
// replaced.
void PreferencesDialog::showNotes(const QStringList& refused)
{
    QStringList notes = refused;
    for (const Setting* setting : m_settings.group.settings()) {
        if (const auto error = setting->tryGet().error) {
            notes.append(tr("Shown with its default: %1").arg(QString::fromStdString(*error)));
        }
    }
    m_notes->setText(notes.join(QLatin1Char('\n')));
    m_notes->setVisible(!notes.isEmpty());
}

}  // namespace preferences
