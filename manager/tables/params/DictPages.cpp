/*
 * Fills and filters the two grid views of a parameter dictionary, which share the same rows. load
 * copies the rows into both views, hides unused columns by giving them zero width, and filters the
 * directory to the mode rows. selectFirstMode places the directory's cursor, and showMode filters
 * the list to one mode's parameter rows. The edit helpers decide which cell is editable and which
 * editor it uses, word a refusal, and collect every value that fails a check. Row 0 of each grid
 * is the header row that loadLangStrs fills.
 */
#include "DictPages.h"

#include "DictValueCheck.h"
#include "ParamText.h"
#include "TextFill.h"
#include "TextKeys.h"

using namespace DictValueCheck;

namespace DictPages {

namespace {
const QString kNull = QStringLiteral("NULL");

// An old filter is dropped first so it cannot hide the new rows. The grid is then widened to
// minCols, so column indexes used later exist even when the rows are short.
void fill(TStringGrid& grid, const QList<QStringList>& rows, int minCols) {
    grid.clearFilter();
    grid.loadFromRows(rows);
    if (grid.colCount() < minCols) grid.setColCount(minCols);
}
} // namespace

void load(TStringGrid& list, TStringGrid& dir, const QList<QStringList>& rows, int minCols) {
    list.beginUpdate();
    fill(list, rows, minCols);
    for (int c = 0; c < list.colCount(); ++c)
        list.setColWidth(c, c == ColCommandID ? 64 : c == ColCommandName ? 150 : c == ColValue ? 200 : 0);
    list.endUpdate();

    dir.beginUpdate();
    fill(dir, rows, minCols);
    for (int c = 0; c < dir.colCount(); ++c)
        dir.setColWidth(c, c == ColModeName ? 150 : 0);
    dir.setFilter({{ColDisplayType, kNull}}, true);
    dir.endUpdate();
}

int selectFirstMode(TStringGrid& dir) {
    const QVector<int> shown = dir.visibleRows();
    // The first visible entry is the header, so shown[1] is the first mode; e.g. visible rows
    // {0,4,9} give row 4. With only the header visible, row 1 is used anyway.
    const int first = shown.size() > 1 ? shown[1] : 1;
    dir.setCursor(ColModeName, first);
    return first;
}

void showMode(TStringGrid& list, const QString& modeName) {
    list.clearFilter();
    // The first condition keeps out the mode-heading rows, leaving only the parameter rows of the
    // named mode.
    list.setFilter({{ColDisplayType, QStringLiteral("!\"NULL\"")}, {ColModeName, modeName}}, true);
}

void loadLangStrs(const TTableContext& ctx, TStringGrid& list, TStringGrid& dir) {
    // Headers are written only where the grid has the column, so a grid loaded with fewer columns
    // is left alone.
    if (list.colCount() > ColValue) {
        list.setCell(ColCommandID, 0, ParamText::str(ctx, Txt::Code959));
        list.setCell(ColCommandName, 0, ParamText::str(ctx, Txt::Parameter957));
        list.setCell(ColValue, 0, ParamText::str(ctx, Txt::Value));
    }
    if (dir.colCount() > ColModeName) dir.setCell(ColModeName, 0, ParamText::str(ctx, Txt::Mode));
}

bool canEditValue(const TStringGrid& list, int col, int row) {
    // Row 0 is the header and mode rows carry no value, so only the value cell of a parameter row
    // is editable.
    return col == ColValue && row >= 1 && row < list.rowCount() && list.cell(ColDisplayType, row) != kNull;
}

EditorSpec valueEditor(const TStringGrid& list, int col, int row) {
    EditorSpec edit;
    if (col == ColValue && list.cell(ColDisplayType, row) == QLatin1String("LIST")) {
        edit.kind = EditorKind::Combo;
        // E.g. a default of "&on%off%" gives the choices on and off.
        edit.items = splitChoices(list.cell(ColDefault, row));
    }
    return edit;
}

QString refusalText(const TTableContext& ctx, const QString& dataType, const QString& range) {
    if (dataType == QLatin1String("NUMBER")) {
        if (range.trimmed().isEmpty()) return ParamText::str(ctx, Txt::MustBeWholeNumber);
        const QStringList parts = splitRange(range.trimmed());
        // A range that does not split into exactly two parts is quoted to the user as written.
        if (parts.size() != 2) return TextFill::fill(ParamText::str(ctx, Txt::RangeInDictionaryIs), range);
        return TextFill::fill(ParamText::str(ctx, Txt::MustBeWholeNumberFromTo), parts[0].trimmed(),
                              parts[1].trimmed());
    }
    if (dataType == QLatin1String("IP")) return ParamText::str(ctx, Txt::MustBeIPv4Address);
    if (dataType == QLatin1String("IPDOMAIN")) return ParamText::str(ctx, Txt::MustBeIPv4AddressOr);
    return QString();
}

TGridProblems validateValues(const TStringGrid& list, const QString& gridName,
                             const std::function<ValidateResult(int row, QString& text)>& check) {
    TGridProblems out;
    // Mode rows are skipped. The check may rewrite t, but only its verdict is kept.
    for (int r = 1; r < list.rowCount(); ++r) {
        if (list.cell(ColDisplayType, r) == kNull) continue;
        QString t = list.cell(ColValue, r);
        const ValidateResult res = check(r, t);
        if (!res.accept) out << TGridProblem{gridName, r, ColValue, res.message};
    }
    return out;
}

} // namespace DictPages
