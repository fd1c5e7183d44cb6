#include <SettingsWrapper/SettingsBinder.h>

#include "Binding_p.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace Zelkar::App {

SettingsBinder::SettingsBinder(Mode mode, QObject* parent) : QObject(parent), m_mode(mode) {}

SettingsBinder::~SettingsBinder() = default;

SettingsBinder::Mode SettingsBinder::mode() const
{
    return m_mode;
}

bool SettingsBinder::hasChanges() const
{
    return std::any_of(m_bindings.begin(), m_bindings.end(),
                       [](const std::unique_ptr<Binding>& binding) { return binding->pending(); });
}

std::unique_ptr<SettingsBinder::Binding> SettingsBinder::attach(QWidget* widget, Setting* setting,
                                                                bool fits, const char* kind) const
{
    if (widget == nullptr || setting == nullptr) {
        throw std::invalid_argument(std::string("SettingsBinder: a ") + kind
                                    + " and a setting are needed");
    }
    const std::string key = setting->key().toUtf8().toStdString();
    if (std::any_of(m_bindings.begin(), m_bindings.end(),
                    [widget](const std::unique_ptr<Binding>& binding) {
                        return binding->widget == widget;
                    })) {
        throw std::invalid_argument("SettingsBinder: the " + std::string(kind) + " for '" + key
                                    + "' is bound already");
    }
    if (!fits) {
        throw std::invalid_argument("SettingsBinder: setting '" + key + "' ("
                                    + setting->typeName().toUtf8().toStdString()
                                    + ") cannot be shown in a " + kind);
    }
    return std::make_unique<Binding>(widget, setting);
}

// The binding's widget is set up and its edit signal connected (bind()): it now follows the
// setting.
void SettingsBinder::start(std::unique_ptr<Binding> made)
{
    Binding& binding = *made;
    m_bindings.push_back(std::move(made));
    binding.connections.push_back(connect(binding.setting, &Setting::changed, this,
                                          [this, &binding] { settingChanged(binding); }));
    for (QObject* end :
         {static_cast<QObject*>(binding.widget), static_cast<QObject*>(binding.setting)}) {
        binding.connections.push_back(
            connect(end, &QObject::destroyed, this, [this, &binding] { forget(&binding); }));
    }
    load(binding);
    updateHasChanges();
}

void SettingsBinder::show(Binding& binding, const QVariant& value)
{
    const QScopedValueRollback<bool> showing(m_showing, true);
    binding.show(value);
}

void SettingsBinder::load(Binding& binding)
{
    const ReadResult<QVariant> stored = binding.setting->tryGet();
    show(binding, stored.value);
    binding.loaded = binding.read();
    binding.resetPending = false;
    // A live binding writes edits only: it leaves an unusable value to the next edit.
    binding.unusable = m_mode == Mode::OnApply && stored.error.has_value();
}

void SettingsBinder::edited(Binding& binding)
{
    if (m_showing) {
        return;
    }
    binding.resetPending = false;
    if (m_mode == Mode::Live) {
        write(binding);  // a refusal is signalled
    }
    updateHasChanges();
}

void SettingsBinder::settingChanged(Binding& binding)
{
    if (m_writing == &binding) {
        return;
    }
    if (binding.edited()) {
        binding.loaded = QVariant();
    } else {
        load(binding);
    }
    updateHasChanges();
}

// Emits writeRefused last: its slots may end the binding.
std::optional<SettingsBinder::Refusal> SettingsBinder::write(Binding& binding)
{
    const QScopedValueRollback<const Binding*> writing(m_writing, &binding);
    if (binding.resetPending) {
        binding.setting->reset();
        if (isBound(&binding)) {  // the change signal's slots may have ended it
            load(binding);
        }
        return std::nullopt;
    }
    const QVariant value = binding.read();
    if (std::optional<QString> reason = binding.setting->whyRefused(value)) {
        Refusal refusal{binding.setting, std::move(*reason)};
        Q_EMIT writeRefused(refusal.setting, refusal.reason);
        return refusal;
    }
    binding.setting->set(value);
    if (isBound(&binding)) {
        // The widget holds the stored value now; it is not shown again, which would move a
        // line edit's cursor.
        binding.loaded = value;
        binding.unusable = false;
    }
    return std::nullopt;
}

std::vector<SettingsBinder::Refusal> SettingsBinder::apply()
{
    std::vector<Refusal> refusals;
    for (Binding* binding : snapshot()) {
        if (isBound(binding) && binding->pending()) {
            if (std::optional<Refusal> refusal = write(*binding)) {
                refusals.push_back(std::move(*refusal));
            }
        }
    }
    updateHasChanges();
    return refusals;
}

void SettingsBinder::cancel()
{
    for (Binding* binding : snapshot()) {
        if (isBound(binding)) {
            load(*binding);
        }
    }
    updateHasChanges();
}

void SettingsBinder::restoreDefaults()
{
    for (Binding* binding : snapshot()) {
        if (!isBound(binding)) {
            continue;
        }
        if (m_mode == Mode::Live) {
            const QScopedValueRollback<const Binding*> writing(m_writing, binding);
            binding->setting->reset();
            load(*binding);
            continue;
        }
        show(*binding, binding->setting->defaultValue());
        binding->resetPending = binding->unusable || !binding->setting->isDefault();
        if (!binding->resetPending) {
            // The stored value reads as the default: the widget shows it.
            binding->loaded = binding->read();
        }
    }
    updateHasChanges();
}

void SettingsBinder::forget(const Binding* binding)
{
    m_bindings.erase(std::remove_if(m_bindings.begin(), m_bindings.end(),
                                    [binding](const std::unique_ptr<Binding>& bound) {
                                        return bound.get() == binding;
                                    }),
                     m_bindings.end());
    // No signal: a binding ends as its dialog is destroyed, whose slots must not run then.
    m_hasChanges = hasChanges();
}

// The slots of the signals that a pass over the bindings emits may destroy widgets, which ends
// their bindings: a pass goes over a copy and skips the bindings that ended.
std::vector<SettingsBinder::Binding*> SettingsBinder::snapshot() const
{
    std::vector<Binding*> bindings;
    bindings.reserve(m_bindings.size());
    for (const std::unique_ptr<Binding>& binding : m_bindings) {
        bindings.push_back(binding.get());
    }
    return bindings;
}

bool SettingsBinder::isBound(const Binding* binding) const
{
    return std::any_of(
        m_bindings.begin(), m_bindings.end(),
        [binding](const std::unique_ptr<Binding>& bound) { return bound.get() == binding; });
}

void SettingsBinder::updateHasChanges()
{
    const bool now = hasChanges();
    if (now != m_hasChanges) {
        m_hasChanges = now;
        Q_EMIT hasChangesChanged(now);
    }
}

}  // namespace Zelkar::App
