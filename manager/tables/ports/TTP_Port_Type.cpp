#include "TTP_Port_Type.h"

QString* TTP_Port_Type::byID(int id) {
    switch (id) {
    case TPField::portID:
        return &portID;
    case TPField::telNos:
        return &telNos;
    case TPField::userName:
        return &userName;
    case TPField::portType:
        return &portType;
    case TPField::devActive:
        return &devActive;
    case TPField::serviceCalss:
        return &serviceCalss;
    case TPField::maxConTime:
        return &maxConTime;
    case TPField::pwd:
        return &pwd;
    case TPField::oocupyTimeCount:
        return &oocupyTimeCount;
    case TPField::outOfService:
        return &outOfService;
    case TPField::callMode:
        return &callMode;
    case TPField::hotTelNos:
        return &hotTelNos;
    case TPField::busyDivertTelNos:
        return &busyDivertTelNos;
    case TPField::auxDev:
        return &auxDev;
    case TPField::outDirect:
        return &outDirect;
    case TPField::insteadAnsGrp:
        return &insteadAnsGrp;
    case TPField::insteadAnsPermit:
        return &insteadAnsPermit;
    case TPField::trunkGrp:
        return &trunkGrp;
    case TPField::cashMode:
        return &cashMode;
    case TPField::busyDivertFlag:
        return &busyDivertFlag;
    case TPField::noAnswerFlag:
        return &noAnswerFlag;
    case TPField::grpRingProtectFlag:
        return &grpRingProtectFlag;
    case TPField::CallerID:
        return &CallerID;
    case TPField::inGain:
        return &inGain;
    case TPField::outGain:
        return &outGain;
    case TPField::TerminalFlag:
        return &TerminalFlag;
    case TPField::RecordFlag:
        return &RecordFlag;
    case TPField::VPN_Telnos_Short:
        return &VPN_Telnos_Short;
    case TPField::VPN_Telnos_Long:
        return &VPN_Telnos_Long;
    case TPField::ForceInsert:
        return &ForceInsert;
    case TPField::ForceBreak:
        return &ForceBreak;
    case TPField::SMSNotice_NUMs:
        return &SMSNotice_NUMs;
    case TPField::SMSNotice_Flag:
        return &SMSNotice_Flag;
    case TPField::PINCode_Flag:
        return &PINCode_Flag;
    case TPField::DirectOutTrunk:
        return &DirectOutTrunk;
    case TPField::VOIPUsername:
        return &VOIPUsername;
    case TPField::VOIPPWD:
        return &VOIPPWD;
    case TPField::SIPType:
        return &SIPType;
    case TPField::PortIDRaw:
        return &PortIDRaw;
    case TPField::VersionID:
        return &VersionID;
    case TPField::AgentSipUsername:
        return &AgentSipUsername;
    case TPField::AgentSipPWD:
        return &AgentSipPWD;
    case TPField::SubType:
        return &SubType;
    default:
        return nullptr;
    }
}

QString* TTP_Port_Type::shownByID(int id) {
    switch (id) {
    case TPField::pwd:
        return &pwd_UI;
    case TPField::VOIPPWD:
        return &VOIPPWD_UI;
    case TPField::AgentSipPWD:
        return &AgentSipPWD_UI;
    default:
        return byID(id);
    }
}
