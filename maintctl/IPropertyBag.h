#pragma once
// Persistence of the control's properties through its container. Like the container's property
// bag, a write with a value equal to its default stores nothing (and drops a stored value), and a
// read of a missing name gives the default.
#include <QString>
#include <QVariant>

class IPropertyBag {
public:
    virtual ~IPropertyBag() = default;
    virtual QVariant readProperty(const QString& name, const QVariant& defaultValue) const = 0;
    virtual void writeProperty(const QString& name, const QVariant& value, const QVariant& defaultValue) = 0;
};
