#pragma once
// What the generic grid view asks of the port grid, answered by the port table's handlers.
#include "IGridRules.h"

class TPortTable;

class TPortGridRules : public IGridRules {
public:
    explicit TPortGridRules(TPortTable& table) : m_table(table) {}

    bool canEdit(int col, int row) override;
    EditorSpec editor(int col, int row) override;
    bool isPasswordCell(int col, int row) override;
    ValidateResult validate(int col, int row, QString& text) override;
    void cellEdited(int col, int row) override;
    TColor cellColor(int col, int row) override;
    void comboPicked(int col, int row, int index, const QString& text) override;
    void cellChanging(int fromCol, int fromRow, int toCol, int toRow) override;
    bool rowChanging(int fromRow, int toRow) override;

private:
    TPortTable& m_table;
};
