#pragma once
// The login parameters of the workstation, kept in ini/sys.ini ("loginParam" and "sys"/"isK2400").
#include <QString>

struct TloginParam {
    QString hostIP = QStringLiteral("192.168.0.235");
    int hostPort = 5003; // "loginParam"/"hostPort": a switch behind a tunnel or NAT listens elsewhere
    QString longinName = QStringLiteral("admin");
    QString passWord;
    bool isK2400 = false;
};
