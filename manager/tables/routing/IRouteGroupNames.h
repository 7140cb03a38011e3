#pragma once
// The route groups' names as the route table's group grid holds them; the service classes show
// them beside their entries without reaching into the route table.
#include <QString>

class IRouteGroupNames {
public:
    virtual ~IRouteGroupNames() = default;
    // The name of route group g (1 to 64); empty for an unnamed or unknown group.
    virtual QString groupName(int g) const = 0;
};
