#pragma once
// A property bag kept in a QSettings group (one key per property).
#include "IPropertyBag.h"

class QSettings;

class SettingsPropertyBag : public IPropertyBag {
public:
    // Uses `settings` (not owned) under `group`, e.g. "mtc1".
    SettingsPropertyBag(QSettings& settings, const QString& group);

    QVariant readProperty(const QString& name, const QVariant& defaultValue) const override;
    void writeProperty(const QString& name, const QVariant& value, const QVariant& defaultValue) override;
    bool contains(const QString& name) const;

private:
    QString key(const QString& name) const;

    QSettings& m_settings;
    QString m_group;
};
