#include "TPortFileCodec.h"

const int TPortFileCodec::kFileFieldIDs[kFileFieldCount] = {
    1,  2,  3,  4,  6,  8,  9,  10, 11, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25,
    28, 29, 30, 35, 36, 37, 38, 39, 26, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51};

int TPortFileCodec::number(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

namespace {
const QString kMasked = QStringLiteral("******");

// The item at `index`, or nothing (and the field marked bad) when the code is outside the list.
struct ItemPicker {
    QVector<int>& bad;
    QString pick(const QStringList& list, int index, int fieldID) {
        if (index >= 0 && index < list.size()) return list[index];
        bad << fieldID;
        return QString();
    }
};
} // namespace

QVector<int> TPortFileCodec::decode(const QStringList& row, const QVector<int>& src, TTP_Port_Type& r) const {
    QVector<int> bad;
    ItemPicker items{bad};
    auto has = [&](int id) { return id < src.size() && src[id] >= 0; };
    auto val = [&](int id) { return has(id) && src[id] < row.size() ? row[src[id]] : QString(); };
    auto num = [&](int id) { return number(val(id)); };
    auto str = [&](int key) { return m_v.s(key); };
    auto mapped = [&](int id, int firstKey, int lastCode) {
        const int n = num(id);
        return n >= 0 && n <= lastCode ? str(firstKey + n) : QString();
    };

    r.portID = val(TPField::portID);
    const int host = TPortVocabulary::indexOf(m_v.HostType_ListBox, val(TPField::portType));
    r.portType = host > 0 ? m_v.Type_ListBox.value(host) : QString();
    const int type = m_v.typeCode(r.portType);
    r.telNos = val(TPField::telNos);
    r.userName = val(TPField::userName);
    r.pwd = val(TPField::pwd);
    r.pwd_UI = r.pwd.isEmpty() ? QString() : kMasked;

    r.serviceCalss = val(TPField::serviceCalss);
    if (type == TPType::RADIOM && !r.serviceCalss.isEmpty())
        r.serviceCalss =
            items.pick(m_v.ListBox_TP_RADIOM_ServiceType, number(r.serviceCalss), TPField::serviceCalss);
    r.maxConTime = val(TPField::maxConTime);
    r.oocupyTimeCount = val(TPField::oocupyTimeCount);

    const QString oos = val(TPField::outOfService);
    r.outOfService = oos == QLatin1String("1")   ? str(450)
                     : oos == QLatin1String("0") ? str(451)
                     : oos == QLatin1String("2") ? str(865)
                                                 : QString();
    if (has(TPField::SubType))
        r.SubType = items.pick(m_v.ListBox_SubType, num(TPField::SubType), TPField::SubType);

    QString cm = val(TPField::callMode);
    if (!cm.isEmpty()) {
        const QStringList* list = &m_v.TP_Callmode_ListBox;
        switch (type) {
        case TPType::LSTRUNK:
        case TPType::PRIB:
        case TPType::SS1B:
        case TPType::BRIL:
        case TPType::SIPT:
            list = &m_v.TP_TrunkDirect_ListBox;
            break;
        case TPType::PRID:
            list = &m_v.TP_DSLTYPE_ListBox;
            break;
        case TPType::RADIOB:
            // Send modes 7 and 8 are stored as the codes 8 and 10.
            if (cm == QLatin1String("10"))
                cm = QStringLiteral("8");
            else if (cm == QLatin1String("8"))
                cm = QStringLiteral("7");
            list = &m_v.ListBox_TP_RADIOB_SendMode;
            break;
        case TPType::RADIOM:
            list = &m_v.ListBox_TP_RADIOM_SendMode;
            break;
        case TPType::SS1S:
            list = &m_v.ListBox_SS1S_ClockMode;
            break;
        default:
            break;
        }
        r.callMode = items.pick(*list, number(cm), TPField::callMode);
    }

    r.hotTelNos = val(TPField::hotTelNos);
    r.busyDivertTelNos = val(TPField::busyDivertTelNos);
    if (has(TPField::auxDev)) {
        const QString aux = val(TPField::auxDev);
        r.auxDev = aux == QLatin1String("1") ? str(452) : aux == QLatin1String("0") ? str(453) : str(454);
    }
    r.outDirect = val(TPField::outDirect);
    r.insteadAnsGrp = val(TPField::insteadAnsGrp);
    const QString permit = val(TPField::insteadAnsPermit);
    r.insteadAnsPermit = permit == QLatin1String("1")   ? str(455)
                         : permit == QLatin1String("0") ? str(456)
                                                        : QString();
    if (has(TPField::trunkGrp))
        r.trunkGrp = QString::number(num(TPField::trunkGrp) + 1); // stored from 0, shown from 1
    r.cashMode = has(TPField::cashMode)
                     ? items.pick(m_v.TP_CashMode_ListBox, num(TPField::cashMode), TPField::cashMode)
                     : str(457);
    if (has(TPField::busyDivertFlag))
        r.busyDivertFlag = type == TPType::RADIOM ? mapped(TPField::busyDivertFlag, 832, 3)
                                                  : mapped(TPField::busyDivertFlag, 910, 4);
    if (has(TPField::noAnswerFlag)) r.noAnswerFlag = mapped(TPField::noAnswerFlag, 915, 3);
    if (has(TPField::grpRingProtectFlag)) {
        const QString g = val(TPField::grpRingProtectFlag);
        r.grpRingProtectFlag = g == QLatin1String("1")   ? str(460)
                               : g == QLatin1String("0") ? str(461)
                                                         : QString();
    } else {
        r.grpRingProtectFlag = str(462);
    }
    if (has(TPField::inGain)) {
        r.inGain = val(TPField::inGain);
        if (r.inGain.trimmed().isEmpty()) r.inGain = QStringLiteral("0");
    }
    if (has(TPField::outGain)) {
        r.outGain = val(TPField::outGain);
        if (r.outGain.trimmed().isEmpty()) r.outGain = QStringLiteral("0");
    }
    if (has(TPField::TerminalFlag)) r.TerminalFlag = mapped(TPField::TerminalFlag, 522, 2);
    if (has(TPField::RecordFlag)) r.RecordFlag = mapped(TPField::RecordFlag, 525, 1);
    r.VPN_Telnos_Short = val(TPField::VPN_Telnos_Short);
    r.VPN_Telnos_Long = val(TPField::VPN_Telnos_Long);
    if (has(TPField::ForceInsert))
        r.ForceInsert =
            items.pick(m_v.TP_ForceInsert_ListBox, num(TPField::ForceInsert), TPField::ForceInsert);
    if (has(TPField::ForceBreak))
        r.ForceBreak = items.pick(m_v.TP_ForceBreak_ListBox, num(TPField::ForceBreak), TPField::ForceBreak);
    const QString caller = val(TPField::CallerID);
    r.CallerID = caller == QLatin1String("1")   ? str(814)
                 : caller == QLatin1String("0") ? str(813)
                                                : QString();
    r.SMSNotice_NUMs = val(TPField::SMSNotice_NUMs);
    // These two switches read 0 as "off" and 1 as "on".
    auto onOff = [&](int id) {
        const int n = num(id);
        return n == 0 ? str(526) : n == 1 ? str(525) : QString();
    };
    if (has(TPField::SMSNotice_Flag)) r.SMSNotice_Flag = onOff(TPField::SMSNotice_Flag);
    if (has(TPField::PINCode_Flag)) r.PINCode_Flag = onOff(TPField::PINCode_Flag);
    const QString direct = val(TPField::DirectOutTrunk);
    r.DirectOutTrunk = direct == QLatin1String("1")   ? str(450)
                       : direct == QLatin1String("0") ? str(451)
                                                      : QString();
    r.VOIPUsername = val(TPField::VOIPUsername);
    r.VOIPPWD = val(TPField::VOIPPWD);
    r.VOIPPWD_UI = r.VOIPPWD.isEmpty() ? QString() : kMasked;
    r.AgentSipUsername = val(TPField::AgentSipUsername);
    r.AgentSipPWD = val(TPField::AgentSipPWD);
    r.AgentSipPWD_UI = r.AgentSipPWD.isEmpty() ? QString() : kMasked;
    r.SIPType = val(TPField::SIPType);
    r.PortIDRaw = val(TPField::PortIDRaw);
    r.VersionID.clear(); // the version column of a file is never read back
    return bad;
}

TTP_Port_Type TPortFileCodec::encode(const TTP_Port_Type& in) const {
    TTP_Port_Type r = in;
    auto str = [&](int key) { return m_v.s(key); };
    auto idx = [](const QStringList& list, const QString& text) {
        return TPortVocabulary::indexOf(list, text);
    };
    auto code = [](bool cond) { return cond ? QStringLiteral("1") : QStringLiteral("0"); };
    // The first key of `first..first+count-1` equal to the text gives its offset; else 0.
    auto offsetOf = [&](const QString& text, int first, int count) {
        for (int i = 0; i < count; ++i)
            if (text == str(first + i)) return QString::number(i);
        return QStringLiteral("0");
    };

    const int type = m_v.typeCode(in.portType);
    const QString mnemonic = m_v.HostType_ListBox.value(type);
    r.portType = mnemonic;
    const bool trunk = mnemonic == QLatin1String("LSTRUNK") || mnemonic == QLatin1String("SIPT") ||
                       mnemonic == QLatin1String("PRIB") || mnemonic == QLatin1String("BRIL") ||
                       mnemonic == QLatin1String("SS1B");

    r.insteadAnsPermit = code(in.insteadAnsPermit == str(438));
    r.outOfService = in.outOfService == str(440)   ? QStringLiteral("1")
                     : in.outOfService == str(441) ? QStringLiteral("0")
                     : in.outOfService == str(865) ? QStringLiteral("2")
                                                   : QStringLiteral("0");
    const int sub = idx(m_v.ListBox_SubType, in.SubType);
    r.SubType = sub >= 0 ? QString::number(sub) : QString();

    auto listCode = [&](const QStringList& list, const QString& notFound) {
        const int i = idx(list, in.callMode);
        return i >= 0 ? QString::number(i) : notFound;
    };
    if (trunk) {
        r.callMode = listCode(m_v.TP_TrunkDirect_ListBox, QStringLiteral("2"));
    } else if (mnemonic == QLatin1String("PRID")) {
        r.callMode = listCode(m_v.TP_DSLTYPE_ListBox, QStringLiteral("0"));
    } else if (mnemonic == QLatin1String("RADIOB")) {
        r.callMode = listCode(m_v.ListBox_TP_RADIOB_SendMode, QStringLiteral("0"));
        if (r.callMode == QLatin1String("7"))
            r.callMode = QStringLiteral("8");
        else if (r.callMode == QLatin1String("8"))
            r.callMode = QStringLiteral("10");
    } else if (mnemonic == QLatin1String("RADIOM")) {
        r.callMode = listCode(m_v.ListBox_TP_RADIOM_SendMode, QStringLiteral("0"));
    } else if (mnemonic == QLatin1String("SS1S")) {
        r.callMode = listCode(m_v.ListBox_SS1S_ClockMode, QStringLiteral("1"));
    } else {
        r.callMode = listCode(m_v.TP_Callmode_ListBox, QString());
    }

    r.auxDev = code(mnemonic == QLatin1String("DTEL_1") && in.auxDev == str(442));
    r.oocupyTimeCount = QStringLiteral("0");
    if (trunk) {
        const int c = idx(m_v.TP_CashMode_ListBox, in.cashMode);
        r.cashMode = c == 1 || c == 2 ? QString::number(c) : QStringLiteral("0");
    } else {
        r.cashMode = QStringLiteral("0");
    }
    bool ok = false;
    const int grp = in.trunkGrp.toInt(&ok);
    r.trunkGrp = ok ? QString::number(grp - 1) : QStringLiteral("0");
    r.busyDivertFlag = mnemonic == QLatin1String("RADIOM") ? offsetOf(in.busyDivertFlag, 832, 4)
                                                           : offsetOf(in.busyDivertFlag, 910, 5);
    r.noAnswerFlag = offsetOf(in.noAnswerFlag, 915, 4);
    r.grpRingProtectFlag = code(in.grpRingProtectFlag == str(446));
    if (mnemonic == QLatin1String("RADIOM")) {
        // An empty service type (item 0) is stored as type 1, like an unknown one.
        const int i = idx(m_v.ListBox_TP_RADIOM_ServiceType, in.serviceCalss);
        r.serviceCalss = i > 0 ? QString::number(i) : QStringLiteral("1");
    } else if (in.serviceCalss.trimmed().isEmpty()) {
        r.serviceCalss = QStringLiteral("1");
    }
    r.TerminalFlag = offsetOf(in.TerminalFlag, 519, 3);
    r.RecordFlag = code(in.RecordFlag == str(448));
    const int fi = idx(m_v.TP_ForceInsert_ListBox, in.ForceInsert);
    r.ForceInsert = fi >= 0 ? QString::number(fi) : QString();
    const int fb = idx(m_v.TP_ForceBreak_ListBox, in.ForceBreak);
    r.ForceBreak = fb >= 0 ? QString::number(fb) : QString();
    r.CallerID = code(in.CallerID == str(814));
    r.SMSNotice_Flag = code(in.SMSNotice_Flag == str(449));
    r.PINCode_Flag = code(in.PINCode_Flag == str(449));
    r.DirectOutTrunk = code(in.DirectOutTrunk == str(440));
    return r;
}

QString TPortFileCodec::joinFields(const TTP_Port_Type& rec) {
    QStringList fields;
    fields.reserve(kFileFieldCount);
    for (int id : kFileFieldIDs)
        fields << *rec.byID(id);
    return fields.join(QLatin1Char(','));
}

QString TPortFileCodec::headerLine() const {
    TTP_Port_Type head;
    for (int id : kFileFieldIDs)
        *head.byID(id) = m_v.TPFieldNames.value(id) + QStringLiteral("_%1").arg(id, 3, 10, QLatin1Char('0'));
    return joinFields(head);
}
