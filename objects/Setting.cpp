#include <SettingsWrapper/Setting.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace Zelkar::App {

namespace {

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// Numbers compare as long double, which holds every 64-bit integer and every double.
bool asNumber(const QVariant& value, long double& number)
{
    if (detail::wholeNumber(value, number)) {
        return true;
    }
    bool ok = false;
    number = value.toDouble(&ok);
    return ok && value.userType() != QMetaType::Bool;
}

QString limitText(const QVariant& limit)
{
    return limit.toString();
}

}  // namespace

Setting::Setting(Passkey /*passkey*/, std::unique_ptr<detail::SettingAccess> access,
                 QString description, SettingConstraint constraint, QObject* parent)
    : QObject(parent), m_access(std::move(access)), m_key(QString::fromStdString(m_access->key())),
      m_description(std::move(description)), m_constraint(std::move(constraint)),
      m_default(m_access->defaultValue())
{
    // The limits and allowed values in the setting's own form, so that they compare with it.
    for (QVariant* limit : {&m_constraint.minimum, &m_constraint.maximum}) {
        if (limit->isValid()) {
            const QVariant converted = m_access->convert(*limit);
            *limit = converted.isValid() ? converted : *limit;
        }
    }
    long double number = 0;
    if (m_constraint.minimum.isValid() && asNumber(m_constraint.minimum, number)) {
        m_minimum = number;
    }
    if (m_constraint.maximum.isValid() && asNumber(m_constraint.maximum, number)) {
        m_maximum = number;
    }
    for (QVariant& allowed : m_constraint.allowed) {
        const QVariant converted = m_access->convert(allowed);
        if (!converted.isValid()) {
            throw std::invalid_argument("Setting '" + m_access->key()
                                        + "': an allowed value is not of its type");
        }
        allowed = converted;
    }
    if (const std::optional<QString> broken = constraintBrokenBy(m_default)) {
        throw std::invalid_argument("Setting '" + m_access->key() + "': its default is "
                                    + utf8(*broken));
    }
    m_lastSeen = value();
}

Setting::~Setting() = default;

std::optional<QString> Setting::constraintBrokenBy(const QVariant& converted) const
{
    long double number = 0;
    if ((m_minimum || m_maximum) && asNumber(converted, number)) {
        if (m_minimum && number < *m_minimum) {
            return QStringLiteral("below the minimum (%1)").arg(limitText(m_constraint.minimum));
        }
        if (m_maximum && number > *m_maximum) {
            return QStringLiteral("above the maximum (%1)").arg(limitText(m_constraint.maximum));
        }
    }
    if (!m_constraint.allowed.isEmpty() && !m_constraint.allowed.contains(converted)) {
        return QStringLiteral("not one of the allowed values");
    }
    return std::nullopt;
}

ReadResult<QVariant> Setting::tryGet() const
{
    try {
        QVariant stored = m_access->get();
        if (const std::optional<QString> broken = constraintBrokenBy(stored)) {
            return {m_default,
                    "Setting '" + m_access->key() + "': the stored value is " + utf8(*broken)};
        }
        return {std::move(stored), std::nullopt};
    } catch (const std::invalid_argument& error) {
        return {m_default, std::string(error.what())};
    } catch (const std::out_of_range& error) {
        return {m_default, std::string(error.what())};
    }
}

QVariant Setting::value() const
{
    return tryGet().value;
}

QVariant Setting::get() const
{
    ReadResult<QVariant> read = tryGet();
    if (read.error) {
        throw std::invalid_argument(*read.error);
    }
    return std::move(read.value);
}

std::optional<QString> Setting::whyRefused(const QVariant& value) const
{
    const QVariant converted = m_access->convert(value);
    if (!converted.isValid()) {
        return QStringLiteral("not a value of type %1").arg(typeName());
    }
    return constraintBrokenBy(converted);
}

void Setting::set(const QVariant& value)
{
    const QVariant converted = m_access->convert(value);
    const std::optional<QString> refusal = converted.isValid()
        ? constraintBrokenBy(converted)
        : std::optional<QString>(QStringLiteral("not a value of type %1").arg(typeName()));
    if (refusal) {
        throw std::invalid_argument("Setting '" + m_access->key() + "': " + utf8(*refusal));
    }
    m_access->set(converted);
    refresh(Source::ThisProgram);
}

void Setting::setValue(const QVariant& value)
{
    try {
        set(value);
    } catch (const std::invalid_argument& error) {
        Q_EMIT writeRefused(QString::fromUtf8(error.what()));
        // A binding that wrote the refused value shows what is stored again.
        Q_EMIT valueChanged();
    }
}

void Setting::reset()
{
    m_access->reset();
    refresh(Source::ThisProgram);
}

void Setting::refresh(Source source)
{
    QVariant now = value();
    if (now == m_lastSeen) {
        return;
    }
    m_lastSeen = std::move(now);
    Q_EMIT valueChanged();
    Q_EMIT changed(m_lastSeen, source);
}

QVariant Setting::defaultValue() const
{
    return m_default;
}
bool Setting::isDefault() const
{
    return value() == m_default;
}
QString Setting::key() const
{
    return m_key;
}
QString Setting::typeName() const
{
    return m_access->typeName();
}
QString Setting::description() const
{
    return m_description;
}
QVariant Setting::minimum() const
{
    return m_constraint.minimum;
}
QVariant Setting::maximum() const
{
    return m_constraint.maximum;
}
QVariantList Setting::allowedValues() const
{
    return m_constraint.allowed;
}
QStringList Setting::enumeratorNames() const
{
    return m_access->names();
}

}  // namespace Zelkar::App
