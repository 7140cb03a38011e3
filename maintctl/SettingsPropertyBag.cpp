/*
 * Maps each property name to a QSettings key, prefixed by the group unless the group is empty. It
 * keeps the bag's default rules: a value equal to its default is removed from the settings, and a
 * missing key reads as the default.
 */
#include "SettingsPropertyBag.h"

#include <QSettings>

SettingsPropertyBag::SettingsPropertyBag(QSettings& settings, const QString& group)
    : m_settings(settings), m_group(group) {}

QString SettingsPropertyBag::key(const QString& name) const {
    return m_group.isEmpty() ? name : m_group + QLatin1Char('/') + name;
}

QVariant SettingsPropertyBag::readProperty(const QString& name, const QVariant& defaultValue) const {
    const QVariant v = m_settings.value(key(name));
    if (!v.isValid()) return defaultValue;
    QVariant converted = v;
    // A stored value comes back as the default's type when the conversion works; for example, a
    // stored "5" read against an int default of 0 gives 5. Otherwise the raw stored value is
    // returned.
    if (defaultValue.isValid() && converted.convert(defaultValue.metaType())) return converted;
    return v;
}

void SettingsPropertyBag::writeProperty(const QString& name, const QVariant& value,
                                        const QVariant& defaultValue) {
    if (value == defaultValue)
        m_settings.remove(key(name));
    else
        m_settings.setValue(key(name), value);
}

bool SettingsPropertyBag::contains(const QString& name) const {
    return m_settings.contains(key(name));
}
