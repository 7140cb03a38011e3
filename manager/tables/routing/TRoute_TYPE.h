#pragma once
// One route as the route file holds it; fields carry the file's field IDs 1 to 6 in this order.
#include <QString>

struct TRoute_TYPE {
    QString routeID;       // 1: running number in file order
    QString routeGrpID;    // 2: route group 1 to 64
    QString routeGrpName;  // 3: group name, only on the first route of a group
    QString routeCode;     // 4: dialled prefix, trailing "X" are wildcards
    QString routeDirect;   // 5: direction
    QString routeSendRule; // 6: sending rule
};
