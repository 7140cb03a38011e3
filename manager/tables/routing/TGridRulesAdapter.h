#pragma once
// Rules of one grid that forward the view's questions to the table that owns the grid; a table
// fills in only the answers it has, the others keep the defaults of IGridRules.
#include "IGridRules.h"

#include <functional>

class TGridRulesAdapter : public IGridRules {
public:
    std::function<bool(int col, int row)> onCanEdit;
    std::function<EditorSpec(int col, int row)> onEditor;
    std::function<ValidateResult(int col, int row, QString& text)> onValidate;
    std::function<void(int col, int row)> onCellEdited;
    std::function<TColor(int col, int row)> onCellColor;
    std::function<bool(int fromRow, int toRow)> onRowChanging;

    bool canEdit(int col, int row) override {
        return onCanEdit ? onCanEdit(col, row) : IGridRules::canEdit(col, row);
    }
    EditorSpec editor(int col, int row) override { return onEditor ? onEditor(col, row) : EditorSpec{}; }
    ValidateResult validate(int col, int row, QString& text) override {
        return onValidate ? onValidate(col, row, text) : ValidateResult{};
    }
    void cellEdited(int col, int row) override {
        if (onCellEdited) onCellEdited(col, row);
    }
    TColor cellColor(int col, int row) override {
        return onCellColor ? onCellColor(col, row) : TColors::Default;
    }
    bool rowChanging(int fromRow, int toRow) override {
        return onRowChanging ? onRowChanging(fromRow, toRow) : true;
    }
};
