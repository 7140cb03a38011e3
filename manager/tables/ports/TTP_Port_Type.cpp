/*
 * Looks up a port record's text fields by numeric field ID through a table of member pointers,
 * which is built once into an array indexed by ID. byID answers the stored member, and shownByID
 * answers the `_UI` twin for the three password IDs. Callers can then read or write any field of a
 * TTP_Port_Type generically, by the ID its file header and grid column carry.
 */
#include "TTP_Port_Type.h"

#include <array>

namespace {
using Member = QString TTP_Port_Type::*;

// The member that holds each field (the stored value for the passwords).
struct FieldMember {
    int fieldID;
    Member member;
};
// Each fieldID must be below TPField::Count, because membersByID indexes its array with it
// unchecked. A repeated ID would keep the later member. The `_UI` members are absent here, so byID
// never reaches them.
const FieldMember kFieldMembers[] = {
    {TPField::portID, &TTP_Port_Type::portID},
    {TPField::telNos, &TTP_Port_Type::telNos},
    {TPField::userName, &TTP_Port_Type::userName},
    {TPField::portType, &TTP_Port_Type::portType},
    {TPField::devActive, &TTP_Port_Type::devActive},
    {TPField::serviceCalss, &TTP_Port_Type::serviceCalss},
    {TPField::maxConTime, &TTP_Port_Type::maxConTime},
    {TPField::pwd, &TTP_Port_Type::pwd},
    {TPField::oocupyTimeCount, &TTP_Port_Type::oocupyTimeCount},
    {TPField::outOfService, &TTP_Port_Type::outOfService},
    {TPField::callMode, &TTP_Port_Type::callMode},
    {TPField::hotTelNos, &TTP_Port_Type::hotTelNos},
    {TPField::busyDivertTelNos, &TTP_Port_Type::busyDivertTelNos},
    {TPField::auxDev, &TTP_Port_Type::auxDev},
    {TPField::outDirect, &TTP_Port_Type::outDirect},
    {TPField::insteadAnsGrp, &TTP_Port_Type::insteadAnsGrp},
    {TPField::insteadAnsPermit, &TTP_Port_Type::insteadAnsPermit},
    {TPField::trunkGrp, &TTP_Port_Type::trunkGrp},
    {TPField::cashMode, &TTP_Port_Type::cashMode},
    {TPField::busyDivertFlag, &TTP_Port_Type::busyDivertFlag},
    {TPField::noAnswerFlag, &TTP_Port_Type::noAnswerFlag},
    {TPField::grpRingProtectFlag, &TTP_Port_Type::grpRingProtectFlag},
    {TPField::CallerID, &TTP_Port_Type::CallerID},
    {TPField::inGain, &TTP_Port_Type::inGain},
    {TPField::outGain, &TTP_Port_Type::outGain},
    {TPField::TerminalFlag, &TTP_Port_Type::TerminalFlag},
    {TPField::RecordFlag, &TTP_Port_Type::RecordFlag},
    {TPField::VPN_Telnos_Short, &TTP_Port_Type::VPN_Telnos_Short},
    {TPField::VPN_Telnos_Long, &TTP_Port_Type::VPN_Telnos_Long},
    {TPField::ForceInsert, &TTP_Port_Type::ForceInsert},
    {TPField::ForceBreak, &TTP_Port_Type::ForceBreak},
    {TPField::SMSNotice_NUMs, &TTP_Port_Type::SMSNotice_NUMs},
    {TPField::SMSNotice_Flag, &TTP_Port_Type::SMSNotice_Flag},
    {TPField::PINCode_Flag, &TTP_Port_Type::PINCode_Flag},
    {TPField::DirectOutTrunk, &TTP_Port_Type::DirectOutTrunk},
    {TPField::VOIPUsername, &TTP_Port_Type::VOIPUsername},
    {TPField::VOIPPWD, &TTP_Port_Type::VOIPPWD},
    {TPField::SIPType, &TTP_Port_Type::SIPType},
    {TPField::PortIDRaw, &TTP_Port_Type::PortIDRaw},
    {TPField::VersionID, &TTP_Port_Type::VersionID},
    {TPField::AgentSipUsername, &TTP_Port_Type::AgentSipUsername},
    {TPField::AgentSipPWD, &TTP_Port_Type::AgentSipPWD},
    {TPField::SubType, &TTP_Port_Type::SubType},
};

// The members indexed by field ID; IDs without a field hold a null member pointer.
const std::array<Member, TPField::Count>& membersByID() {
    // A function-local static, filled by the lambda once on the first call; C++ guarantees that
    // single initialisation even when first calls race.
    static const std::array<Member, TPField::Count> byID = [] {
        // The empty braces value-initialise every slot to a null member pointer, so unlisted IDs
        // such as 0, 7, 12 and 16 stay null.
        std::array<Member, TPField::Count> table{};
        for (const FieldMember& f : kFieldMembers)
            table[f.fieldID] = f.member;
        return table;
    }();
    return byID;
}
} // namespace

QString* TTP_Port_Type::byID(int id) {
    // Keeps the array access in bounds: -1 or 53 answers nullptr rather than reading past the
    // table.
    if (id < 0 || id >= TPField::Count) return nullptr;
    const Member m = membersByID()[std::size_t(id)];
    // The pointer addresses the member inside this record, so writing through it changes the port;
    // ID 7 has no member and gives nullptr.
    return m ? &(this->*m) : nullptr;
}

QString* TTP_Port_Type::shownByID(int id) {
    // Password IDs 9, 45 and 50 go to their `_UI` twins; every other ID, including unknown ones,
    // answers exactly what byID does.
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
