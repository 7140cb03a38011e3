// TPortTable: the index of telephone numbers, kept current by every write of the table, and the
// clash checks that read it.
#include "TPortTable.h"

void TPortTable::setTelNos(int row, const QString& text) {
    m_grid.setCell(sysCol(TPField::telNos), row, text);
    m_numbers.setNumber(row, text);
}

void TPortTable::setCellTracked(int col, int row, const QString& text) {
    if (col == sysCol(TPField::telNos))
        setTelNos(row, text);
    else
        m_grid.setCell(col, row, text);
}

void TPortTable::rebuildNumberIndex() const {
    const int c = sysCol(TPField::telNos);
    for (int row = 1; row <= kPortCount; ++row)
        if (m_numbers.number(row) != m_grid.cell(c, row)) m_numbers.setNumber(row, m_grid.cell(c, row));
}

int TPortTable::checkRepeat_TelNos(const QString& vTelNos) const {
    rebuildNumberIndex();
    return m_numbers.firstClash(vTelNos);
}

int TPortTable::firstClashingRow(const QString& vTelNos, int exceptRow) const {
    rebuildNumberIndex();
    return m_numbers.firstClash(vTelNos, exceptRow);
}
