#pragma once
// The two views of a parameter dictionary (SIP parameters, host parameters): a directory of the
// modes (the rows whose display type is "NULL") and the parameters of the selected mode, both over
// the same rows; only the value column is edited.
#include "TGridProblem.h"
#include "TStringGrid.h"
#include "TTableContext.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace DictPages {

// Fills both views from the dictionary rows, each with at least `minCols` columns, and sets their
// column widths; the directory shows the modes only.
void load(TStringGrid& list, TStringGrid& dir, const QList<QStringList>& rows, int minCols);
// Puts the directory's cursor on its first mode (normally row 1) and answers that row.
int selectFirstMode(TStringGrid& dir);
// Shows the parameters of the mode named `modeName`.
void showMode(TStringGrid& list, const QString& modeName);
// The header texts of both views from the active language pack.
void loadLangStrs(const TTableContext& ctx, TStringGrid& list, TStringGrid& dir);

// The value cell of a parameter row can be edited; a "LIST" row is edited with a choice box.
bool canEditValue(const TStringGrid& list, int col, int row);
EditorSpec valueEditor(const TStringGrid& list, int col, int row);
// Every parameter value through `check` (the value cell's edit check), without showing anything.
// What a value of `dataType` (with `range` for numbers) must be, worded for the user.
QString refusalText(const TTableContext& ctx, const QString& dataType, const QString& range);

TGridProblems validateValues(const TStringGrid& list, const QString& gridName,
                             const std::function<ValidateResult(int row, QString& text)>& check);

} // namespace DictPages
