#include "TPortVocabulary.h"

#include "TFixedTexts.h"
#include "TLanguage_Pack.h"

namespace {
constexpr int kLangCount = TLanguage_Pack::StrCount;
const QString kNull = QStringLiteral("(Null)");

// The pack string that names each field.
struct FieldNameKey {
    int fieldID;
    int key;
};
const FieldNameKey kFieldNameKeys[] = {
    {TPField::portID, 301},           {TPField::portType, 302},
    {TPField::telNos, 303},           {TPField::userName, 304},
    {TPField::devActive, 305},        {TPField::serviceCalss, 306},
    {TPField::maxConTime, 307},       {TPField::pwd, 308},
    {TPField::oocupyTimeCount, 309},  {TPField::outOfService, 310},
    {TPField::callMode, 311},         {TPField::hotTelNos, 312},
    {TPField::busyDivertTelNos, 313}, {TPField::auxDev, 314},
    {TPField::outDirect, 315},        {TPField::insteadAnsGrp, 316},
    {TPField::insteadAnsPermit, 317}, {TPField::trunkGrp, 318},
    {TPField::cashMode, 319},         {TPField::busyDivertFlag, 320},
    {TPField::noAnswerFlag, 321},     {TPField::grpRingProtectFlag, 322},
    {TPField::CallerID, 815},         {TPField::inGain, 323},
    {TPField::outGain, 324},          {TPField::TerminalFlag, 325},
    {TPField::RecordFlag, 326},       {TPField::VPN_Telnos_Short, 758},
    {TPField::VPN_Telnos_Long, 759},  {TPField::ForceInsert, 762},
    {TPField::ForceBreak, 763},       {TPField::SMSNotice_NUMs, 819},
    {TPField::SMSNotice_Flag, 820},   {TPField::PINCode_Flag, 822},
    {TPField::DirectOutTrunk, 837},   {TPField::VOIPUsername, 952},
    {TPField::VOIPPWD, 953},          {TPField::SIPType, 954},
    {TPField::PortIDRaw, 963},        {TPField::VersionID, 986},
    {TPField::AgentSipUsername, 991}, {TPField::AgentSipPWD, 992},
    {TPField::SubType, 995},
};
} // namespace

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
    build(QStringList());
}

void TPortVocabulary::build(const TLanguage_Pack* lang) {
    QStringList strs;
    strs.reserve(kLangCount);
    for (int n = 0; n < kLangCount; ++n)
        strs << (lang ? lang->str(n) : kNull);
    build(strs);
}

QString TPortVocabulary::s(int n) const {
    return n >= 0 && n < m_str.size() ? m_str[n] : kNull;
}

QString TPortVocabulary::format(QString pattern, const QStringList& args) {
    for (const QString& a : args) {
        const int ps = pattern.indexOf(QLatin1String("%s"));
        const int pd = pattern.indexOf(QLatin1String("%d"));
        int at = ps < 0 ? pd : (pd < 0 ? ps : qMin(ps, pd));
        if (at < 0) break;
        pattern.replace(at, 2, a);
    }
    return pattern;
}

QString TPortVocabulary::fmt(int n, const QStringList& args) const {
    return format(s(n), args);
}

int TPortVocabulary::indexOf(const QStringList& list, const QString& text) {
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TPortVocabulary::layoutColumn(int fieldID) {
    for (int c = 0; c < kColumnCount; ++c)
        if (kColumnFieldIDs[c] == fieldID) return c;
    return -1;
}

void TPortVocabulary::build(const QStringList& langStrs) {
    m_str = langStrs;
    while (m_str.size() < kLangCount)
        m_str << kNull;
    buildFieldNames();
    buildColumnHeaders();
    buildTypeLists();
    buildItemLists();
}

void TPortVocabulary::buildFieldNames() {
    // IDs without a field read "null", ID 52 stays empty.
    TPFieldNames = QVector<QString>(TPField::Count, QStringLiteral("null")).toList();
    for (const FieldNameKey& f : kFieldNameKeys)
        TPFieldNames[f.fieldID] = s(f.key);
    TPFieldNames[52] = QString();
}

void TPortVocabulary::buildColumnHeaders() {
    tpFields_ListBox = {s(139), s(140),
                        s(963), s(995),
                        s(141), s(758),
                        s(822), s(759),
                        s(952), s(953),
                        s(954), s(991),
                        s(992), s(142),
                        s(143), s(144),
                        s(145), s(146),
                        s(147), s(148),
                        s(149), s(150),
                        s(151), s(152),
                        s(153), s(154),
                        s(155), s(156),
                        s(157), s(158),
                        s(159), s(160),
                        s(161), QStringLiteral("Terminal"),
                        s(162), s(762),
                        s(763), s(815),
                        s(819), s(820),
                        s(837), s(986)};
}

void TPortVocabulary::buildTypeLists() {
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
    Type_ListBox = {s(130), s(131), s(132), QStringLiteral("DTMF"),
                    s(133), s(134), s(135), QStringLiteral("GSM1"),
                    s(136), s(137), s(138), s(783),
                    s(784), s(785), s(823), s(824),
                    s(825), s(826), s(920), s(919),
                    s(966), s(964), s(965)};
}

void TPortVocabulary::buildItemLists() {
    TP_Callmode_ListBox = {QString(), s(163), s(164), s(165), s(166), s(167),
                           s(168),    s(757), s(780), s(867), s(975), QStringLiteral("--"),
                           s(994)};
    TP_CashMode_ListBox = {QString(), s(169), s(170)};
    TP_TrunkDirect_ListBox = {QString(),
                              s(171),
                              s(172),
                              s(173),
                              QStringLiteral("DID"),
                              QStringLiteral("ACD"),
                              s(174),
                              QStringLiteral("DDID"),
                              QStringLiteral("VPN"),
                              s(774)};
    TP_DSLTYPE_ListBox = {QString(), s(175), s(176)};
    ListBox_TP_RADIOB_SendMode = {
        QString(), s(792), s(793), s(794), s(795), s(796), s(797), QStringLiteral("8-VPN"), s(798)};
    ListBox_TP_RADIOM_SendMode = {QString(), s(788), s(789), s(790), s(791)};
    ListBox_TP_RADIOM_ServiceType = {QString(), s(808), s(809), s(810), s(811)};
    TP_ForceInsert_ListBox = {s(764), s(765), s(766), s(767)};
    TP_ForceBreak_ListBox = {s(768), s(769), s(770), s(771)};
    ListBox_SS1S_ClockMode = {QString(), s(828), s(829)};
    ListBox_SubType = {QString()};
    for (int id = TFixedTexts::SubType1; id <= TFixedTexts::SubType6; ++id)
        ListBox_SubType << TFixedTexts::text(TFixedTexts::Id(id));
    TP_PORTGAIN_ListBox = {
        QStringLiteral("-6"),  QStringLiteral("-5.5"), QStringLiteral("-5"),   QStringLiteral("-4.5"),
        QStringLiteral("-4"),  QStringLiteral("-3.5"), QStringLiteral("-3"),   QStringLiteral("-2.5"),
        QStringLiteral("-1"),  QStringLiteral("-1.5"), QStringLiteral("-0.5"), QStringLiteral("0"),
        QStringLiteral("0.5"), QStringLiteral("1"),    QStringLiteral("1.5"),  QStringLiteral("2"),
        QStringLiteral("2.5"), QStringLiteral("3"),    QStringLiteral("3.5"),  QStringLiteral("4"),
        QStringLiteral("4.5"), QStringLiteral("5"),    QStringLiteral("5.5"),  QStringLiteral("6")};
}

QStringList TPortVocabulary::portTypeFilterItems() const {
    QStringList items = Type_ListBox;
    if (items.isEmpty()) return items;
    items[0] = s(401);
    items.insert(1, s(402));
    return items;
}
