/*
 * Decides, per port type code, which fields of a port record are locked, what a new record holds,
 * which editor each field offers, how the type-dependent headers read, and whether a typed value
 * is accepted. Every text is read at call time from the TPortVocabulary held by reference. That
 * vocabulary must therefore outlive the rules and be built before they are used, and a rebuilt
 * vocabulary shows through at once. check calls editor, so an item the column's own combo offers
 * passes the length and comma gate, and the per-field rules still run after it.
 */
#include "TPortTypeRules.h"

#include "Checks.h"
#include "TFixedTexts.h"
#include "TextKeys.h"

using namespace TPField;

namespace {
// Picks the types that headerLabels gives trunk headings; RADIOB is not among them and has its own
// branch there.
bool isTrunkLike(int type) {
    return type == TPType::LSTRUNK || type == TPType::PRIB || type == TPType::SS1B || type == TPType::BRIL ||
           type == TPType::SIPT;
}

// Returns true for an empty text, so an empty value passes every rule that uses this. With
// allowDash, "12-3" passes and "12a" does not.
bool allDigits(const QString& text, bool allowDash = false) {
    for (QChar c : text)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !(allowDash && c == QLatin1Char('-')))
            return false;
    return true;
}

// Blanks around the text are dropped before parsing, and an empty or non-numeric text fails toInt
// and is refused. For example, " 12 " gives 12 and passes 1..256, while "0" fails it.
bool intInRange(const QString& text, int lo, int hi) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= lo && n <= hi;
}

// Returns the items from first to last inclusive, or to the end when last is negative. Callers
// pass first = 1 to drop the empty entry the vocabulary keeps at index 0; for a ten-item list,
// from(list, 1, 6) keeps six items, indices 1 to 6.
QStringList from(const QStringList& list, int first, int last = -1) {
    if (last < 0) last = int(list.size()) - 1;
    return list.mid(first, last - first + 1);
}

EditorSpec combo(const QStringList& items) {
    EditorSpec e;
    e.kind = EditorKind::Combo;
    e.items = items;
    return e;
}

EditorSpec spin(int lo, int hi) {
    EditorSpec e;
    e.kind = EditorKind::Spin;
    e.spinMin = lo;
    e.spinMax = hi;
    return e;
}

// Item lists that are the same pack strings whatever the port's type.
struct PackItems {
    int fieldID;
    QVector<Txt::Key> keys;
};
// editor scans this table before its switch, so these fields get the same combo for every type,
// with texts read from the pack on each call.
const PackItems kPackItemFields[] = {
    {outOfService, {Txt::Yes411, Txt::TextNo412, Txt::Suspended}},
    {auxDev, {Txt::Yes413, Txt::TextNo414}},
    {insteadAnsPermit, {Txt::Allowed, Txt::Denied}},
    {noAnswerFlag,
     {Txt::NoDivert915, Txt::DivertOnNoAnswer, Txt::VoiceMailOnNoAnswer, Txt::FrontDeskOnNoAnswer}},
    {grpRingProtectFlag, {Txt::Protected, Txt::Unprotected}},
    {TerminalFlag, {Txt::AnalogPhone, Txt::FeaturePhone, Txt::IPPhone}},
    {RecordFlag, {Txt::TextOn427, Txt::Off428}},
    {SMSNotice_Flag, {Txt::TextOn427, Txt::Off428}},
    {PINCode_Flag, {Txt::TextOn427, Txt::Off428}},
    {CallerID, {Txt::Hidden, Txt::Shown}},
    {DirectOutTrunk, {Txt::Yes411, Txt::TextNo412}},
};

// Item texts come out in the order of keys; a key outside the pack yields the vocabulary's null
// text.
QStringList packTexts(const TPortVocabulary& v, const QVector<Txt::Key>& keys) {
    QStringList out;
    for (Txt::Key k : keys)
        out << v.s(k);
    return out;
}

// A pack text for a field of a record.
struct FieldText {
    int fieldID;
    Txt::Key key;
};

// Writes each text through the field pointer byID returns for its ID; a later entry for the same
// ID overwrites an earlier one.
void setTexts(TTP_Port_Type& r, const TPortVocabulary& v, std::initializer_list<FieldText> texts) {
    for (const FieldText& t : texts)
        *r.byID(t.fieldID) = v.s(t.key);
}

// The numbers every extension starts with.
void setExtensionNumbers(TTP_Port_Type& r) {
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");
    // Service class and the pickup and hunt groups start at 1, the lowest value check and the spin
    // editors accept; call time and both gains start at 0, which allDigits and the gain list both
    // accept.
    r.serviceCalss = one;
    r.maxConTime = zero;
    r.insteadAnsGrp = one;
    r.trunkGrp = one;
    r.inGain = zero;
    r.outGain = zero;
}

// The trunk group and outgoing direction a trunk-like port starts with.
void setTrunkNumbers(TTP_Port_Type& r) {
    // Both start at 1, inside the 1..256 range of the trunk spin editors.
    r.trunkGrp = QStringLiteral("1");
    r.outDirect = QStringLiteral("1");
}

EditorSpec serviceClassEditor(const TPortVocabulary& v, int type) {
    // For RADIOM this column holds a service type, offered without the list's empty first entry;
    // every other type is offered classes "1" to "32" as text.
    if (type == TPType::RADIOM) return combo(from(v.ListBox_TP_RADIOM_ServiceType, 1));
    QStringList classes;
    for (int i = 1; i <= 32; ++i)
        classes << QString::number(i);
    return combo(classes);
}

// The call-mode column means something else on trunks, digital lines, radio and clocked lines.
EditorSpec callModeEditor(const TPortVocabulary& v, int type) {
    // Every list is offered from index 1 to skip its empty lead. LSTRUNK stops at index 6, so the
    // last three trunk directions (DDID, VPN and the DID/DOD item) are offered only to the digital
    // and SIP trunk types below.
    switch (type) {
    case TPType::LSTRUNK:
        return combo(from(v.TP_TrunkDirect_ListBox, 1, 6));
    case TPType::PRIB:
    case TPType::BRIL:
    case TPType::SS1B:
    case TPType::SIPT:
        return combo(from(v.TP_TrunkDirect_ListBox, 1));
    case TPType::PRID:
        return combo(from(v.TP_DSLTYPE_ListBox, 1));
    case TPType::RADIOB:
        return combo(from(v.ListBox_TP_RADIOB_SendMode, 1));
    case TPType::RADIOM:
        return combo(from(v.ListBox_TP_RADIOM_SendMode, 1));
    case TPType::SS1S:
        return combo(from(v.ListBox_SS1S_ClockMode, 1));
    default:
        return combo(from(v.TP_Callmode_ListBox, 1));
    }
}
} // namespace

// Kept apart from readOnlyRule, so callers must lock these two on top of whatever a type's rule
// says.
QVector<int> TPortTypeRules::alwaysReadOnly() {
    return {oocupyTimeCount, PINCode_Flag};
}

TPortTypeRules::ReadOnlyRule TPortTypeRules::readOnlyRule(int type) {
    // Shared by the trunk-like types and RADIOB, which lock these extension settings and leave
    // every other field editable.
    const QVector<int> trunk = {maxConTime,       pwd,
                                serviceCalss,     busyDivertTelNos,
                                auxDev,           insteadAnsGrp,
                                insteadAnsPermit, busyDivertFlag,
                                noAnswerFlag,     grpRingProtectFlag,
                                TerminalFlag,     DirectOutTrunk};
    // When allExcept is true the list names the only editable fields; DTMF, for example, may edit
    // just the hardware port and the call mode.
    switch (type) {
    case TPType::ALU:
        return {false, {auxDev, cashMode}};
    case TPType::AMU:
    case TPType::SS1D:
    case TPType::IPBD:
    case TPType::NETBRI:
        return {false, {}};
    case TPType::DTMF:
        return {true, {PortIDRaw, callMode}};
    case TPType::DTEL_1:
        return {false, {cashMode}};
    case TPType::LSTRUNK:
    case TPType::PRIB:
    case TPType::SS1B:
    case TPType::BRIL:
    case TPType::SIPT:
    case TPType::RADIOB:
        return {false, trunk};
    case TPType::IVRA:
        return {true, {telNos, outOfService, trunkGrp, outDirect, VPN_Telnos_Long, PortIDRaw}};
    case TPType::GSM1:
        return {true, {telNos, busyDivertTelNos}};
    case TPType::PRID:
        return {true, {telNos, callMode, outOfService, VPN_Telnos_Long, VPN_Telnos_Short, PortIDRaw}};
    case TPType::PRIS:
    case TPType::MFC:
        return {true, {PortIDRaw}};
    case TPType::RADIOD:
        return {true, {VPN_Telnos_Short, PortIDRaw}};
    case TPType::RADIOM:
        return {true,
                {telNos, serviceCalss, busyDivertTelNos, pwd, VPN_Telnos_Short, callMode, PINCode_Flag,
                 busyDivertFlag, PortIDRaw}};
    case TPType::SS1S:
        return {true, {callMode, PortIDRaw}};
    case TPType::SIPU:
        return {false, {auxDev, cashMode, PortIDRaw}};
    default:
        return {true, {}}; // no type: nothing may be set
    }
}

TTP_Port_Type TPortTypeRules::defaultRecord(int type) const {
    TTP_Port_Type r;
    // Fields the switch leaves alone keep TTP_Port_Type's own defaults. An unknown type code still
    // gets a record, with an empty type text, since QList::value returns an empty string out of
    // range.
    r.portType = m_v.Type_ListBox.value(type);
    switch (type) {
    case TPType::ALU:
    case TPType::SIPU:
        setExtensionNumbers(r);
        setTexts(r, m_v,
                 {{callMode, Txt::Normal527},
                  {insteadAnsPermit, Txt::Allowed528},
                  {busyDivertFlag, Txt::BusyTone910},
                  {noAnswerFlag, Txt::NoDivert915},
                  {outOfService, Txt::TextNo531},
                  {grpRingProtectFlag, Txt::Unprotected532}});
        break;
    case TPType::DTEL_1:
        setExtensionNumbers(r);
        setTexts(r, m_v,
                 {{callMode, Txt::Normal533},
                  {insteadAnsPermit, Txt::Allowed534},
                  {busyDivertFlag, Txt::BusyTone},
                  {noAnswerFlag, Txt::NoDivert},
                  {outOfService, Txt::TextNo537},
                  {auxDev, Txt::TextNo538},
                  {grpRingProtectFlag, Txt::Unprotected539}});
        break;
    case TPType::LSTRUNK:
    case TPType::SIPT:
        setTrunkNumbers(r);
        setTexts(r, m_v,
                 {{callMode, Txt::BothWays540}, {cashMode, Txt::Billing541}, {outOfService, Txt::TextNo542}});
        break;
    case TPType::PRIB:
    case TPType::SS1B:
    case TPType::BRIL:
        setTrunkNumbers(r);
        setTexts(r, m_v,
                 {{callMode, Txt::BothWays543}, {cashMode, Txt::Billing544}, {outOfService, Txt::TextNo545}});
        // This runs after setTexts, so BRIL's "VPN" replaces the both-ways text. Of these three
        // types, only SS1B is left without a SIP user type.
        if (type == TPType::BRIL) r.callMode = QStringLiteral("VPN");
        if (type != TPType::SS1B) r.SIPType = QStringLiteral("1");
        break;
    case TPType::RADIOB:
        setTrunkNumbers(r);
        setTexts(r, m_v, {{outOfService, Txt::TextNo545}, {RecordFlag, Txt::TextOn}});
        // Index 2 of the radio trunk send-mode list is its DTMF overdial item.
        r.callMode = m_v.ListBox_TP_RADIOB_SendMode.value(2);
        r.inGain = QStringLiteral("0");
        r.outGain = QStringLiteral("0");
        break;
    case TPType::RADIOM:
        // RADIOM gets neither the trunk numbers nor pack texts; it starts with the DTMF dialling
        // send mode (index 2) and the voice service type (index 1).
        r.callMode = m_v.ListBox_TP_RADIOM_SendMode.value(2);
        r.serviceCalss = m_v.ListBox_TP_RADIOM_ServiceType.value(1);
        break;
    case TPType::IVRA:
        setTexts(r, m_v, {{outOfService, Txt::TextNo546}});
        break;
    case TPType::PRID:
        setTexts(r, m_v, {{outOfService, Txt::TextNo547}});
        break;
    case TPType::SS1S:
        setTexts(r, m_v, {{callMode, Txt::MasterClock}});
        break;
    default:
        break;
    }
    return r;
}

EditorSpec TPortTypeRules::editor(int id, int type) const {
    // Pack-item fields match here first, so for those IDs the switch below is never reached.
    for (const PackItems& f : kPackItemFields)
        if (f.fieldID == id) return combo(packTexts(m_v, f.keys));
    switch (id) {
    case portID:
        // The port number column gets no editor at all.
        return EditorSpec{EditorKind::None, {}, 0, 0, 0};
    case portType:
        return combo(m_v.Type_ListBox);
    case SubType:
        return combo(m_v.ListBox_SubType);
    case serviceCalss:
        return serviceClassEditor(m_v, type);
    case callMode:
        return callModeEditor(m_v, type);
    case insteadAnsGrp:
    case trunkGrp:
        return spin(1, 256);
    case outDirect:
        // Extensions type the office direction freely (digits and dashes, as check enforces), so
        // they get the default editor instead of a spin box.
        if (type == TPType::ALU || type == TPType::DTEL_1 || type == TPType::SIPU) return EditorSpec{};
        return spin(1, 256);
    case cashMode:
        return combo(from(m_v.TP_CashMode_ListBox, 1));
    case busyDivertFlag:
        // On radio terminals this column is busy detection, as its header says, so it offers
        // detection modes instead of busy actions.
        return type == TPType::RADIOM
                   ? combo(packTexts(m_v, {Txt::None, Txt::CarrierDetect, Txt::VOX, Txt::CORSignal}))
                   : combo(packTexts(m_v, {Txt::BusyTone910, Txt::DivertOnBusy, Txt::CallBackOnBusy,
                                           Txt::CampOnBusy, Txt::VoiceMailOnBusy}));
    case inGain:
    case outGain:
        // Both gain columns share one list, offered whole because it has no empty lead.
        return combo(m_v.TP_PORTGAIN_ListBox);
    case ForceInsert:
        return combo(m_v.TP_ForceInsert_ListBox);
    case ForceBreak:
        return combo(m_v.TP_ForceBreak_ListBox);
    case pwd:
    case VOIPPWD:
    case AgentSipPWD:
        return EditorSpec{EditorKind::Password, {}, 0, 0, 0};
    default:
        return EditorSpec{};
    }
}

QList<QPair<int, QString>> TPortTypeRules::headerLabels(int type) const {
    // Only headers whose wording depends on the row's type are returned, starting with five that
    // every type resets.
    auto str = [&](int key) { return m_v.s(key); };
    QList<QPair<int, QString>> h = {{VOIPUsername, str(Txt::VoIPUser)},
                                    {VOIPPWD, str(Txt::VoIPPassword)},
                                    {SIPType, str(Txt::SIPUserType)},
                                    {PortIDRaw, str(Txt::HardwarePort)},
                                    {SubType, str(Txt::TerminalSubType)}};
    // Types no branch names, including extensions, untyped rows and unknown codes, fall to the
    // final else and get the extension wording.
    if (isTrunkLike(type)) {
        h += {{hotTelNos, str(Txt::IncomingDestination)},
              {callMode, str(Txt::TrunkDirection)},
              {VPN_Telnos_Short, str(Txt::VPNShortNumber)},
              {VPN_Telnos_Long, str(Txt::VPNLongNumber)},
              {VOIPUsername, str(Txt::VoIPUser)},
              {VOIPPWD, str(Txt::VoIPPassword)},
              {SIPType, str(Txt::SIPUserType)}};
    } else if (type == TPType::GSM1) {
        h += {{busyDivertTelNos, str(Txt::WirelessNumber)}};
    } else if (type == TPType::PRID) {
        h += {{callMode, str(Txt::LineSide)},
              {VPN_Telnos_Short, QStringLiteral("DDID")},
              {VPN_Telnos_Long, QStringLiteral("DDOD")}};
    } else if (type == TPType::RADIOB) {
        h += {{hotTelNos, str(Txt::IncomingDestination)},
              {callMode, str(Txt::TrunkDirection)},
              {VPN_Telnos_Short, str(Txt::VPNShortNumber)}};
    } else if (type == TPType::RADIOM) {
        h += {{busyDivertTelNos, str(Txt::WirelessNumber)},
              {VPN_Telnos_Short, str(Txt::RadioNumber)},
              {callMode, str(Txt::SendMode)},
              {serviceCalss, str(Txt::ServiceType)},
              {busyDivertFlag, str(Txt::BusyDetection)}};
    } else if (type == TPType::SS1S) {
        h += {{callMode, str(Txt::ClockMode)}};
    } else {
        h += {{hotTelNos, str(Txt::HotLineNumber407)},       {callMode, str(Txt::CallMode408)},
              {busyDivertTelNos, str(Txt::DivertNumber409)}, {VPN_Telnos_Short, str(Txt::VPNShortNumber)},
              {VPN_Telnos_Long, str(Txt::VPNLongNumber)},    {serviceCalss, str(Txt::ServiceClass)},
              {busyDivertFlag, str(Txt::BusyAction)}};
    }
    return h;
}

TPortTypeRules::Check TPortTypeRules::check(int id, int type, const QString& text) const {
    // A refusal carries the pack text for key as its message.
    auto refuse = [&](int key) { return Check{false, m_v.s(key)}; };
    // The length limit is for typed text: an item the column's own list offers is always taken,
    // however a language words it.
    const int limit = id == AgentSipUsername ? 40 : 20;
    // A comma or an overlong text is only suspect. A 25-character combo item in a non-agent column
    // passes this gate, while the same text typed into a free column is refused as too long.
    const bool suspect = text.size() > limit || text.contains(QLatin1Char(','));
    if (suspect) {
        const EditorSpec e = editor(id, type);
        if (e.kind != EditorKind::Combo || !e.items.contains(text)) {
            // Length is reported before the comma, so an overlong text that also holds a comma
            // gets the length message.
            if (text.size() > limit)
                return refuse(id == AgentSipUsername ? Txt::AgentSIPUserName
                                                     : Txt::AtMost20CharactersAreAllowed);
            // The port file is written without quoting: a comma would shift every later field.
            return Check{false, TFixedTexts::text(TFixedTexts::CommaRefused)};
        }
    }
    switch (id) {
    case telNos:
        // The dial-digit rule is the one Checks applies; the clash with other ports' numbers is
        // left to the table.
        if (!Checks::isDialDigits(text)) return refuse(Txt::NumberMayHoldOnly);
        break;
    case maxConTime:
        // An empty call time passes, since allDigits accepts empty text.
        if (!allDigits(text)) return refuse(Txt::MaximumCallTimeMust);
        break;
    case busyDivertTelNos:
        if (!allDigits(text)) return refuse(Txt::DivertNumberMustBeDigitsOnly);
        break;
    case outDirect:
        // Only extensions are checked here; other types pick the direction from a 1..256 spin box.
        if ((type == TPType::ALU || type == TPType::DTEL_1 || type == TPType::SIPU) && !allDigits(text, true))
            return refuse(Txt::OfficeDirectionMayHold);
        break;
    case insteadAnsGrp:
        if (!intInRange(text, 1, 256)) return refuse(Txt::PickUpGroupMust);
        break;
    case trunkGrp:
        if (!intInRange(text, 1, 256)) return refuse(Txt::HuntGroupMustBe);
        break;
    case SIPType:
        // Empty, "0" and 1..16 are accepted; anything else is refused with an empty message, so no
        // text is shown.
        if (!text.isEmpty() && text != QLatin1String("0") && !intInRange(text, 1, 16))
            return Check{false, QString()};
        break;
    default:
        break;
    }
    // A default Check accepts with no message.
    return {};
}
