#pragma once
// Grid rules that hand every question to the owning table's callbacks; a question without a
// callback gets the interface's default answer.
#include "IGridRules.h"

#include <functional>

class TForwardRules : public IGridRules {
public:
    std::function<bool(int col, int row)> canEditFn;
    std::function<EditorSpec(int col, int row)> editorFn;
    std::function<bool(int col, int row)> passwordFn;
    std::function<ValidateResult(int col, int row, QString& text)> validateFn;
    std::function<void(int col, int row)> cellEditedFn;
    std::function<TColor(int col, int row)> cellColorFn;
    std::function<bool(int fromRow, int toRow)> rowChangingFn;

    bool canEdit(int col, int row) override;
    EditorSpec editor(int col, int row) override;
    bool isPasswordCell(int col, int row) override;
    ValidateResult validate(int col, int row, QString& text) override;
    void cellEdited(int col, int row) override;
    TColor cellColor(int col, int row) override;
    bool rowChanging(int fromRow, int toRow) override;
};
