#include "TGridView.h"

#include "TGridDelegate.h"
#include "TGridModel.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSettings>

#include <utility>

TGridView::TGridView(QWidget* parent) : QTableView(parent) {
    m_model = new TGridModel(nullptr, this);
    m_delegate = new TGridDelegate(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    // A reset (a batch of changes, a filter) would drop the selection; the rows a command works on
    // stay selected instead.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        saveSelection();
        saveScroll();
    });
    connect(m_model, &TGridModel::layoutRefreshed, this, [this] {
        applyColumns();
        restoreCursor();
        restoreSelection();
        restoreScroll();
    });
    connect(m_model, &TGridModel::contentsRefreshed, this, [this] {
        applyColumns();
        // The grid's cursor may have been moved by a command (a jump, a language change): the
        // view shows it where the grid has it.
        const TStringGrid* g = grid();
        if (g && currentIndex() != m_model->indexOf(g->curCol(), g->curRow())) restoreCursor();
    });
    // A column the user widens or narrows keeps that width, also in later runs.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int width) {
        if (!m_sizingColumns) rememberWidth(col, width);
    });
}

void TGridView::setGrid(TStringGrid* grid) {
    m_model->setGrid(grid);
    m_topGridRow = -1;
}

TStringGrid* TGridView::grid() const {
    return m_model->grid();
}

void TGridView::setUi(IUserInterface* ui) {
    m_delegate->setUi(ui);
}

void TGridView::setSettings(QSettings* settings) {
    m_settings = settings;
    applyColumns();
}

QString TGridView::widthKey(int col) const {
    return QStringLiteral("GridColumns/%1/%2").arg(objectName()).arg(col);
}

int TGridView::rememberedWidth(int col) const {
    return m_settings && !objectName().isEmpty() ? m_settings->value(widthKey(col), 0).toInt() : 0;
}

void TGridView::rememberWidth(int col, int width) {
    if (!m_settings || objectName().isEmpty() || width <= 0) return;
    m_settings->setValue(widthKey(col), width);
}

int TGridView::fittedColumnWidth(int col) const {
    const TStringGrid* g = grid();
    if (!g || col < 0 || col >= g->colCount()) return 0;
    // The header is always readable; texts count up to a cap, so one long text does not make a
    // column wider than the view. Only the first rows are measured: the grids are long.
    constexpr int kMeasuredRows = 200, kTextCap = 320, kPadding = 12;
    int width = qMax(g->colWidth(col), horizontalHeader()->sectionSizeHint(col));
    const QFontMetrics fm(font());
    int text = 0;
    const int rows = qMin(m_model->rowCount(), kMeasuredRows);
    for (int r = 0; r < rows; ++r)
        text = qMax(text, fm.horizontalAdvance(m_model->data(m_model->index(r, col)).toString()));
    return qMax(width, qMin(text + kPadding, kTextCap));
}

void TGridView::applyColumns() {
    const TStringGrid* g = grid();
    if (!g) return;
    QScopedValueRollback<bool> sizing(m_sizingColumns, true);
    for (int c = 0; c < g->colCount(); ++c) {
        const int w = g->colWidth(c);
        setColumnHidden(c, w == 0);
        if (w == 0) continue;
        const int remembered = rememberedWidth(c);
        setColumnWidth(c, remembered > 0 ? remembered : fittedColumnWidth(c));
    }
}

void TGridView::restoreCursor() {
    const TStringGrid* g = grid();
    if (!g || m_model->rowCount() == 0) return;
    QModelIndex i = m_model->indexOf(g->curCol(), g->curRow());
    if (!i.isValid()) return;
    QScopedValueRollback<bool> quiet(m_quiet, true);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
}

void TGridView::saveSelection() {
    m_savedSelection.clear();
    if (!selectionModel()) return;
    for (const QItemSelectionRange& r : selectionModel()->selection()) {
        for (int row = r.top(); row <= r.bottom(); ++row) {
            const int g = m_model->gridRow(row);
            if (g > 0) {
                m_savedSelection.append({r.left(), g});
                m_savedSelection.append({r.right(), g});
            }
        }
    }
}

void TGridView::restoreSelection() {
    if (m_savedSelection.isEmpty() || !selectionModel()) return;
    QItemSelection sel;
    for (int i = 0; i + 1 < m_savedSelection.size(); i += 2) {
        const QModelIndex a = m_model->indexOf(m_savedSelection[i].first, m_savedSelection[i].second);
        const QModelIndex b = m_model->indexOf(m_savedSelection[i + 1].first, m_savedSelection[i + 1].second);
        if (a.isValid() && b.isValid()) sel.select(a, b);
    }
    m_savedSelection.clear();
    selectionModel()->select(sel, QItemSelectionModel::Select);
}

void TGridView::saveScroll() {
    // The grid row at the top of the view, so a reset (a filter, rows added) scrolls back to it.
    m_topGridRow = m_model->gridRow(rowAt(0));
    m_leftScroll = horizontalScrollBar()->value();
}

void TGridView::restoreScroll() {
    const int top = std::exchange(m_topGridRow, -1);
    if (top < 1) return;
    horizontalScrollBar()->setValue(m_leftScroll);
    const int row = m_model->modelRow(top);
    if (row >= 0)
        verticalScrollBar()->setValue(
            verticalScrollMode() == ScrollPerItem ? row : verticalHeader()->sectionPosition(row));
}

QList<int> TGridView::selectedGridRows() const {
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
        const int r = m_model->gridRow(i.row());
        if (r > 0 && !rows.contains(r)) rows << r;
    }
    if (rows.isEmpty() && currentGridRow() > 0) rows << currentGridRow();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TGridView::currentGridRow() const {
    return m_model->gridRow(currentIndex().row());
}

int TGridView::currentGridCol() const {
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void TGridView::setCurrentGridCell(int col, int row) {
    const QModelIndex i = m_model->indexOf(col, row);
    if (!i.isValid()) return;
    if (grid()) grid()->setCursor(col, row);
    QScopedValueRollback<bool> quiet(m_quiet, true);
    setCurrentIndex(i);
    scrollTo(i);
}

bool TGridView::editGridCell(int col, int row) {
    const QModelIndex i = m_model->indexOf(col, row);
    if (!i.isValid()) return false;
    setCurrentIndex(i);
    return edit(i, QAbstractItemView::AllEditTriggers, nullptr) && activeEditor();
}

QWidget* TGridView::activeEditor() const {
    return state() == QAbstractItemView::EditingState ? indexWidget(currentIndex()) : nullptr;
}

void TGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    TStringGrid* g = grid();
    if (m_quiet || !g || !current.isValid()) return;
    const int toCol = current.column(), toRow = m_model->gridRow(current.row());
    const int fromCol = g->curCol(), fromRow = g->curRow();
    if (IGridRules* rules = g->rules()) {
        if (toRow != fromRow && !rules->rowChanging(fromRow, toRow)) {
            const QModelIndex back = m_model->indexOf(fromCol, fromRow);
            if (back.isValid()) {
                QScopedValueRollback<bool> quiet(m_quiet, true);
                setCurrentIndex(back);
            }
            return;
        }
        if (toRow != fromRow || toCol != fromCol) rules->cellChanging(fromCol, fromRow, toCol, toRow);
    }
    g->setCursor(toCol, toRow);
    emit gridCursorChanged(toCol, toRow);
}

void TGridView::commitData(QWidget* editor) {
    if (m_delegate->isValidating()) return;
    QTableView::commitData(editor);
}

void TGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (m_delegate->isValidating()) return;
    if (m_delegate->takeRefused(editor)) {
        // The text was refused: the editor stays where it was, with the cursor on it.
        const QModelIndex at = indexAt(editor->geometry().center());
        if (at.isValid() && at != currentIndex()) {
            QScopedValueRollback<bool> quiet(m_quiet, true);
            selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        }
        editor->setFocus();
        return;
    }
    QTableView::closeEditor(editor, hint);
}
