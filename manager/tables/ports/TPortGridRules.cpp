/*
 * Forwards each question the generic grid view asks to the matching AdvStringGrid1 handler of the
 * port table it was built with, passing the arguments unchanged and returning the handler's
 * answer. Only a reference to the table is kept, so the table must outlive this object.
 */
#include "TPortGridRules.h"

#include "TPortTable.h"

bool TPortGridRules::canEdit(int col, int row) {
    return m_table.AdvStringGrid1CanEditCell(col, row);
}
EditorSpec TPortGridRules::editor(int col, int row) {
    return m_table.AdvStringGrid1GetEditorType(col, row);
}
bool TPortGridRules::isPasswordCell(int col, int row) {
    return m_table.AdvStringGrid1IsPasswordCell(col, row);
}
// The text goes by reference, so whatever the handler leaves in it is what the caller sees.
ValidateResult TPortGridRules::validate(int col, int row, QString& text) {
    return m_table.AdvStringGrid1CellValidate(col, row, text);
}
void TPortGridRules::cellEdited(int col, int row) {
    m_table.AdvStringGrid1CellEdited(col, row);
}
TColor TPortGridRules::cellColor(int col, int row) {
    return m_table.AdvStringGrid1GetCellColor(col, row);
}
void TPortGridRules::comboPicked(int col, int row, int index, const QString& text) {
    m_table.AdvStringGrid1ComboChange(col, row, index, text);
}
void TPortGridRules::cellChanging(int fromCol, int fromRow, int toCol, int toRow) {
    m_table.AdvStringGrid1CellChanging(fromCol, fromRow, toCol, toRow);
}
bool TPortGridRules::rowChanging(int fromRow, int toRow) {
    return m_table.AdvStringGrid1RowChanging(fromRow, toRow);
}
