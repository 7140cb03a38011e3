/*
 * Keeps list cells on the same list item across a language change. capture walks every grid of
 * every table that has rules and notes each non-empty cell whose editor is a drop-down and whose
 * text is one of its items, with that item's place and the list's length. reword must run after
 * the tables took the new pack; it replays the notes in capture order.
 */
#include "TListWording.h"

#include "ITable.h"
#include "TStringGrid.h"

TListWording TListWording::capture(const QList<ITable*>& tables) {
    TListWording out;
    for (ITable* t : tables)
        for (TStringGrid* g : t->tableGrids()) {
            IGridRules* rules = g->rules();
            if (!rules) continue;
            // Row 0 is never noted; every column of the other rows is.
            for (int r = 1; r < g->rowCount(); ++r)
                for (int c = 0; c < g->colCount(); ++c) {
                    const QString& text = g->cell(c, r);
                    if (text.isEmpty()) continue;
                    const EditorSpec editor = rules->editor(c, r);
                    if (editor.kind != EditorKind::Combo) continue;
                    // A text the list does not hold gives -1 and is not noted, so reword leaves
                    // that cell as typed.
                    const int item = int(editor.items.indexOf(text));
                    if (item >= 0) out.m_cells.append({g, c, r, item, int(editor.items.size())});
                }
        }
    return out;
}

void TListWording::reword() const {
    // Cells are noted row by row from the first column, so a row's type (whose list decides the
    // lists of the row's other cells) is worded before them.
    TStringGrid* batch = nullptr;
    for (const Cell& cell : m_cells) {
        // Capture notes each grid's cells together, so each grid gets one beginUpdate/endUpdate
        // pair around its run of writes.
        if (cell.grid != batch) {
            if (batch) batch->endUpdate();
            batch = cell.grid;
            batch->beginUpdate();
        }
        IGridRules* rules = cell.grid->rules();
        const EditorSpec editor = rules->editor(cell.col, cell.row);
        if (editor.kind != EditorKind::Combo || editor.items.size() != cell.listSize) continue;
        cell.grid->setCell(cell.col, cell.row, editor.items[cell.item]);
    }
    if (batch) batch->endUpdate();
}
