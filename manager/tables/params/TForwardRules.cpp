/*
 * Answers each IGridRules question by calling the matching callback when one is set. Without a
 * callback, canEdit, editor and validate fall back to the IGridRules default, and the other
 * questions get a fixed answer.
 */
#include "TForwardRules.h"

bool TForwardRules::canEdit(int col, int row) {
    return canEditFn ? canEditFn(col, row) : IGridRules::canEdit(col, row);
}

EditorSpec TForwardRules::editor(int col, int row) {
    return editorFn ? editorFn(col, row) : IGridRules::editor(col, row);
}

bool TForwardRules::isPasswordCell(int col, int row) {
    return passwordFn ? passwordFn(col, row) : false;
}

ValidateResult TForwardRules::validate(int col, int row, QString& text) {
    return validateFn ? validateFn(col, row, text) : IGridRules::validate(col, row, text);
}

void TForwardRules::cellEdited(int col, int row) {
    if (cellEditedFn) cellEditedFn(col, row);
}

TColor TForwardRules::cellColor(int col, int row) {
    return cellColorFn ? cellColorFn(col, row) : TColors::Default;
}

// Without a callback, every row change is allowed.
bool TForwardRules::rowChanging(int fromRow, int toRow) {
    return rowChangingFn ? rowChangingFn(fromRow, toRow) : true;
}
