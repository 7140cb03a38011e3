#pragma once
// One SIP user type: the settings a port refers to by type number (1..16).
#include <QString>

struct TSIPType_Record {
    int ID = 0;
    QString Auth_Name;
    int Fax_Correct = 1;
    int Fax_Rate = 5;
    int Fax_Mode = 2;
    int HS_Red = 1;
    int LS_Red = 0;
    int DTMF_Mode = 2;
    int B_Rate = 0;
    int SIPURI = 0;
    int RegByAuth = 1;
    int PRACK_ACK = 0;
    int CASE_I = 0;
    int RegRefreshTime = 600;
    int OutDirect = 1;
};
