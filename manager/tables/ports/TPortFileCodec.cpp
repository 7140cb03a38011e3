#include "TPortFileCodec.h"

#include "TextKeys.h"

#include <algorithm>
#include <array>

const int TPortFileCodec::kFileFieldIDs[kFileFieldCount] = {
    1,  2,  3,  4,  6,  8,  9,  10, 11, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25,
    28, 29, 30, 35, 36, 37, 38, 39, 26, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51};

int TPortFileCodec::number(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

using namespace TPField;

namespace {
const QString kMasked = QStringLiteral("******");
const QString kZero = QStringLiteral("0");
const QString kOne = QStringLiteral("1");

// One line of the port file, each field found through the column its header names.
struct FileLine {
    const QStringList& row;
    const QVector<int>& src; // file column by field ID, -1 when missing
    bool has(int id) const { return id < src.size() && src[id] >= 0; }
    QString val(int id) const { return has(id) && src[id] < row.size() ? row[src[id]] : QString(); }
    int num(int id) const { return TPortFileCodec::number(val(id)); }
};

// The item at `index`, or nothing (and the field marked bad) when the code is outside the list.
struct ItemPicker {
    QVector<int>& bad;
    QString pick(const QStringList& list, int index, int fieldID) {
        if (index >= 0 && index < list.size()) return list[index];
        bad << fieldID;
        return QString();
    }
};

// Fields the file keeps as they are shown.
const int kPlainFields[] = {portID,           telNos,         userName,        pwd,
                            serviceCalss,     maxConTime,     oocupyTimeCount, hotTelNos,
                            busyDivertTelNos, outDirect,      insteadAnsGrp,   VPN_Telnos_Short,
                            VPN_Telnos_Long,  SMSNotice_NUMs, VOIPUsername,    VOIPPWD,
                            AgentSipUsername, AgentSipPWD,    SIPType,         PortIDRaw};

// Fields stored as the index of their text in one of the vocabulary's lists.
struct ListField {
    int fieldID;
    QStringList TPortVocabulary::*list;
};
const ListField kListFields[] = {{SubType, &TPortVocabulary::ListBox_SubType},
                                 {ForceInsert, &TPortVocabulary::TP_ForceInsert_ListBox},
                                 {ForceBreak, &TPortVocabulary::TP_ForceBreak_ListBox}};

// Switches stored as "1" or "0" (some also "2") and shown as these pack texts; any other code shows
// nothing.
constexpr Txt::Key kNoKey = Txt::Key(-1);
struct SwitchField {
    int fieldID;
    Txt::Key onKey;
    Txt::Key offKey;
    Txt::Key twoKey; // kNoKey when "2" is not a code of the switch
};
const SwitchField kSwitchFields[] = {{outOfService, Txt::Yes450, Txt::TextNo451, Txt::Suspended},
                                     {insteadAnsPermit, Txt::Allowed455, Txt::Denied456, kNoKey},
                                     {CallerID, Txt::Shown, Txt::Hidden, kNoKey},
                                     {DirectOutTrunk, Txt::Yes450, Txt::TextNo451, kNoKey}};

// The pack text a written switch reads as "1"; any other text is stored as "0".
struct OnText {
    int fieldID;
    Txt::Key key;
};
const OnText kOnTexts[] = {{insteadAnsPermit, Txt::Allowed438}, {grpRingProtectFlag, Txt::Protected446},
                           {RecordFlag, Txt::Off448},           {CallerID, Txt::Shown},
                           {SMSNotice_Flag, Txt::TextOn449},    {PINCode_Flag, Txt::TextOn449},
                           {DirectOutTrunk, Txt::Yes440}};

// Fields stored as an offset into a run of pack strings: code N shows the run's text N.
struct OffsetField {
    int fieldID;
    QVector<Txt::Key> keys;
};
QVector<OffsetField> offsetFields(int type) {
    const QVector<Txt::Key> busyDivert =
        type == TPType::RADIOM ? QVector<Txt::Key>{Txt::None, Txt::CarrierDetect, Txt::VOX, Txt::CORSignal}
                               : QVector<Txt::Key>{Txt::BusyTone910, Txt::DivertOnBusy, Txt::CallBackOnBusy,
                                                   Txt::CampOnBusy, Txt::VoiceMailOnBusy};
    return {{busyDivertFlag, busyDivert},
            {noAnswerFlag,
             {Txt::NoDivert915, Txt::DivertOnNoAnswer, Txt::VoiceMailOnNoAnswer, Txt::FrontDeskOnNoAnswer}}};
}

// The list the call-mode column indexes: it means something else on trunks, digital lines,
// radio and clocked lines.
const QStringList& callModeList(const TPortVocabulary& v, int type) {
    switch (type) {
    case TPType::LSTRUNK:
    case TPType::PRIB:
    case TPType::SS1B:
    case TPType::BRIL:
    case TPType::SIPT:
        return v.TP_TrunkDirect_ListBox;
    case TPType::PRID:
        return v.TP_DSLTYPE_ListBox;
    case TPType::RADIOB:
        return v.ListBox_TP_RADIOB_SendMode;
    case TPType::RADIOM:
        return v.ListBox_TP_RADIOM_SendMode;
    case TPType::SS1S:
        return v.ListBox_SS1S_ClockMode;
    default:
        return v.TP_Callmode_ListBox;
    }
}

bool isTrunk(int type) {
    return type == TPType::LSTRUNK || type == TPType::SIPT || type == TPType::PRIB || type == TPType::BRIL ||
           type == TPType::SS1B;
}

// The fields stored as an item index. The picks keep this order: it is the order in which the
// fields with a bad code are reported.
void decodeListItems(const TPortVocabulary& v, const FileLine& line, int type, TTP_Port_Type& r,
                     QVector<int>& bad) {
    ItemPicker items{bad};
    if (type == TPType::RADIOM && !r.serviceCalss.isEmpty())
        r.serviceCalss =
            items.pick(v.ListBox_TP_RADIOM_ServiceType, TPortFileCodec::number(r.serviceCalss), serviceCalss);
    if (line.has(SubType)) r.SubType = items.pick(v.ListBox_SubType, line.num(SubType), SubType);

    QString cm = line.val(callMode);
    if (!cm.isEmpty()) {
        // Send modes 7 and 8 of the radio trunk are stored as the codes 8 and 10.
        if (type == TPType::RADIOB) {
            if (cm == QLatin1String("10"))
                cm = QStringLiteral("8");
            else if (cm == QLatin1String("8"))
                cm = QStringLiteral("7");
        }
        r.callMode = items.pick(callModeList(v, type), TPortFileCodec::number(cm), callMode);
    }
    r.cashMode = line.has(cashMode) ? items.pick(v.TP_CashMode_ListBox, line.num(cashMode), cashMode)
                                    : v.s(Txt::NoBilling457);
    if (line.has(ForceInsert))
        r.ForceInsert = items.pick(v.TP_ForceInsert_ListBox, line.num(ForceInsert), ForceInsert);
    if (line.has(ForceBreak))
        r.ForceBreak = items.pick(v.TP_ForceBreak_ListBox, line.num(ForceBreak), ForceBreak);
}

// The switches and the fields that show a run of pack strings.
void decodeSwitches(const TPortVocabulary& v, const FileLine& line, int type, TTP_Port_Type& r) {
    for (const SwitchField& f : kSwitchFields) {
        const QString code = line.val(f.fieldID);
        *r.byID(f.fieldID) = code == QLatin1String("1")                         ? v.s(f.onKey)
                             : code == QLatin1String("0")                       ? v.s(f.offKey)
                             : code == QLatin1String("2") && f.twoKey != kNoKey ? v.s(f.twoKey)
                                                                                : QString();
    }
    if (line.has(auxDev)) {
        const QString aux = line.val(auxDev);
        r.auxDev = aux == QLatin1String("1")   ? v.s(Txt::Yes452)
                   : aux == QLatin1String("0") ? v.s(Txt::TextNo453)
                                               : v.s(Txt::TextNo454);
    }
    if (line.has(grpRingProtectFlag)) {
        const QString g = line.val(grpRingProtectFlag);
        r.grpRingProtectFlag = g == QLatin1String("1")   ? v.s(Txt::Protected460)
                               : g == QLatin1String("0") ? v.s(Txt::Unprotected461)
                                                         : QString();
    } else {
        r.grpRingProtectFlag = v.s(Txt::Unprotected462);
    }

    QVector<OffsetField> offsets = offsetFields(type);
    offsets += {{TerminalFlag, {Txt::AnalogPhone522, Txt::FeaturePhone523, Txt::IPPhone524}},
                {RecordFlag, {Txt::TextOn525, Txt::Off526}}};
    for (const OffsetField& f : offsets) {
        if (!line.has(f.fieldID)) continue;
        const int n = line.num(f.fieldID);
        *r.byID(f.fieldID) = n >= 0 && n < f.keys.size() ? v.s(f.keys.at(n)) : QString();
    }
    // These two switches read 0 as "off" and 1 as "on".
    for (int id : {SMSNotice_Flag, PINCode_Flag}) {
        if (!line.has(id)) continue;
        const int n = line.num(id);
        *r.byID(id) = n == 0 ? v.s(Txt::Off526) : n == 1 ? v.s(Txt::TextOn525) : QString();
    }
}

// Numbers the file stores otherwise than they are shown.
void decodeNumbers(const FileLine& line, TTP_Port_Type& r) {
    if (line.has(trunkGrp))
        r.trunkGrp = QString::number(line.num(trunkGrp) + 1); // stored from 0, shown from 1
    // A gain column that is there but empty reads as 0.
    for (int id : {inGain, outGain}) {
        if (!line.has(id)) continue;
        QString& gain = *r.byID(id);
        gain = line.val(id);
        if (gain.trimmed().isEmpty()) gain = kZero;
    }
}

QString encodeCallMode(const TPortVocabulary& v, int type, const QString& text) {
    const int i = TPortVocabulary::indexOf(callModeList(v, type), text);
    if (i >= 0) {
        // Send modes 7 and 8 of the radio trunk are stored as the codes 8 and 10.
        if (type == TPType::RADIOB && i == 7) return QStringLiteral("8");
        if (type == TPType::RADIOB && i == 8) return QStringLiteral("10");
        return QString::number(i);
    }
    if (isTrunk(type)) return QStringLiteral("2");
    if (type == TPType::SS1S) return kOne;
    if (type == TPType::PRID || type == TPType::RADIOB || type == TPType::RADIOM) return kZero;
    return QString();
}

// The first of `keys` whose text equals the text gives its offset; else 0.
QString offsetOf(const TPortVocabulary& v, const QString& text, const QVector<Txt::Key>& keys) {
    for (int i = 0; i < keys.size(); ++i)
        if (text == v.s(keys.at(i))) return QString::number(i);
    return kZero;
}

void encodeSwitches(const TPortVocabulary& v, int type, const TTP_Port_Type& in, TTP_Port_Type& r) {
    for (const OnText& f : kOnTexts)
        *r.byID(f.fieldID) = *in.byID(f.fieldID) == v.s(f.key) ? kOne : kZero;
    r.outOfService = in.outOfService == v.s(Txt::Yes440)      ? kOne
                     : in.outOfService == v.s(Txt::TextNo441) ? kZero
                     : in.outOfService == v.s(Txt::Suspended) ? QStringLiteral("2")
                                                              : kZero;
    r.auxDev = type == TPType::DTEL_1 && in.auxDev == v.s(Txt::Yes442) ? kOne : kZero;

    QVector<OffsetField> offsets = offsetFields(type);
    offsets += {{TerminalFlag, {Txt::AnalogPhone519, Txt::FeaturePhone520, Txt::IPPhone521}}};
    for (const OffsetField& f : offsets)
        *r.byID(f.fieldID) = offsetOf(v, *in.byID(f.fieldID), f.keys);
}

// The counters and groups: stored from 0 where they are shown from 1, and filled in when empty.
void encodeNumbers(const TPortVocabulary& v, int type, const TTP_Port_Type& in, TTP_Port_Type& r) {
    r.oocupyTimeCount = kZero;
    if (isTrunk(type)) {
        const int c = TPortVocabulary::indexOf(v.TP_CashMode_ListBox, in.cashMode);
        r.cashMode = c == 1 || c == 2 ? QString::number(c) : kZero;
    } else {
        r.cashMode = kZero;
    }
    bool ok = false;
    const int grp = in.trunkGrp.toInt(&ok);
    r.trunkGrp = ok ? QString::number(grp - 1) : kZero;
    if (type == TPType::RADIOM) {
        // An empty service type (item 0) is stored as type 1, like an unknown one.
        const int i = TPortVocabulary::indexOf(v.ListBox_TP_RADIOM_ServiceType, in.serviceCalss);
        r.serviceCalss = i > 0 ? QString::number(i) : kOne;
    } else if (in.serviceCalss.trimmed().isEmpty()) {
        r.serviceCalss = kOne;
    }
}
} // namespace

QVector<int> TPortFileCodec::decode(const QStringList& row, const QVector<int>& src, TTP_Port_Type& r) const {
    const FileLine line{row, src};
    for (int id : kPlainFields)
        *r.byID(id) = line.val(id);
    r.pwd_UI = r.pwd.isEmpty() ? QString() : kMasked;
    r.VOIPPWD_UI = r.VOIPPWD.isEmpty() ? QString() : kMasked;
    r.AgentSipPWD_UI = r.AgentSipPWD.isEmpty() ? QString() : kMasked;
    // The version a row was last changed in is read back: a save writes every row's version, so
    // leaving it out here would write it empty for every row not edited since the open.
    r.VersionID = line.val(VersionID);

    const int host = TPortVocabulary::indexOf(m_v.HostType_ListBox, line.val(portType));
    r.portType = host > 0 ? m_v.Type_ListBox.value(host) : QString();
    const int type = m_v.typeCode(r.portType);

    QVector<int> bad;
    decodeListItems(m_v, line, type, r, bad);
    decodeSwitches(m_v, line, type, r);
    decodeNumbers(line, r);
    return bad;
}

TTP_Port_Type TPortFileCodec::encode(const TTP_Port_Type& in) const {
    TTP_Port_Type r = in;
    const int type = m_v.typeCode(in.portType);
    r.portType = m_v.HostType_ListBox.value(type);
    r.callMode = encodeCallMode(m_v, type, in.callMode);
    encodeSwitches(m_v, type, in, r);
    encodeNumbers(m_v, type, in, r);
    for (const ListField& f : kListFields) {
        const int i = TPortVocabulary::indexOf(m_v.*f.list, *in.byID(f.fieldID));
        *r.byID(f.fieldID) = i >= 0 ? QString::number(i) : QString();
    }
    return r;
}

void TPortFileCodec::roundTrip(const TTP_Port_Type& rec, TTP_Port_Type& back) const {
    // The file's own column order, for reading back what a line of it holds.
    static const QVector<int> fileColumns = [] {
        QVector<int> byId(TPField::Count, -1);
        for (int i = 0; i < kFileFieldCount; ++i)
            byId[kFileFieldIDs[i]] = i;
        return byId;
    }();
    // A comma in a field shifts the later ones when the line is read; only then is the line
    // itself needed.
    QStringList fields = fileFields(encode(rec));
    if (std::any_of(fields.cbegin(), fields.cend(), [](const QString& f) { return f.contains(QLatin1Char(',')); }))
        fields = fields.join(QLatin1Char(',')).split(QLatin1Char(','));
    decode(fields, fileColumns, back);
}

QString TPortFileCodec::fieldRoundTrip(int fieldID, const QString& portType, const QString& text) const {
    TTP_Port_Type rec, back;
    rec.portType = portType;
    QString* field = rec.byID(fieldID);
    if (!field) return text;
    *field = text;
    roundTrip(rec, back);
    const QString* kept = back.byID(fieldID);
    return kept ? *kept : text;
}

bool TPortFileCodec::keepsAsShown(int fieldID) {
    // The plain fields but those the codes fill in (an empty class is written as class 1, the
    // occupation counter always as 0) or read otherwise on some type (a radio trunk's class is
    // its service type).
    static const std::array<bool, TPField::Count> kept = [] {
        std::array<bool, TPField::Count> out{};
        for (int id : kPlainFields)
            out[size_t(id)] = id != serviceCalss && id != oocupyTimeCount;
        return out;
    }();
    return fieldID >= 0 && fieldID < TPField::Count && kept[size_t(fieldID)];
}

QStringList TPortFileCodec::fileFields(const TTP_Port_Type& rec) {
    QStringList fields;
    fields.reserve(kFileFieldCount);
    for (int id : kFileFieldIDs)
        fields << *rec.byID(id);
    return fields;
}

QString TPortFileCodec::headerLine() const {
    TTP_Port_Type head;
    for (int id : kFileFieldIDs)
        *head.byID(id) = m_v.TPFieldNames.value(id) + QStringLiteral("_%1").arg(id, 3, 10, QLatin1Char('0'));
    return joinFields(head);
}
