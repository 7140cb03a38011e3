#pragma once
// The one way a table answers its grid's questions: the table fills in the callbacks it has; a
// question without a callback gets the default answer of IGridRules. Whatever the table says, a
// text its file cannot carry back unchanged is refused, naming the character.
#include "CellText.h"
#include "IGridRules.h"

#include <functional>

class TGridRules : public IGridRules {
public:
    std::function<bool(int col, int row)> onCanEdit;
    std::function<EditorSpec(int col, int row)> onEditor;
    std::function<bool(int col, int row)> onPassword;
    std::function<ValidateResult(int col, int row, QString& text)> onValidate;
    std::function<void(int col, int row)> onCellEdited;
    std::function<TColor(int col, int row)> onCellColor;
    std::function<void(int col, int row, int index, const QString& text)> onComboPicked;
    std::function<void(int fromCol, int fromRow, int toCol, int toRow)> onCellChanging;
    std::function<bool(int fromRow, int toRow)> onRowChanging;
    // How the grid's file holds a cell: an accepted text the file cannot carry is refused.
    CellText::Format fileFormat = CellText::Format::Plain;

    bool canEdit(int col, int row) override {
        return onCanEdit ? onCanEdit(col, row) : IGridRules::canEdit(col, row);
    }
    EditorSpec editor(int col, int row) override {
        return onEditor ? onEditor(col, row) : IGridRules::editor(col, row);
    }
    bool isPasswordCell(int col, int row) override {
        return onPassword ? onPassword(col, row) : IGridRules::isPasswordCell(col, row);
    }
    ValidateResult validate(int col, int row, QString& text) override {
        const ValidateResult verdict =
            onValidate ? onValidate(col, row, text) : IGridRules::validate(col, row, text);
        // An item of the cell's own list is the table's vocabulary (most files store its code).
        if (verdict.accept && onEditor) {
            const EditorSpec e = onEditor(col, row);
            if (e.kind == EditorKind::Combo && e.items.contains(text)) return verdict;
        }
        return CellText::afterTable(verdict, text, fileFormat);
    }
    void cellEdited(int col, int row) override {
        if (onCellEdited) onCellEdited(col, row);
    }
    TColor cellColor(int col, int row) override {
        return onCellColor ? onCellColor(col, row) : IGridRules::cellColor(col, row);
    }
    void comboPicked(int col, int row, int index, const QString& text) override {
        if (onComboPicked) onComboPicked(col, row, index, text);
    }
    void cellChanging(int fromCol, int fromRow, int toCol, int toRow) override {
        if (onCellChanging) onCellChanging(fromCol, fromRow, toCol, toRow);
    }
    bool rowChanging(int fromRow, int toRow) override {
        return onRowChanging ? onRowChanging(fromRow, toRow) : IGridRules::rowChanging(fromRow, toRow);
    }
};
