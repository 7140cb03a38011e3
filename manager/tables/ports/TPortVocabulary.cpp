/*
 * Holds every text the port table shows: field names, column headers, the type lists and each
 * column's item list, all drawn from a language pack. build copies the pack's strings, or the null
 * text when there is no pack, pads them to the pack's count and then rebuilds every derived list
 * from them. After a language change build must run again before the lists are read. Most item
 * lists keep an empty entry at index 0 that the rules drop when offering them, and the column
 * layout and the header list run in step, one field per column.
 */
#include "TPortVocabulary.h"

#include "TFixedTexts.h"
#include "TLanguage_Pack.h"
#include "TextFill.h"
#include "TextKeys.h"

namespace {
constexpr int kLangCount = TLanguage_Pack::StrCount;
// Shown for any pack key that is out of range or not filled, so a missing text reads as "(Null)"
// and not as empty.
const QString kNull = QStringLiteral("(Null)");

// The pack string that names each field.
struct FieldNameKey {
    int fieldID;
    int key;
};
// Indexes TPFieldNames by field ID, so every ID here must lie below TPField::Count.
const FieldNameKey kFieldNameKeys[] = {
    {TPField::portID, Txt::Port301},
    {TPField::portType, Txt::PortType302},
    {TPField::telNos, Txt::Number303},
    {TPField::userName, Txt::UserName304},
    {TPField::devActive, Txt::DeviceActive},
    {TPField::serviceCalss, Txt::ServiceClass306},
    {TPField::maxConTime, Txt::MaxCallTime307},
    {TPField::pwd, Txt::Password308},
    {TPField::oocupyTimeCount, Txt::OccupationCount309},
    {TPField::outOfService, Txt::OutOfService310},
    {TPField::callMode, Txt::CallMode311},
    {TPField::hotTelNos, Txt::HotLineNumber312},
    {TPField::busyDivertTelNos, Txt::DivertNumber313},
    {TPField::auxDev, Txt::SubordinateExt314},
    {TPField::outDirect, Txt::OfficeDirection315},
    {TPField::insteadAnsGrp, Txt::PickUpGroup316},
    {TPField::insteadAnsPermit, Txt::PickUpPermitted317},
    {TPField::trunkGrp, Txt::HuntGroup318},
    {TPField::cashMode, Txt::BillingMode319},
    {TPField::busyDivertFlag, Txt::BusyAction320},
    {TPField::noAnswerFlag, Txt::NoAnswerDivert321},
    {TPField::grpRingProtectFlag, Txt::GroupProtection322},
    {TPField::CallerID, Txt::CallerDisplay},
    {TPField::inGain, Txt::InputGain323},
    {TPField::outGain, Txt::OutputGain324},
    {TPField::TerminalFlag, Txt::Terminal},
    {TPField::RecordFlag, Txt::Recording326},
    {TPField::VPN_Telnos_Short, Txt::VPNShortNumber},
    {TPField::VPN_Telnos_Long, Txt::VPNLongNumber},
    {TPField::ForceInsert, Txt::BargeIn},
    {TPField::ForceBreak, Txt::ForcedRelease},
    {TPField::SMSNotice_NUMs, Txt::SMSNoticeNumbers},
    {TPField::SMSNotice_Flag, Txt::SMSNotice},
    {TPField::PINCode_Flag, Txt::PINLock},
    {TPField::DirectOutTrunk, Txt::DirectTrunk},
    {TPField::VOIPUsername, Txt::VoIPUser},
    {TPField::VOIPPWD, Txt::VoIPPassword},
    {TPField::SIPType, Txt::SIPUserType},
    {TPField::PortIDRaw, Txt::HardwarePort},
    {TPField::VersionID, Txt::Version},
    {TPField::AgentSipUsername, Txt::AgentSIPUser},
    {TPField::AgentSipPWD, Txt::AgentSIPPassword},
    {TPField::SubType, Txt::TerminalSubType},
};
} // namespace

// Position c is the field shown in column c. buildColumnHeaders lists the headers in the same
// order, so the two must change together.
const int TPortVocabulary::kColumnFieldIDs[kColumnCount] = {
    TPField::portID,
    TPField::portType,
    TPField::PortIDRaw,
    TPField::SubType,
    TPField::telNos,
    TPField::VPN_Telnos_Short,
    TPField::PINCode_Flag,
    TPField::VPN_Telnos_Long,
    TPField::VOIPUsername,
    TPField::VOIPPWD,
    TPField::SIPType,
    TPField::AgentSipUsername,
    TPField::AgentSipPWD,
    TPField::pwd,
    TPField::userName,
    TPField::serviceCalss,
    TPField::callMode,
    TPField::hotTelNos,
    TPField::busyDivertFlag,
    TPField::noAnswerFlag,
    TPField::busyDivertTelNos,
    TPField::auxDev,
    TPField::insteadAnsGrp,
    TPField::insteadAnsPermit,
    TPField::trunkGrp,
    TPField::cashMode,
    TPField::maxConTime,
    TPField::outOfService,
    TPField::outDirect,
    TPField::oocupyTimeCount,
    TPField::grpRingProtectFlag,
    TPField::inGain,
    TPField::outGain,
    TPField::TerminalFlag,
    TPField::RecordFlag,
    TPField::ForceInsert,
    TPField::ForceBreak,
    TPField::CallerID,
    TPField::SMSNotice_NUMs,
    TPField::SMSNotice_Flag,
    TPField::DirectOutTrunk,
    TPField::VersionID,
};

TPortVocabulary::TPortVocabulary() {
    // With no strings, build pads every pack slot with the null text, so all texts read "(Null)"
    // until a language is built.
    build(QStringList());
}

// A null pack yields the null text in every slot.
void TPortVocabulary::build(const TLanguage_Pack* lang) {
    QStringList strs;
    strs.reserve(kLangCount);
    for (int n = 0; n < kLangCount; ++n)
        strs << (lang ? lang->str(n) : kNull);
    build(strs);
}

QString TPortVocabulary::s(int n) const {
    // Negative or out-of-range keys read as the null text instead of failing.
    return n >= 0 && n < m_str.size() ? m_str[n] : kNull;
}

QString TPortVocabulary::fmt(int n, const QStringList& args) const {
    // Fills args into pack string n through TextFill; an unknown n fills the null text.
    return TextFill::fill(s(n), args);
}

int TPortVocabulary::indexOf(const QStringList& list, const QString& text) {
    // The comparison ignores case; the first match wins, and an empty list or no match gives -1.
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TPortVocabulary::layoutColumn(int fieldID) {
    // Searches the layout linearly and returns -1 for a field that has a name but no column, such
    // as devActive.
    for (int c = 0; c < kColumnCount; ++c)
        if (kColumnFieldIDs[c] == fieldID) return c;
    return -1;
}

void TPortVocabulary::build(const QStringList& langStrs) {
    // Strings beyond the pack's count are kept, and a short list is padded so every key up to the
    // count resolves.
    m_str = langStrs;
    while (m_str.size() < kLangCount)
        m_str << kNull;
    // The derived lists all read through s(), so they must be built after the copy into m_str.
    buildFieldNames();
    buildColumnHeaders();
    buildTypeLists();
    buildItemLists();
}

void TPortVocabulary::buildFieldNames() {
    // IDs without a field read "null", ID 52 stays empty.
    TPFieldNames = QVector<QString>(TPField::Count, QStringLiteral("null")).toList();
    // Only the fields listed in kFieldNameKeys get a pack text.
    for (const FieldNameKey& f : kFieldNameKeys)
        TPFieldNames[f.fieldID] = s(f.key);
    TPFieldNames[52] = QString();
}

void TPortVocabulary::buildColumnHeaders() {
    // There is one header for each entry of kColumnFieldIDs, in the same order; "Terminal" stays
    // literal in every language.
    tpFields_ListBox = {s(Txt::Port),
                        s(Txt::PortType140),
                        s(Txt::HardwarePort),
                        s(Txt::TerminalSubType),
                        s(Txt::Number),
                        s(Txt::VPNShortNumber),
                        s(Txt::PINLock),
                        s(Txt::VPNLongNumber),
                        s(Txt::VoIPUser),
                        s(Txt::VoIPPassword),
                        s(Txt::SIPUserType),
                        s(Txt::AgentSIPUser),
                        s(Txt::AgentSIPPassword),
                        s(Txt::Password142),
                        s(Txt::UserName143),
                        s(Txt::ServiceClass),
                        s(Txt::CallMode),
                        s(Txt::HotLineNumber),
                        s(Txt::BusyAction),
                        s(Txt::NoAnswerDivert),
                        s(Txt::DivertNumber),
                        s(Txt::SubordinateExt),
                        s(Txt::PickUpGroup),
                        s(Txt::PickUpPermitted),
                        s(Txt::HuntGroup),
                        s(Txt::BillingMode),
                        s(Txt::MaxCallTime),
                        s(Txt::OutOfService),
                        s(Txt::OfficeDirection),
                        s(Txt::OccupationCount),
                        s(Txt::GroupProtection),
                        s(Txt::InputGain),
                        s(Txt::OutputGain),
                        QStringLiteral("Terminal"),
                        s(Txt::Recording),
                        s(Txt::BargeIn),
                        s(Txt::ForcedRelease),
                        s(Txt::CallerDisplay),
                        s(Txt::SMSNoticeNumbers),
                        s(Txt::SMSNotice),
                        s(Txt::DirectTrunk),
                        s(Txt::Version)};
}

void TPortVocabulary::buildTypeLists() {
    // Both lists are indexed by type code, the position defaultRecord reads the type text from.
    // Index 0 is the untyped row, which is empty here and reads Undefined in Type_ListBox.
    HostType_ListBox = {QString(),
                        QStringLiteral("ALU"),
                        QStringLiteral("AMU"),
                        QStringLiteral("DTMF"),
                        QStringLiteral("DTEL_1"),
                        QStringLiteral("LSTRUNK"),
                        QStringLiteral("IVRA"),
                        QStringLiteral("GSM1"),
                        QStringLiteral("PRID"),
                        QStringLiteral("PRIB"),
                        QStringLiteral("PRIS"),
                        QStringLiteral("RADIOD"),
                        QStringLiteral("RADIOB"),
                        QStringLiteral("RADIOM"),
                        QStringLiteral("SS1B"),
                        QStringLiteral("SS1S"),
                        QStringLiteral("SS1D"),
                        QStringLiteral("MFC"),
                        QStringLiteral("IPBD"),
                        QStringLiteral("BRIL"),
                        QStringLiteral("NETBRI"),
                        QStringLiteral("SIPU"),
                        QStringLiteral("SIPT")};
    // DTMF and GSM1 are literal, so they read the same in every language.
    Type_ListBox = {s(Txt::Undefined),
                    s(Txt::AnalogExtension),
                    s(Txt::AnalogPaging),
                    QStringLiteral("DTMF"),
                    s(Txt::DigitalPhone),
                    s(Txt::LoopTrunk),
                    s(Txt::AutoAttendant),
                    QStringLiteral("GSM1"),
                    s(Txt::E1PRIDChannel),
                    s(Txt::E1PRIBChannel),
                    s(Txt::E1PRISyncSlot),
                    s(Txt::RadioDispatch),
                    s(Txt::RadioTrunk),
                    s(Txt::RadioTerminal),
                    s(Txt::ChinaNo1SignallingChannel),
                    s(Txt::ChinaNo1SignallingSync),
                    s(Txt::ChinaNo1SignallingData),
                    s(Txt::MFCRegister),
                    s(Txt::IPPaging),
                    s(Txt::BRITrunk),
                    s(Txt::NetworkBRI),
                    s(Txt::SIPExtension),
                    s(Txt::SIPTrunk)};
}

void TPortVocabulary::buildItemLists() {
    // Most item lists start with an empty entry that the rules skip with from(..., 1); the
    // barge-in, forced-release and gain lists have none and are offered whole.
    TP_Callmode_ListBox = {QString(),
                           s(Txt::Normal),
                           s(Txt::HotLine),
                           s(Txt::DelayedHotLine),
                           s(Txt::DoNotDisturb),
                           s(Txt::Operator),
                           s(Txt::Duty),
                           s(Txt::VPNUser),
                           s(Txt::Conference),
                           s(Txt::Secretary),
                           s(Txt::CallCentreAgent),
                           QStringLiteral("--"),
                           s(Txt::SIPAgent)};
    TP_CashMode_ListBox = {QString(), s(Txt::NoBilling), s(Txt::Billing170)};
    // Loop trunks are offered items 1 to 6 of this list; the items after them go only to the
    // digital and SIP trunk types.
    TP_TrunkDirect_ListBox = {QString(),
                              s(Txt::BothWays),
                              s(Txt::IncomingOnly),
                              s(Txt::OutgoingOnly),
                              QStringLiteral("DID"),
                              QStringLiteral("ACD"),
                              s(Txt::ToAutoAttendant),
                              QStringLiteral("DDID"),
                              QStringLiteral("VPN"),
                              s(Txt::DIDDOD)};
    TP_DSLTYPE_ListBox = {QString(), s(Txt::UserSide), s(Txt::NetworkSide)};
    // Index 2, the DTMF overdial item, is the send mode a new radio trunk starts with.
    ListBox_TP_RADIOB_SendMode = {
        QString(), s(Txt::N1FullNumber), s(Txt::N2DTMFOverdial), s(Txt::N3ShortNumber), s(Txt::N4LongNumber), s(Txt::N5GroupCall), s(Txt::N6Broadcast), QStringLiteral("8-VPN"), s(Txt::N10Automatic)};
    // A new radio terminal starts with index 2 of this list and index 1 of the service types
    // below.
    ListBox_TP_RADIOM_SendMode = {QString(), s(Txt::DirectCall), s(Txt::DTMFDialling), s(Txt::SelectiveCall), s(Txt::GroupCall)};
    ListBox_TP_RADIOM_ServiceType = {QString(), s(Txt::Voice), s(Txt::Data), s(Txt::ShortMessage), s(Txt::Dispatch)};
    TP_ForceInsert_ListBox = {s(Txt::NoBargeIn), s(Txt::MayBargeIn), s(Txt::MayBeBargedIn), s(Txt::BargeInAndBeBargedIn)};
    TP_ForceBreak_ListBox = {s(Txt::NoForcedRelease), s(Txt::MayForceRelease), s(Txt::MayBeForceReleased), s(Txt::ForceReleaseAndBeReleased)};
    ListBox_SS1S_ClockMode = {QString(), s(Txt::MasterClock), s(Txt::SlaveClock)};
    // The subtype texts come from fixed texts, not from the pack, by stepping through the IDs from
    // SubType1 to SubType6, so those IDs must be consecutive.
    ListBox_SubType = {QString()};
    for (int id = TFixedTexts::SubType1; id <= TFixedTexts::SubType6; ++id)
        ListBox_SubType << TFixedTexts::text(TFixedTexts::Id(id));
    // Offered whole to both gain columns; new extensions and radio trunks start at "0".
    TP_PORTGAIN_ListBox = {
        QStringLiteral("-6"),  QStringLiteral("-5.5"), QStringLiteral("-5"),   QStringLiteral("-4.5"),
        QStringLiteral("-4"),  QStringLiteral("-3.5"), QStringLiteral("-3"),   QStringLiteral("-2.5"),
        QStringLiteral("-1"),  QStringLiteral("-1.5"), QStringLiteral("-0.5"), QStringLiteral("0"),
        QStringLiteral("0.5"), QStringLiteral("1"),    QStringLiteral("1.5"),  QStringLiteral("2"),
        QStringLiteral("2.5"), QStringLiteral("3"),    QStringLiteral("3.5"),  QStringLiteral("4"),
        QStringLiteral("4.5"), QStringLiteral("5"),    QStringLiteral("5.5"),  QStringLiteral("6")};
}

QStringList TPortVocabulary::portTypeFilterItems() const {
    // Turns the type list into a filter: entry 0 becomes the all-ports choice and an
    // undefined-ports choice is inserted at 1. Each type code c then sits at filter index c + 1;
    // ALU, for example, moves from 1 to 2.
    QStringList items = Type_ListBox;
    // An empty list is returned unchanged, since it has no entry 0 to replace.
    if (items.isEmpty()) return items;
    items[0] = s(Txt::AllPorts);
    items.insert(1, s(Txt::UndefinedPorts));
    return items;
}
