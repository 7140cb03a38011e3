/*
 * Implements the port grid's copy, paste, delete and batch numbering on top of a TPortTable,
 * reaching its grid, password store, number index and vocabulary through it. Copying fills
 * m_record and sets m_hasRecord, which paste and numbering need. Paste, delete and opening the
 * numbering dialog also need the cursor on a port row and, when rights are given, the port edit
 * right. Numbering runs in order: TP_RecVAutoNum_N9Click fills m_values for the dialog, then
 * Confirm_TeButtonClick checks the start values and turns the dialog's field choices into
 * copyFlags. Finally TP_Record_AutoTelNos writes numbered copies through TP_varRecord2Grid2, which
 * writes only the flagged columns.
 */
#include "TPortCopyBuffer.h"

#include "IUserInterface.h"
#include "TFixedTexts.h"
#include "TPortTable.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <algorithm>

namespace {
constexpr int kMaxNumberLength = 20; // the longest text a number cell takes
// Every step is clamped into 1 to kMaxStep, so a step of 0 becomes 1 and 5000 becomes 1024.
constexpr int kMaxStep = 1024;
// Numbers run far below the 64-bit limit, so counting on from any accepted start cannot overflow.
constexpr qint64 kMaxStart = 999999999999999999LL;

// A start value of the dialog; 0 when it is not a number or out of range.
qint64 startValue(const QString& text, bool* ok = nullptr) {
    bool isNumber = false;
    // Blanks around the number are ignored, and an empty text is no number: " 12 " gives 12, while
    // an empty or "1e3" start gives 0 with ok false.
    const qint64 n = text.trimmed().toLongLong(&isNumber);
    const bool good = isNumber && n >= -kMaxStart && n <= kMaxStart;
    if (ok) *ok = good;
    return good ? n : 0;
}
constexpr int kMaxSkips = 100000; // per port: beyond this every further number clashes as well

// Sorts the rows, drops duplicates and keeps rows 1 to lastRow: {5, 2, 5, 0} with lastRow 32 gives
// {2, 5}.
QList<int> sortedDataRows(QList<int> rows, int lastRow) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([lastRow](int r) { return r < 1 || r > lastRow; });
    return rows;
}
} // namespace

TPortCopyBuffer::TPortCopyBuffer(TPortTable& table) : m_table(table) {
    // Every column starts flagged, so batch paste writes all columns until a confirmed dialog
    // clears some.
    copyFlags.fill(true, TPortTable::kColCount);
}

bool TPortCopyBuffer::cursorOnDataRow() const {
    const int row = m_table.grid().curRow();
    return row >= 1 && row <= TPortTable::kPortCount;
}

void TPortCopyBuffer::TP_RecCopy_N1Click() {
    // Off a port row the copy does nothing and the earlier buffer stays.
    if (!cursorOnDataRow()) return;
    m_table.TP_GridRow2vRecord_ForCopy(m_table.grid().curRow(), m_record);
    m_hasRecord = true;
}

// Pasting and deleting change port cells: they need the same right as editing a cell.
static bool mayChangePorts(const TPortTable& table) {
    const TTableContext& ctx = table.context();
    return !ctx.rights || ctx.rights->portEdit;
}

void TPortCopyBuffer::TP_RecV_N2Click(const QList<int>& vRows) {
    if (!m_hasRecord || !cursorOnDataRow() || !mayChangePorts(m_table)) return;
    TStringGrid& grid = m_table.grid();
    grid.beginUpdate();
    for (int row : sortedDataRows(vRows, TPortTable::kPortCount)) {
        m_record.telNos.clear(); // a pasted port never takes the source's number
        // The number is cleared in the buffer itself, so every later paste and numbering also
        // starts from a record without it.
        m_table.TP_varRecord2Grid(m_record, row);
        // The passwords go into the table's store, keyed by the port number shown in column 0 of
        // the row.
        const int port = grid.cell(0, row).toInt();
        m_table.passwordStore().set(port, TPortPasswordStore::Pwd, m_record.pwd);
        m_table.passwordStore().set(port, TPortPasswordStore::VoipPwd, m_record.VOIPPWD);
        m_table.passwordStore().set(port, TPortPasswordStore::AgentSipPwd, m_record.AgentSipPWD);
        m_table.TP_Refresh_userTypeChange(row, m_record.portType);
    }
    grid.endUpdate();
}

void TPortCopyBuffer::N4Click(const QList<int>& vRows) {
    if (!cursorOnDataRow() || !mayChangePorts(m_table)) return;
    TTableContext& ctx = m_table.context();
    // Without a user interface the rows are emptied without asking.
    if (ctx.ui && ctx.ui->messageBox(IUserInterface::MsgKind::Warning,
                                     m_table.vocabulary().s(Txt::DeleteSettingsOfSelectedPorts), QString(),
                                     IUserInterface::Yes | IUserInterface::No) == IUserInterface::No)
        return;
    TStringGrid& grid = m_table.grid();
    grid.beginUpdate();
    for (int row : sortedDataRows(vRows, TPortTable::kPortCount)) {
        // A default record empties the row, and the version is raised once per emptied row.
        m_table.TP_varRecord2Grid(TTP_Port_Type(), row);
        m_table.TP_Refresh_userTypeChange(row, QString());
        if (ctx.version) ctx.version->bump();
    }
    grid.endUpdate();
}

TPortNumberingValues* TPortCopyBuffer::TP_RecVAutoNum_N9Click(const QList<int>& vSelectedRows) {
    if (!m_hasRecord || !cursorOnDataRow() || !mayChangePorts(m_table)) return nullptr;
    const TStringGrid& grid = m_table.grid();
    const int row = grid.curRow();
    TTP_Port_Type current;
    m_table.TP_GridRow2vRecord_ForCopy(row, current);
    // The ports the user selected are the ports meant; the first values come from the cursor's row.
    const QList<int> rows = sortedDataRows(vSelectedRows, TPortTable::kPortCount);
    // After sorting, the lowest selected row gives the start port and the highest gives the end:
    // rows {7, 3, 5} give the ports of rows 3 and 7. With no data row selected, both are the
    // cursor's port.
    m_values.PortStart = grid.cell(0, rows.isEmpty() ? row : rows.first()).toInt();
    m_values.PortEnd = grid.cell(0, rows.isEmpty() ? row : rows.last()).toInt();
    m_values.InitTelNos = current.telNos;
    m_values.StartNum_VPNLong = current.VPN_Telnos_Long;
    m_values.SIPNAME_StartNum = current.VOIPUsername;
    m_values.fieldCaptions.clear();
    // The dialog lists the header texts from kFirstFieldColumn on, each one checked, so field i
    // stands for column kFirstFieldColumn + i.
    for (int c = TPortNumberingValues::kFirstFieldColumn; c < grid.colCount(); ++c)
        m_values.fieldCaptions << grid.cell(c, 0);
    m_values.fieldChecked.fill(true, m_values.fieldCaptions.size());
    return &m_values;
}

QString TPortCopyBuffer::firstNumberProblem(const QString& vInitTelNos) {
    bool ok = false;
    startValue(vInitTelNos, &ok);
    return ok ? QString() : QStringLiteral("'%1' is not a valid integer value").arg(vInitTelNos);
}

QString TPortCopyBuffer::startValuesProblem(const TPortNumberingValues& vValues) {
    QString problem = firstNumberProblem(vValues.InitTelNos);
    // The first problem found is kept; a blank VPN or SIP name start is not checked.
    for (const QString& start : {vValues.StartNum_VPNLong, vValues.SIPNAME_StartNum})
        if (problem.isEmpty() && !start.trimmed().isEmpty()) problem = firstNumberProblem(start);
    return problem;
}

bool TPortCopyBuffer::Confirm_TeButtonClick(const TPortNumberingValues& vValues) {
    const QString problem = startValuesProblem(vValues);
    if (!problem.isEmpty()) {
        // Nothing is numbered from a start that is no number.
        if (m_table.context().ui) m_table.context().ui->error(problem);
        return false;
    }
    m_values = vValues;
    // Dialog field i sets the flag of column kFirstFieldColumn + i; flags of earlier columns, and
    // fields past the last column, are left alone.
    for (int i = 0; i < vValues.fieldChecked.size(); ++i) {
        const int col = TPortNumberingValues::kFirstFieldColumn + i;
        if (col < copyFlags.size()) copyFlags[col] = vValues.fieldChecked[i];
    }
    const qint64 first = startValue(vValues.InitTelNos);
    TP_Record_AutoTelNos(vValues.PortStart, vValues.PortEnd, first, vValues.AddValue, vValues.RepeatAction);
    return true;
}

void TPortCopyBuffer::TP_Record_AutoTelNos(int vPortStart, int vPortEnd, qint64 vFirst, int vStep,
                                           int vRepeatAction) {
    if (!m_hasRecord || !mayChangePorts(m_table)) return;
    // The port range is clamped to 1 to kPortCount; a start past the end writes nothing, though
    // the number index is still rebuilt.
    const int p0 = qMax(vPortStart, 1);
    const int p1 = qMin(vPortEnd, TPortTable::kPortCount);
    const qint64 step = qBound(1, vStep, kMaxStep);
    qint64 n = qBound(-kMaxStart, vFirst, kMaxStart);
    // An empty start numbers nothing: the column keeps what the copied port has.
    bool numberVpn = false, numberSipName = false;
    qint64 vpn = startValue(m_values.StartNum_VPNLong, &numberVpn);
    qint64 sipName = startValue(m_values.SIPNAME_StartNum, &numberSipName);
    const qint64 vpnStep = qBound(1, m_values.VPNLong_StepValue, kMaxStep);
    const qint64 sipNameStep = qBound(1, m_values.SIPName_StepValue, kMaxStep);
    // SIPU ports never get a numbered VPN long number, whatever the dialog holds.
    if (m_table.vocabulary().typeCode(m_record.portType) == TPType::SIPU) numberVpn = false;
    TStringGrid& grid = m_table.grid();
    IUserInterface* ui = m_table.context().ui;

    m_table.rebuildNumberIndex(); // the run then keeps the index current itself
    grid.beginUpdate();
    for (int p = p0; p <= p1; ++p) {
        TTP_Port_Type r = m_record;
        r.telNos = QString::number(n);
        // With TelNoAutocode, each number is checked against the index, and a clash either stops
        // the run (Stop) or moves on by one step until a free number is found.
        if (m_values.TelNoAutocode) {
            int skips = 0;
            for (int clash = m_table.m_numbers.firstClash(r.telNos); clash >= 0;
                 clash = m_table.m_numbers.firstClash(r.telNos)) {
                // Skipping ahead gives up where it cannot end (a one-digit number begins every number
                // after it) and before numbers outgrow a number cell.
                if (vRepeatAction == TPortNumberingValues::Stop || r.telNos.size() > kMaxNumberLength ||
                    ++skips > kMaxSkips) {
                    // Ports written before the clash keep their values. The warning names the
                    // clashing row's port and the refused number, and endUpdate is called here to
                    // match beginUpdate.
                    if (ui)
                        ui->warning(TextFill::fill(TFixedTexts::text(TFixedTexts::NumberingClash), grid.cell(0, clash), r.telNos));
                    grid.endUpdate();
                    return;
                }
                n += step;
                r.telNos = QString::number(n);
            }
        }
        if (numberVpn) r.VPN_Telnos_Long = QString::number(vpn);
        if (numberSipName) r.VOIPUsername = QString::number(sipName);
        TP_varRecord2Grid2(r, p);
        m_table.TP_Refresh_userTypeChange(p, r.portType);
        // The VPN and SIP name counters move once per port, while the telephone number also moves
        // for every skip. Example: start 100, step 1 and VPN 500 with step 10, with 101 taken,
        // give port 2 the number 102 and VPN 510.
        vpn += vpnStep;
        sipName += sipNameStep;
        n += step;
    }
    grid.endUpdate();
}

void TPortCopyBuffer::TP_varRecord2Grid2(const TTP_Port_Type& r, int vRow) {
    if (vRow < 1 || vRow > TPortTable::kPortCount) return;
    TStringGrid& grid = m_table.grid();
    // The port type is written whatever the flags say; the telephone number only when numbering is
    // on.
    grid.setCell(m_table.sysCol(TPField::portType), vRow, r.portType);
    if (m_values.TelNoAutocode) m_table.setTelNos(vRow, r.telNos);
    static const int kCopied[] = {
        TPField::userName,         TPField::serviceCalss,     TPField::maxConTime,
        TPField::oocupyTimeCount,  TPField::outOfService,     TPField::callMode,
        TPField::SubType,          TPField::hotTelNos,        TPField::busyDivertTelNos,
        TPField::auxDev,           TPField::outDirect,        TPField::insteadAnsGrp,
        TPField::insteadAnsPermit, TPField::trunkGrp,         TPField::cashMode,
        TPField::busyDivertFlag,   TPField::noAnswerFlag,     TPField::grpRingProtectFlag,
        TPField::inGain,           TPField::outGain,          TPField::TerminalFlag,
        TPField::RecordFlag,       TPField::VPN_Telnos_Short, TPField::VPN_Telnos_Long,
        TPField::ForceInsert,      TPField::ForceBreak,       TPField::CallerID,
        TPField::SMSNotice_NUMs,   TPField::SMSNotice_Flag,   TPField::PINCode_Flag,
        TPField::DirectOutTrunk,   TPField::VOIPUsername,     TPField::AgentSipUsername,
        TPField::SIPType};
    // A negative column from sysCol, or one past copyFlags, counts as not flagged and is skipped.
    auto flagged = [&](int col) { return col >= 0 && col < copyFlags.size() && copyFlags[col]; };
    for (int id : kCopied) {
        const int col = m_table.sysCol(id);
        if (!flagged(col)) continue;
        QString value = *r.byID(id);
        // An empty record flag is written as the vocabulary's off text.
        if (id == TPField::RecordFlag && value.isEmpty()) value = m_table.vocabulary().s(Txt::Off467);
        grid.setCell(col, vRow, value);
    }
    const int port = grid.cell(0, vRow).toInt();
    struct Pwd {
        int id;
        const QString& shown;
        const QString& stored;
        TPortPasswordStore::Kind kind;
    };
    // Each entry refers into r, which outlives the loop; the shown text goes to the grid and the
    // stored one to the password store, both under the same flag.
    const Pwd pwds[] = {
        {TPField::pwd, r.pwd_UI, r.pwd, TPortPasswordStore::Pwd},
        {TPField::VOIPPWD, r.VOIPPWD_UI, r.VOIPPWD, TPortPasswordStore::VoipPwd},
        {TPField::AgentSipPWD, r.AgentSipPWD_UI, r.AgentSipPWD, TPortPasswordStore::AgentSipPwd}};
    for (const Pwd& p : pwds) {
        const int col = m_table.sysCol(p.id);
        if (!flagged(col)) continue;
        grid.setCell(col, vRow, p.shown);
        m_table.passwordStore().set(port, p.kind, p.stored);
    }
    // The raw port ID column takes the port number from column 0 whatever the flags say.
    grid.setCell(m_table.sysCol(TPField::PortIDRaw), vRow, grid.cell(0, vRow));
}
