#pragma once
// One port as plain texts: the record that passes between the port file and the port grid.
// Coded fields hold display texts; the three passwords hold the stored (encrypted) values and
// their `_UI` twins what the grid shows.
#include <QString>

// Field IDs: they tie a field to its header cell in the port file ("_%.3d") and to its grid column.
namespace TPField {
constexpr int Count = 53; // IDs 0..52
constexpr int portID = 1;
constexpr int telNos = 2;
constexpr int userName = 3;
constexpr int portType = 4;
constexpr int devActive = 5;
constexpr int serviceCalss = 6;
constexpr int maxConTime = 8;
constexpr int pwd = 9;
constexpr int oocupyTimeCount = 10;
constexpr int outOfService = 11;
constexpr int callMode = 13;
constexpr int hotTelNos = 14;
constexpr int busyDivertTelNos = 15;
constexpr int auxDev = 17;
constexpr int outDirect = 18;
constexpr int insteadAnsGrp = 19;
constexpr int insteadAnsPermit = 20;
constexpr int trunkGrp = 21;
constexpr int cashMode = 22;
constexpr int busyDivertFlag = 23;
constexpr int noAnswerFlag = 24;
constexpr int grpRingProtectFlag = 25;
constexpr int CallerID = 26;
constexpr int inGain = 28;
constexpr int outGain = 29;
constexpr int TerminalFlag = 30;
constexpr int RecordFlag = 35;
constexpr int VPN_Telnos_Short = 36;
constexpr int VPN_Telnos_Long = 37;
constexpr int ForceInsert = 38;
constexpr int ForceBreak = 39;
constexpr int SMSNotice_NUMs = 40;
constexpr int SMSNotice_Flag = 41;
constexpr int PINCode_Flag = 42;
constexpr int DirectOutTrunk = 43;
constexpr int VOIPUsername = 44;
constexpr int VOIPPWD = 45;
constexpr int SIPType = 46;
constexpr int PortIDRaw = 47;
constexpr int VersionID = 48;
constexpr int AgentSipUsername = 49;
constexpr int AgentSipPWD = 50;
constexpr int SubType = 51;
} // namespace TPField

struct TTP_Port_Type {
    QString portID;
    QString portType;
    QString SubType;
    QString telNos;
    QString userName;
    QString pwd;
    QString pwd_UI;
    QString devActive;
    QString serviceCalss;
    QString maxConTime;
    QString oocupyTimeCount;
    QString outOfService;
    QString callMode;
    QString hotTelNos;
    QString busyDivertTelNos;
    QString auxDev;
    QString outDirect;
    QString insteadAnsGrp;
    QString insteadAnsPermit;
    QString trunkGrp;
    QString cashMode;
    QString busyDivertFlag;
    QString noAnswerFlag;
    QString grpRingProtectFlag;
    QString inGain;
    QString outGain;
    QString TerminalFlag;
    QString RecordFlag;
    QString VPN_Telnos_Short;
    QString VPN_Telnos_Long;
    QString ForceInsert;
    QString ForceBreak;
    QString CallerID;
    QString SMSNotice_NUMs;
    QString SMSNotice_Flag;
    QString PINCode_Flag;
    QString DirectOutTrunk;
    QString VOIPUsername;
    QString VOIPPWD;
    QString VOIPPWD_UI;
    QString AgentSipUsername;
    QString AgentSipPWD;
    QString AgentSipPWD_UI;
    QString SIPType;
    QString PortIDRaw;
    QString VersionID;

    // The field with this ID (the stored value for the passwords); nullptr for IDs without a field.
    QString* byID(int id);
    const QString* byID(int id) const { return const_cast<TTP_Port_Type*>(this)->byID(id); }
    // What the grid shows for the field: the `_UI` text for the passwords, else the field itself.
    QString* shownByID(int id);
    const QString* shownByID(int id) const { return const_cast<TTP_Port_Type*>(this)->shownByID(id); }
};
