// TPortTable: the editing rules the grid view asks for (what may be edited, with which editor,
// whether a typed text is accepted), what a change of a port's type does to its row, and the
// port-type filter.
#include "TPortTable.h"

#include "CellText.h"
#include "IUserInterface.h"
#include "TClashIndex.h"
#include "TextKeys.h"

int TPortTable::rowType(int vRow) const {
    return m_vocab.typeCode(m_grid.cell(1, vRow));
}

bool TPortTable::AdvStringGrid1CanEditCell(int vCol, int vRow) {
    if (m_ctx.rights && !m_ctx.rights->portEdit) return false;
    if (!m_gridEditable || vRow < 1 || vRow > kPortCount || vCol < 1 || vCol >= kColCount) return false;
    if (m_grid.isReadOnly(vCol, vRow)) return false;
    if ((vCol == sysCol(TPField::inGain) || vCol == sysCol(TPField::outGain)) && promptFlag_PortGainModify) {
        promptFlag_PortGainModify = false;
        if (m_ctx.ui) m_ctx.ui->warning(m_vocab.s(Txt::CautionChangingPortGains));
    }
    if (rowType(vRow) == TPType::BRIL && vCol == sysCol(TPField::SIPType)) return false;
    return true;
}

EditorSpec TPortTable::AdvStringGrid1GetEditorType(int vCol, int vRow) const {
    if (vRow < 1 || vCol < 1 || vCol >= kColCount) return EditorSpec{EditorKind::None, {}, 0, 0, 0};
    // No typing limit: a text that is too long is refused with its message when the edit ends.
    return m_typeRules.editor(fieldOfCol(vCol), rowType(vRow));
}

bool TPortTable::AdvStringGrid1IsPasswordCell(int vCol, int vRow) const {
    const int id = fieldOfCol(vCol);
    return vRow > 0 && (id == TPField::pwd || id == TPField::VOIPPWD || id == TPField::AgentSipPWD);
}

TColor TPortTable::AdvStringGrid1GetCellColor(int vCol, int vRow) const {
    if (vRow >= 1 && vRow <= kPortCount && m_grid.isReadOnly(vCol, vRow)) return TColors::ReadOnly;
    return TColors::Default;
}

TPortTypeRules::Check TPortTable::checkCell(int vCol, int vRow, const QString& text, int* clashRow,
                                            const WholeTable* wholeTable) const {
    const int id = fieldOfCol(vCol);
    const int type = wholeTable ? wholeTable->rowType : rowType(vRow);
    TPortTypeRules::Check c = m_typeRules.check(id, type, text);
    if (c.accept && !text.isEmpty() && !AdvStringGrid1IsPasswordCell(vCol, vRow)) {
        // TP.csv is written without quoting; a password is stored encrypted and a list item as its
        // code, the other texts as typed.
        const QString why = CellText::refusal(text);
        if (!why.isEmpty()) {
            const EditorSpec e = m_typeRules.editor(id, type);
            if (!(e.kind == EditorKind::Combo && e.items.contains(text))) return {false, why};
        }
    }
    if (c.accept && id == TPField::telNos && !text.isEmpty()) {
        // Every other port counts, also those hidden by the type filter.
        const int other = wholeTable ? wholeTable->numbers->first(text, vRow) : m_numbers.firstClash(text, vRow);
        if (other > 0) {
            if (clashRow) *clashRow = other;
            return {false, m_vocab.fmt(Txt::NumberClashesWithNumberOfPort, {m_grid.cell(0, other)})};
        }
    }
    return c;
}

ValidateResult TPortTable::AdvStringGrid1CellValidate(int vCol, int vRow, QString& vValue) {
    const int id = fieldOfCol(vCol);
    if (id == TPField::telNos) rebuildNumberIndex();
    const TPortTypeRules::Check c = checkCell(vCol, vRow, vValue, nullptr);
    if (!c.accept) return ValidateResult{false, c.message, QString()};
    if (id == TPField::telNos && vValue.isEmpty())
        return {}; // clearing a number is not a change of the port's settings
    if (id == TPField::portType && vValue == m_vocab.s(Txt::Undefined474)) vValue.clear();
    stampVersion(vRow);
    return {};
}

void TPortTable::stampVersion(int vRow) {
    if (!m_ctx.version) return;
    m_ctx.version->bump();
    m_grid.setCell(sysCol(TPField::VersionID), vRow, QString::number(m_ctx.version->Version_New));
}

void TPortTable::AdvStringGrid1CellEdited(int vCol, int vRow) {
    if (vCol == sysCol(TPField::telNos)) m_numbers.setNumber(vRow, m_grid.cell(vCol, vRow));
}

void TPortTable::AdvStringGrid1ComboChange(int vCol, int vRow, int, const QString& vSelection) {
    if (vCol != sysCol(TPField::portType) || vRow < 1 || vRow > kPortCount) return;
    m_grid.beginUpdate();
    TP_Refresh_userTypeChange(vRow, vSelection);
    TP_defaultRecord2Grid(m_vocab.typeCode(vSelection), vRow);
    m_grid.setCell(vCol, vRow, vSelection);
    m_grid.endUpdate();
}

void TPortTable::AdvStringGrid1CellChanging(int vOldCol, int, int vNewCol, int vNewRow) {
    if (vNewRow >= 1 && vNewRow <= kPortCount) {
        for (const auto& [id, text] : m_typeRules.headerLabels(rowType(vNewRow)))
            m_grid.setCell(sysCol(id), 0, text);
    }
    if (vNewCol == 1 && vOldCol != 1)
        m_freeEditing = false;
    else if (vOldCol == 1 && vNewCol != 1)
        m_freeEditing = true;
}

bool TPortTable::AdvStringGrid1RowChanging(int, int vNewRow) {
    m_currentPortLabels.clear();
    for (int c : {0, 1, 2, 4})
        m_currentPortLabels << m_grid.cell(c, 0) + QLatin1Char(':') + m_grid.cell(c, vNewRow);
    return true;
}

void TPortTable::TP_Refresh_userTypeChange(int vRow, const QString& vTypeText) {
    bool ok = false;
    const int port = m_grid.cell(0, vRow).toInt(&ok);
    if (!ok || port < 1 || port > kPortCount) return;
    const int row = port; // the read-only flags belong to the port, whose row is its number
    const TPortTypeRules::ReadOnlyRule rule = TPortTypeRules::readOnlyRule(m_vocab.typeCode(vTypeText));
    QVector<bool> locked(kColCount, rule.allExcept);
    for (int id : TPortTypeRules::alwaysReadOnly())
        if (sysCol(id) >= 0) locked[sysCol(id)] = true;
    for (int id : rule.fields)
        if (sysCol(id) >= 0) locked[sysCol(id)] = !rule.allExcept;
    // The version column shows the library version the row was last changed in; the program
    // stamps it, nobody types it.
    if (sysCol(TPField::VersionID) >= 0) locked[sysCol(TPField::VersionID)] = true;
    m_grid.beginUpdate();
    const int versionCol = sysCol(TPField::VersionID);
    for (int c = 2; c < kColCount; ++c) {
        m_grid.setReadOnly(c, row, locked[c]);
        // The row's version is no setting of its type: a locked version cell keeps its stamp.
        if (locked[c] && c != versionCol) setCellTracked(c, row, QString());
    }
    m_grid.endUpdate();
}

void TPortTable::TP_defaultRecord2Grid(int vTypeCode, int vRow) {
    TP_varRecord2Grid(m_typeRules.defaultRecord(vTypeCode), vRow);
}

void TPortTable::portType_TeSComboBoxChange(int vIndex) {
    const QStringList items = portTypeFilterItems();
    if (vIndex < 0 || vIndex >= items.size()) return;
    m_filterIndex = vIndex;
    if (vIndex == 0)
        m_grid.clearFilter();
    else if (vIndex == 1)
        m_grid.setFilter({{1, QString()}});
    else
        m_grid.setFilter({{1, items[vIndex]}});
}
