/*
 * Splits clipboard text into rows of tab-separated cells, joins rows back, and applies a list of
 * cell targets to a grid as one all-or-nothing paste. apply snapshots the grid's contents and
 * cursor, then runs each target through pasteCell. pasteCell checks bounds, editability, the
 * editor's kind and the table's validation, in that order. If any cell refused, apply restores the
 * snapshot.
 */
#include "TGridPaste.h"

#include "TStringGrid.h"

QList<QStringList> TGridPaste::parse(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one trailing break is dropped: "a\tb\n" gives one row ["a","b"], while "a\n\n" gives
    // rows ["a"] and [""].
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    QList<QStringList> rows;
    // Empty text gives no rows, but a lone line break gives one row holding one empty cell.
    if (t.isEmpty() && text.isEmpty()) return rows;
    for (const QString& line : t.split(QLatin1Char('\n')))
        rows << line.split(QLatin1Char('\t'));
    return rows;
}

QString TGridPaste::format(const QList<QStringList>& rows) {
    QString out;
    for (const QStringList& row : rows)
        out += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return out;
}

namespace {

// One cell through the rules; false with `refusal` filled when the cell does not take the text.
bool pasteCell(TStringGrid& grid, int col, int row, QString text, TGridPaste::Refusal& refusal) {
    using R = TGridPaste::Refusal;
    // Starts as a Rule refusal of this cell, so a validation rejection only has to add its
    // message.
    refusal = {col, row, R::Rule, {}};
    // Row 0 is refused as Beyond too, so it never takes pasted text.
    if (col < 0 || row <= 0 || col >= grid.colCount() || row >= grid.rowCount()) {
        refusal.reason = R::Beyond;
        return false;
    }
    IGridRules* rules = grid.rules();
    EditorSpec editor;
    if (rules) {
        if (!rules->canEdit(col, row)) {
            refusal.reason = R::NotEditable;
            return false;
        }
        editor = rules->editor(col, row);
    } else if (grid.isReadOnly(col, row)) {
        refusal.reason = R::NotEditable;
        return false;
    }
    switch (editor.kind) {
    case EditorKind::None:
        refusal.reason = R::NotEditable;
        return false;
    case EditorKind::Combo:
    case EditorKind::ComboEdit: {
        // Combo needs an exact item of its list. ComboEdit also takes free text, but comboPicked
        // is told only about a listed item.
        const int item = int(editor.items.indexOf(text));
        if (item < 0 && editor.kind == EditorKind::Combo) {
            refusal.reason = R::NotInList;
            refusal.message = text;
            return false;
        }
        if (item >= 0 && rules) rules->comboPicked(col, row, item, text);
        break;
    }
    case EditorKind::Spin: {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        // A spinMax below spinMin counts as spinMin. Example: min 1 and max 0 accept only "1" and
        // report "1-1".
        if (!ok || n < editor.spinMin || n > qMax(editor.spinMin, editor.spinMax)) {
            refusal.reason = R::NotNumber;
            refusal.message =
                QStringLiteral("%1-%2").arg(editor.spinMin).arg(qMax(editor.spinMin, editor.spinMax));
            return false;
        }
        // Stores the parsed number, so " 007" goes in as "7".
        text = QString::number(n);
        break;
    }
    case EditorKind::Text:
    case EditorKind::Password:
        // A maxLength of 0 or less means no limit.
        if (editor.maxLength > 0 && text.size() > editor.maxLength) {
            refusal.reason = R::TooLong;
            refusal.message = QString::number(editor.maxLength);
            return false;
        }
        break;
    }
    if (rules) {
        // validate takes the text by reference and may change what is stored.
        const ValidateResult res = rules->validate(col, row, text);
        if (!res.accept) {
            refusal.message = res.message;
            return false;
        }
    }
    grid.setCell(col, row, text);
    if (rules) rules->cellEdited(col, row);
    return true;
}

} // namespace

QList<TGridPaste::Refusal> TGridPaste::apply(TStringGrid& grid, const QList<Target>& targets) {
    // Snapshot and cursor are taken before any change, so a refused paste can be undone as a
    // whole.
    const TStringGrid::Contents before = grid.contents();
    const int curCol = grid.curCol(), curRow = grid.curRow();
    QList<Refusal> refused;
    grid.beginUpdate();
    for (const Target& t : targets) {
        // Tables read the row they work on from the cursor, as they do for a typed edit.
        if (t.row > 0 && t.row < grid.rowCount()) grid.setCursor(t.col, t.row);
        Refusal r;
        // Every target is tried even after a refusal, so all refused cells are reported together.
        if (!pasteCell(grid, t.col, t.row, t.text, r)) refused << r;
    }
    grid.setCursor(curCol, curRow);
    // Cells that went in are put back as well, so the grid's contents end as they began.
    if (!refused.isEmpty()) grid.restoreContents(before);
    grid.endUpdate();
    return refused;
}
