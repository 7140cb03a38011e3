#pragma once
// The port grid's context-menu commands: copy one row, paste it over selected rows, delete rows,
// and batch paste over a range of ports while numbering telephone numbers, VPN long numbers and
// SIP authentication names. Holds the copied record, the per-column copy flags and the values of
// the numbering dialog.
#include "TPortNumberingValues.h"
#include "TTP_Port_Type.h"

#include <QList>
#include <QVector>

class TPortTable;

class TPortCopyBuffer {
public:
    explicit TPortCopyBuffer(TPortTable& table);

    // Copies the row under the cursor; enables paste and batch paste.
    void TP_RecCopy_N1Click();
    bool canPaste() const { return m_hasRecord; }
    const TTP_Port_Type& record() const { return m_record; }

    // Pastes the buffer (without its telephone number) over the given grid rows.
    void TP_RecV_N2Click(const QList<int>& vRows);
    // Empties the given rows after the user confirms; raises the library version.
    void N4Click(const QList<int>& vRows);

    // Prepares the numbering dialog for the row under the cursor, proposing the ports of the
    // selected rows (the cursor's port without a selection); nullptr when it may not open.
    TPortNumberingValues* TP_RecVAutoNum_N9Click(const QList<int>& vSelectedRows = {});
    TPortNumberingValues& numberingValues() { return m_values; }
    // The message for a first number that is not a whole number in range; empty when it is one.
    // The dialog asks before it closes, so the user can mend the value.
    static QString firstNumberProblem(const QString& vInitTelNos);
    // The same for all three start values; the VPN long number and SIP name starts may be empty
    // (their columns then keep the copied port's values).
    static QString startValuesProblem(const TPortNumberingValues& vValues);
    // Takes the dialog's values and runs the numbering; false when a value is not a number.
    bool Confirm_TeButtonClick(const TPortNumberingValues& vValues);
    // Writes copies of the buffer into ports p0..p1, numbering them from vFirst in steps of vStep.
    void TP_Record_AutoTelNos(int vPortStart, int vPortEnd, qint64 vFirst, int vStep, int vRepeatAction);
    // Writes a numbered record into a row, only in the columns whose copy flag is set.
    void TP_varRecord2Grid2(const TTP_Port_Type& vRecord, int vRow);

    // One flag per grid column: does batch paste write that column.
    QVector<bool> copyFlags;

private:
    bool cursorOnDataRow() const;

    TPortTable& m_table;
    TTP_Port_Type m_record;
    bool m_hasRecord = false;
    TPortNumberingValues m_values;
};
