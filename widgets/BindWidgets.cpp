// What each kind of widget shows of a setting: the setting types it takes, how it is set up
// from the setting's constraint, how a value goes in and out, and which signal is an edit.

#include <SettingsWrapper/SettingsBinder.h>

#include "Binding_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace Zelkar::App {

namespace {

bool isInteger(const Setting* setting)
{
    return setting != nullptr
        && (setting->typeName() == QLatin1String("int")
            || setting->typeName() == QLatin1String("uint"));
}

bool isNumber(const Setting* setting)
{
    return isInteger(setting)
        || (setting != nullptr && setting->typeName() == QLatin1String("double"));
}

// An integer setting's value in a widget's int, the ends of the range where it does not fit.
int clampedInt(const QVariant& value)
{
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    if (value.userType() == QMetaType::ULongLong) {
        return static_cast<int>(std::min<qulonglong>(value.toULongLong(), highest));
    }
    return static_cast<int>(std::clamp<qlonglong>(value.toLongLong(), lowest, highest));
}

// QSpinBox and QSlider: the setting's ends, where it has them.
template <typename Widget>
void takeRange(Widget* widget, const Setting* setting)
{
    if (setting->minimum().isValid()) {
        widget->setMinimum(clampedInt(setting->minimum()));
    }
    if (setting->maximum().isValid()) {
        widget->setMaximum(clampedInt(setting->maximum()));
    }
}

}  // namespace

void SettingsBinder::bind(QCheckBox* box, Setting* setting)
{
    std::unique_ptr<Binding> binding
        = attach(box, setting, setting != nullptr && setting->typeName() == QLatin1String("bool"),
                 "QCheckBox");
    binding->read = [box] { return QVariant(box->isChecked()); };
    binding->show = [box](const QVariant& value) { box->setChecked(value.toBool()); };
    binding->connections.push_back(
        connect(box, &QCheckBox::toggled, this, [this, bound = binding.get()] { edited(*bound); }));
    start(std::move(binding));
}

void SettingsBinder::bind(QSpinBox* box, Setting* setting)
{
    std::unique_ptr<Binding> binding = attach(box, setting, isInteger(setting), "QSpinBox");
    takeRange(box, setting);
    binding->read = [box] { return QVariant(box->value()); };
    binding->show = [box](const QVariant& value) { box->setValue(clampedInt(value)); };
    binding->connections.push_back(connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this,
                                           [this, bound = binding.get()] { edited(*bound); }));
    start(std::move(binding));
}

void SettingsBinder::bind(QSlider* slider, Setting* setting)
{
    std::unique_ptr<Binding> binding = attach(slider, setting, isInteger(setting), "QSlider");
    takeRange(slider, setting);
    binding->read = [slider] { return QVariant(slider->value()); };
    binding->show = [slider](const QVariant& value) { slider->setValue(clampedInt(value)); };
    binding->connections.push_back(connect(slider, &QSlider::valueChanged, this,
                                           [this, bound = binding.get()] { edited(*bound); }));
    start(std::move(binding));
}

void SettingsBinder::bind(QDoubleSpinBox* box, Setting* setting)
{
    std::unique_ptr<Binding> binding = attach(box, setting, isNumber(setting), "QDoubleSpinBox");
    if (setting->minimum().isValid()) {
        box->setMinimum(setting->minimum().toDouble());
    }
    if (setting->maximum().isValid()) {
        box->setMaximum(setting->maximum().toDouble());
    }
    binding->read = [box] { return QVariant(box->value()); };
    binding->show = [box](const QVariant& value) { box->setValue(value.toDouble()); };
    binding->connections.push_back(
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this, bound = binding.get()] { edited(*bound); }));
    start(std::move(binding));
}

void SettingsBinder::bind(QLineEdit* edit, Setting* setting)
{
    std::unique_ptr<Binding> binding
        = attach(edit, setting,
                 setting != nullptr && setting->typeName() == QLatin1String("string"), "QLineEdit");
    binding->read = [edit] { return QVariant(edit->text()); };
    binding->show = [edit](const QVariant& value) { edit->setText(value.toString()); };
    // textChanged rather than textEdited: a program that fills the field (a "Browse..."
    // button, a test) edits it as the user does.
    binding->connections.push_back(connect(edit, &QLineEdit::textChanged, this,
                                           [this, bound = binding.get()] { edited(*bound); }));
    start(std::move(binding));
}

// An enumeration's items hold its names, which is how its setting holds its value; otherwise
// each item holds an allowed value, in the setting's form.
void SettingsBinder::bind(QComboBox* box, Setting* setting)
{
    const QStringList names = setting != nullptr ? setting->enumeratorNames() : QStringList();
    const QVariantList allowed = setting != nullptr ? setting->allowedValues() : QVariantList();
    std::unique_ptr<Binding> binding
        = attach(box, setting, !names.isEmpty() || !allowed.isEmpty(), "QComboBox");
    box->clear();
    if (!names.isEmpty()) {
        for (const QString& name : names) {
            box->addItem(name, name);
        }
    } else {
        for (const QVariant& value : allowed) {
            box->addItem(value.toString(), value);
        }
    }
    binding->read = [box] { return box->currentData(); };
    binding->show = [box](const QVariant& value) { box->setCurrentIndex(box->findData(value)); };
    binding->connections.push_back(connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged),
                                           this,
                                           [this, bound = binding.get()] { edited(*bound); }));
    start(std::move(binding));
}

}  // namespace Zelkar::App
