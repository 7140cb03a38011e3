// TGridView: copy, paste and Delete over the selected cells, each cell through its rules, and the
// message that names the cells that refused their text.
#include "TGridView.h"

#include "IUserInterface.h"
#include "TGridModel.h"
#include "TGridPaste.h"
#include "TLanguage_Pack.h"
#include "TWindowTexts.h"
#include "TextKeys.h"

#include <algorithm>

// Copies the selected cells as text, pastes text into the grid and empties the selected cells, all
// through TGridPaste. selectedText takes the rectangle around the selection and hands its shown
// texts to TGridPaste::format. pasteText and clearSelectedCells turn view indexes into
// TGridPaste::Target entries (column, grid row, text), using m_model->gridRow to go from model
// rows to grid rows. They pass these with the grid to TGridPaste::apply. Any refusals it returns
// go to tellRefusals, which shows one warning through m_ui naming at most 15 cells.
QString TGridView::selectedText() const {
    QModelIndexList cells = selectionModel()->selectedIndexes();
    // With nothing selected, the current cell alone is copied.
    if (cells.isEmpty() && currentIndex().isValid()) cells << currentIndex();
    if (cells.isEmpty()) return {};
    // The copy is the rectangle around every selected cell. For example, cells at (row 2, column
    // 1) and (row 4, column 3) give rows 2 to 4 and columns 1 to 3, a 3 by 3 block that takes in
    // the unselected cells between them.
    int top = cells.first().row(), bottom = top, left = cells.first().column(), right = left;
    for (const QModelIndex& i : cells) {
        top = qMin(top, i.row());
        bottom = qMax(bottom, i.row());
        left = qMin(left, i.column());
        right = qMax(right, i.column());
    }
    // Shown texts: a password cell gives its stars, never the password.
    QList<QStringList> rows;
    for (int r = top; r <= bottom; ++r) {
        QStringList row;
        // Hidden columns are left out, so each copied row holds only the columns the user sees.
        for (int c = left; c <= right; ++c)
            if (!isColumnHidden(c)) row << m_model->index(r, c).data(Qt::DisplayRole).toString();
        rows << row;
    }
    return TGridPaste::format(rows);
}

bool TGridView::pasteText(const QString& text) {
    TStringGrid* g = grid();
    const QModelIndex start = currentIndex();
    const QList<QStringList> rows = TGridPaste::parse(text);
    // The text is parsed before this check, but nothing is written without a grid, a current cell
    // and at least one parsed row.
    if (!g || !start.isValid() || rows.isEmpty()) return false;
    QList<TGridPaste::Target> targets;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // The fill case needs all of these: a single text, a grid that selects items, more than one
    // selected cell, and the current cell among them. Anything else pastes a block from the
    // current cell.
    if (rows.size() == 1 && rows.first().size() == 1 && selectionBehavior() == SelectItems &&
        selected.size() > 1 && selected.contains(start)) {
        // One text fills every selected cell, row by row (not the whole rows a row-selecting grid
        // highlights, nor a selection the cursor left elsewhere).
        QModelIndexList cells = selected;
        // Rows first, then columns, so the targets reach apply in reading order.
        std::sort(cells.begin(), cells.end(), [](const QModelIndex& a, const QModelIndex& b) {
            return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
        });
        for (const QModelIndex& i : cells)
            if (!isColumnHidden(i.column()))
                targets.append({i.column(), m_model->gridRow(i.row()), rows[0][0]});
    } else {
        // The texts go into the shown columns from the current cell rightwards.
        QList<int> cols;
        // For example, with start column 2, column 3 hidden and 5 columns, cols is {2, 4}. The
        // first text goes to column 2, the second to column 4, and a third has no column.
        for (int c = start.column(); c < m_model->columnCount(); ++c)
            if (!isColumnHidden(c)) cols << c;
        for (int i = 0; i < rows.size(); ++i) {
            const int modelRow = start.row() + i;
            // Parsed rows that run past the model's last row get grid row -1.
            const int row = modelRow < m_model->rowCount() ? m_model->gridRow(modelRow) : -1;
            for (int j = 0; j < rows[i].size(); ++j) {
                // A text with no shown column left, or on a grid row not above 0, is still
                // appended, with column -1 and row -1, rather than dropped.
                const int col = j < cols.size() && row > 0 ? cols[j] : -1;
                targets.append({col, col < 0 ? -1 : row, rows[i][j]});
            }
        }
    }
    const QList<TGridPaste::Refusal> refused = TGridPaste::apply(*g, targets);
    if (refused.isEmpty()) {
        // A one-cell paste leaves the selection as it was.
        if (targets.size() > 1) {
            // The pasted range stays selected, so the user sees what changed.
            QItemSelection sel;
            for (const TGridPaste::Target& t : targets) {
                // indexOf maps each target back to a view index, and any index that is not valid
                // is skipped.
                const QModelIndex i = m_model->indexOf(t.col, t.row);
                if (i.isValid()) sel.select(i, i);
            }
            selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
        }
        return true;
    }
    // language is optional; with no pack the texts come from WindowTexts::text with a null pack.
    const TLanguage_Pack* pack = language ? language() : nullptr;
    tellRefusals(refused, WindowTexts::text(WindowTexts::PasteRefused, pack));
    return false;
}

bool TGridView::clearSelectedCells() {
    TStringGrid* g = grid();
    if (!g || !currentIndex().isValid()) return false;
    // The cells selected; in a grid that selects whole rows, the current column of those rows.
    QModelIndexList cells;
    // A grid that selects items uses its selected cells. Otherwise, or when none are selected,
    // each selected grid row gives its cell in the current column.
    if (selectionBehavior() == SelectItems) cells = selectionModel()->selectedIndexes();
    if (cells.isEmpty())
        for (int row : selectedGridRows())
            cells << m_model->indexOf(currentIndex().column(), row);
    std::sort(cells.begin(), cells.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QList<TGridPaste::Target> targets;
    // Only cells that are valid, shown and not already empty in EditRole become targets, so cells
    // that are already blank are never sent to apply.
    for (const QModelIndex& i : cells)
        if (i.isValid() && !isColumnHidden(i.column()) && !m_model->data(i, Qt::EditRole).toString().isEmpty())
            targets.append({i.column(), m_model->gridRow(i.row()), QString()});
    // With nothing to empty, the call counts as done.
    if (targets.isEmpty()) return true;
    // Each cell through its rules, as a paste of nothing: all are emptied, or none.
    const QList<TGridPaste::Refusal> refused = TGridPaste::apply(*g, targets);
    if (refused.isEmpty()) return true;
    const TLanguage_Pack* pack = language ? language() : nullptr;
    tellRefusals(refused, pack ? pack->str(Txt::NothingWasClearedThese) : TLanguage_Pack::nullStr());
    return false;
}

void TGridView::tellRefusals(const QList<TGridPaste::Refusal>& refused, const QString& heading) {
    const TStringGrid* g = grid();
    const TLanguage_Pack* pack = language ? language() : nullptr;
    const auto word = [pack](WindowTexts::Id id) { return WindowTexts::text(id, pack); };
    QStringList lines;
    bool beyond = false;
    // At most 15 refused cells are named one per line.
    constexpr int kNamed = 15;
    for (const TGridPaste::Refusal& r : refused) {
        // Refusals for targets beyond the grid are not named by cell; they all give one line, put
        // first after the loop.
        if (r.reason == TGridPaste::Refusal::Beyond) {
            beyond = true;
            continue;
        }
        // When the 16th named refusal arrives, an ellipsis line is added in its place. The list
        // then holds 16 lines, so every later refusal is skipped. For example, 20 refusals give 15
        // named lines and "…".
        if (lines.size() == kNamed) {
            lines << QStringLiteral("…");
            continue;
        }
        if (lines.size() > kNamed) continue;
        QString why;
        switch (r.reason) {
        case TGridPaste::Refusal::NotEditable:
            why = word(WindowTexts::PasteNotEditable);
            break;
        case TGridPaste::Refusal::NotInList:
            why = word(WindowTexts::PasteNotInList).arg(r.message);
            break;
        case TGridPaste::Refusal::NotNumber:
            why = word(WindowTexts::PasteNotNumber).arg(r.message);
            break;
        case TGridPaste::Refusal::TooLong:
            why = word(WindowTexts::PasteTooLong).arg(r.message);
            break;
        default:
            why = r.message;
            break;
        }
        lines << WindowTexts::cellRefusal(*g, r.col, r.row, why, pack);
    }
    // The "beyond" line is added after the loop, so it does not count toward the 15.
    if (beyond) lines.prepend(word(WindowTexts::PasteBeyond));
    // Without m_ui nothing is shown.
    if (m_ui)
        m_ui->messageBox(IUserInterface::MsgKind::Warning, heading + QLatin1Char('\n') + lines.join(QLatin1Char('\n')),
                         QString(), IUserInterface::Ok);
}
