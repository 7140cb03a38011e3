#pragma once
// One route-class entry of a service class as the service-class file holds it.
#include <QString>

struct TSrvClass_TYPE {
    QString srvClassID;      // file field 1: class 1 to 32
    QString srvClassName;    // 2: only on the class's first line
    QString routeClass;      // 5: entry 1 to 64 within the class
    QString routeGrpID;      // 3: route group granted; empty when the entry is unused
    QString routeGrpName;    // not in the file: shown from the route table
    QString routePermitCtrl; // 4, bit 0: display text of the entry's switch 0
    QString routeCtrl_1;     // 4, bits 1 to 4: switches 1 to 4
    QString routeCtrl_2;
    QString routeCtrl_3;
    QString routeCtrl_4;
    QString defaultRouteCtrl; // 6: the class's five default switches as a bit mask
    QString defaultRouteCtrl_1;
    QString defaultRouteCtrl_2;
    QString defaultRouteCtrl_3;
    QString defaultRouteCtrl_4;
};
