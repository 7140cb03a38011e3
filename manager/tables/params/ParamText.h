#pragma once
// Small helpers the parameter tables share: language strings through the table context, the
// failure report, and the check that keeps a typed value from breaking an unquoted CSV line.
#include "IGridRules.h"
#include "TTableContext.h"

#include <QString>
#include <QStringList>

namespace ParamText {

// Entry n of the active pack; "(Null)" when no pack is set.
QString str(const TTableContext& ctx, int n);
// Entry n with each "%s" replaced by the next argument.
QString format(const TTableContext& ctx, int n, const QStringList& args);
// Shows an error box (when a user interface is set) and returns false.
bool fail(const TTableContext& ctx, const QString& text);
// True when the library file, written without quoting, cannot carry the text back unchanged
// (a comma, a double quote, a line break or a character outside the code page; see CellText).
bool breaksCsvLine(const QString& text);
// The verdict on a typed text its (unquoted) library file must carry: refused with the message
// naming the character when breaksCsvLine holds.
ValidateResult carried(const QString& text);
// The file to read for `path`, found without regard to letter case.
QString readPath(const QString& path);
// The entry number of a line of a numbered list file: 1 to `count`, else false.
bool entryNumber(const QString& text, int count, int* n);
// Tells the lines of `path` a reader dropped or changed ("<file> line 3,7: <what>") as an error:
// the table does not hold what the file does.
void tellLines(const TTableContext& ctx, const QString& path, const QString& what, const QList<int>& lines);

} // namespace ParamText
