#pragma once

#include <SettingsWrapper/Setting.h>
#include <SettingsWrapper/settingswrapper_widgets_export.h>

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSlider;
class QSpinBox;
class QWidget;

namespace Zelkar::App {

/// Shows declared settings (Setting) in Qt widgets and writes what the user edits: the whole of
/// a preferences dialog's load, apply, cancel and restore-defaults logic. CMake target
/// `SettingsWrapper::Widgets` (Qt 6: `SettingsWrapperQt6::Widgets`), built where Qt Widgets is.
///
/// ```cpp
/// auto* binder = new SettingsBinder(SettingsBinder::Mode::OnApply, dialog);
/// binder->bind(zoomSpinBox, settings.zoom);     // an int setting, its range on the spin box
/// binder->bind(themeComboBox, settings.theme);  // a Q_ENUM setting: its enumerators
/// connect(applyButton, &QPushButton::clicked, binder, &SettingsBinder::apply);
/// ```
///
/// What each widget shows: QCheckBox a `bool`; QSpinBox and QSlider an integer, with the
/// setting's minimum and maximum as their range (an end that the setting leaves open keeps the
/// widget's own); QDoubleSpinBox a number, ranged the same way; QLineEdit a `QString`;
/// QComboBox an enumeration registered with Qt (its items are the enumeratorNames()) or any
/// setting with allowedValues() (its items are those values). bind() fills the combo box's
/// items (setItemText() may relabel them afterwards: the item's data is what is written) and
/// sets the ranges, so configure decimals and suffixes before binding: a widget change after
/// bind() counts as the user's.
///
/// Modes: in OnApply (dialogs with OK, Apply and Cancel) edits stay in the widgets until
/// apply() writes them; cancel() shows the stored values again; restoreDefaults() shows the
/// defaults, and apply() then removes the stored values (Setting::reset()). A stored value
/// that cannot be used (Setting::tryGet() gives a reason) is shown as its default and counts
/// as a change, so that apply() replaces it. In Live every edit is written at once, and
/// restoreDefaults() resets at once.
///
/// Changes made elsewhere (another program, the group's watcher: Setting::changed) show at
/// once in a widget that the user has not edited; a widget that holds an edit, or whose
/// defaults were restored, keeps what the user chose until apply() or cancel().
///
/// Refusals: a value that the setting refuses (Setting::whyRefused(): out of range, not
/// allowed) is not written; apply() returns each refusal and writeRefused() is emitted (also
/// for a live edit), and the widget keeps the value, still counted as a change.
///
/// Failures: bind() throws std::invalid_argument for a null widget or setting, a widget bound
/// already, or a setting that the widget cannot show. A backend's exception from a write
/// passes through apply() (the settings before it are written).
///
/// A binding ends when its widget or its setting is destroyed. Thread safety: a QObject of the
/// GUI thread; use it, its widgets and its settings there.
class SETTINGSWRAPPER_WIDGETS_EXPORT SettingsBinder final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY hasChangesChanged)

public:
    /// When edits are written.
    enum class Mode { OnApply, Live };
    Q_ENUM(Mode)

    /// A value that was not written, and why (as Setting::whyRefused() gives it).
    struct Refusal {
        Setting* setting = nullptr;
        QString reason;
    };

    explicit SettingsBinder(Mode mode = Mode::OnApply, QObject* parent = nullptr);
    ~SettingsBinder() override;
    SettingsBinder(const SettingsBinder&) = delete;
    SettingsBinder& operator=(const SettingsBinder&) = delete;

    void bind(QCheckBox* box, Setting* setting);
    void bind(QSpinBox* box, Setting* setting);
    void bind(QDoubleSpinBox* box, Setting* setting);
    void bind(QLineEdit* edit, Setting* setting);
    void bind(QComboBox* box, Setting* setting);
    void bind(QSlider* slider, Setting* setting);

    Mode mode() const;
    /// Whether apply() would write anything: an edit, restored defaults, or a stored value
    /// that cannot be used.
    bool hasChanges() const;

    /// Writes the changes (OnApply; Live has none but refused edits, which it tries again);
    /// returns the values that were refused, which stay in their widgets.
    std::vector<Refusal> apply();
    /// Shows the stored values again, dropping every edit and restored default.
    void cancel();
    /// Shows the defaults, written by apply() (OnApply), or resets the settings at once (Live).
    void restoreDefaults();

Q_SIGNALS:
    void hasChangesChanged(bool hasChanges);
    /// A value was not written; the widget keeps it.
    void writeRefused(Zelkar::App::Setting* setting, const QString& reason);

private:
    struct Binding;

    std::unique_ptr<Binding> attach(QWidget* widget, Setting* setting, bool fits,
                                    const char* kind) const;
    void start(std::unique_ptr<Binding> made);
    void load(Binding& binding);
    void show(Binding& binding, const QVariant& value);
    void edited(Binding& binding);
    void settingChanged(Binding& binding);
    std::optional<Refusal> write(Binding& binding);
    void forget(const Binding* binding);
    std::vector<Binding*> snapshot() const;
    bool isBound(const Binding* binding) const;
    void updateHasChanges();

    Mode m_mode;
    std::vector<std::unique_ptr<Binding>> m_bindings;
    bool m_hasChanges = false;
    // Set while the binder puts a value into a widget, so that the widget's signal is not
    // taken for the user's edit.
    bool m_showing = false;
    // The binding whose setting the binder is writing: its change signal is the binder's own.
    const Binding* m_writing = nullptr;
};

}  // namespace Zelkar::App
