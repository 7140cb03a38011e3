#include "TGridView.h"

#include "IUserInterface.h"
#include "TGridDelegate.h"
#include "TGridModel.h"
#include "TGridPaste.h"
#include "TLanguage_Pack.h"
#include "TWindowTexts.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

#include <utility>

TGridView::TGridView(QWidget* parent) : QTableView(parent) {
    m_model = new TGridModel(nullptr, this);
    m_delegate = new TGridDelegate(this);
    m_delegate->language = [this] { return language ? language() : nullptr; };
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
    // The key columns drawn again over the left edge, sharing the model, the selection and the
    // row positions, so the port or group a cell belongs to stays in sight.
    m_frozen = new QTableView(this);
    m_frozen->setObjectName(QStringLiteral("FrozenColumns"));
    m_frozen->setModel(m_model);
    m_frozen->setSelectionModel(selectionModel());
    // A delegate of its own: the view's one sends its editors' commits to the views it serves.
    m_frozen->setItemDelegate(new TGridDelegate(m_frozen));
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_frozen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_frozen->setWordWrap(false);
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->horizontalHeader()->setHighlightSections(false);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->hide();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
            &QScrollBar::setValue);
    // The wheel over the key columns scrolls the rows too.
    connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_frozen->isVisible()) verticalScrollBar()->setValue(value);
    });
    connect(m_frozen, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        // Editing happens in the view itself, scrolled back to the cell.
        scrollTo(i);
        edit(i);
    });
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
    // Headers reworded one by one (a language change, the headers of a port's type) widen a
    // column their longer word would not fit, once the change is over; nothing narrows, so the
    // columns do not jump while the cursor moves between ports of different types.
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this] {
        if (std::exchange(m_columnsQueued, true)) return;
        QTimer::singleShot(0, this, [this] {
            m_columnsQueued = false;
            widenCutHeaders();
        });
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
    // A grid narrower than its page gives the rest to its last column instead of leaving an empty
    // area beside it; that width follows the page, so it is not remembered as the user's.
    horizontalHeader()->setStretchLastSection(true);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int width) {
        if (!m_sizingColumns && col != lastShownColumn()) rememberWidth(col, width);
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
    m_ui = ui;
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
    layOutFrozen();
    fitWidthToColumns();
}

void TGridView::setShowsAllColumns(bool on) {
    m_showsAllColumns = on;
    fitWidthToColumns();
}

void TGridView::fitWidthToColumns() {
    if (!m_showsAllColumns || !grid()) return;
    int width = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!isColumnHidden(c)) width += qMax(columnWidth(c), horizontalHeader()->sectionSizeHint(c));
    setMinimumWidth(width + 2 * frameWidth() + verticalScrollBar()->sizeHint().width());
}

void TGridView::widenCutHeaders() {
    const TStringGrid* g = grid();
    if (!g) return;
    QScopedValueRollback<bool> sizing(m_sizingColumns, true);
    for (int c = 0; c < g->colCount() && c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c) || rememberedWidth(c) > 0) continue;
        const int needed = horizontalHeader()->sectionSizeHint(c);
        if (columnWidth(c) < needed) setColumnWidth(c, needed);
    }
    layOutFrozen();
    fitWidthToColumns();
}

int TGridView::lastShownColumn() const {
    const QHeaderView* h = horizontalHeader();
    for (int v = h->count() - 1; v >= 0; --v)
        if (!h->isSectionHidden(h->logicalIndex(v))) return h->logicalIndex(v);
    return -1;
}

int TGridView::frozenWidth() const {
    const TStringGrid* g = grid();
    if (!g) return 0;
    int width = 0;
    for (int c = 0; c < g->fixedCols() && c < g->colCount(); ++c)
        if (!isColumnHidden(c)) width += columnWidth(c);
    return width;
}

void TGridView::layOutFrozen() {
    const TStringGrid* g = grid();
    const int width = frozenWidth();
    // Only needed once the key columns scrolled out of the view's own left edge.
    if (!g || width == 0 || horizontalScrollBar()->value() == 0 || width >= viewport()->width() / 2) {
        m_frozen->hide();
        return;
    }
    for (int c = 0; c < g->colCount(); ++c) {
        const bool frozen = c < g->fixedCols() && !isColumnHidden(c);
        m_frozen->setColumnHidden(c, !frozen);
        if (frozen) m_frozen->setColumnWidth(c, columnWidth(c));
    }
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    m_frozen->setGeometry(frameWidth(), frameWidth(), width + 1,
                          viewport()->height() + horizontalHeader()->height());
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozen->verticalScrollBar()->setRange(verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_frozen->show();
    m_frozen->raise();
}

void TGridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    layOutFrozen();
}

void TGridView::updateGeometries() {
    QTableView::updateGeometries();
    if (m_frozen) layOutFrozen();
}

void TGridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0) layOutFrozen();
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
    TStringGrid* g = grid();
    const int fromCol = g ? g->curCol() : col, fromRow = g ? g->curRow() : row;
    const bool moved = col != fromCol || row != fromRow;
    if (g) {
        // A move made for the user (a jump to a finding, a find, a restored cursor) tells the
        // table as a click does, so what follows the cursor (a detail grid, the current-port
        // panel, the headers of a port's type) follows it too. It cannot be refused.
        if (IGridRules* rules = g->rules(); rules && moved) {
            if (row != fromRow) rules->rowChanging(fromRow, row);
            rules->cellChanging(fromCol, fromRow, col, row);
        }
        g->setCursor(col, row);
    }
    {
        QScopedValueRollback<bool> quiet(m_quiet, true);
        setCurrentIndex(i);
        scrollTo(i);
    }
    if (moved) emit gridCursorChanged(col, row);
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

void TGridView::keyPressEvent(QKeyEvent* event) {
    if (state() != EditingState) {
        if (event == QKeySequence::Copy) {
            QApplication::clipboard()->setText(selectedText());
            return;
        }
        if (event == QKeySequence::Paste) {
            pasteText(QApplication::clipboard()->text());
            return;
        }
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            clearSelectedCells();
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
            // Enter starts editing the current cell, as F2 does; Enter in the editor moves down.
            if (edit(currentIndex(), EditKeyPressed, event)) return;
        }
    }
    QTableView::keyPressEvent(event);
}

QString TGridView::selectedText() const {
    QModelIndexList cells = selectionModel()->selectedIndexes();
    if (cells.isEmpty() && currentIndex().isValid()) cells << currentIndex();
    if (cells.isEmpty()) return {};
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
    if (!g || !start.isValid() || rows.isEmpty()) return false;
    QList<TGridPaste::Target> targets;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (rows.size() == 1 && rows.first().size() == 1 && selectionBehavior() == SelectItems &&
        selected.size() > 1 && selected.contains(start)) {
        // One text fills every selected cell, row by row (not the whole rows a row-selecting grid
        // highlights, nor a selection the cursor left elsewhere).
        QModelIndexList cells = selected;
        std::sort(cells.begin(), cells.end(), [](const QModelIndex& a, const QModelIndex& b) {
            return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
        });
        for (const QModelIndex& i : cells)
            if (!isColumnHidden(i.column()))
                targets.append({i.column(), m_model->gridRow(i.row()), rows[0][0]});
    } else {
        // The texts go into the shown columns from the current cell rightwards.
        QList<int> cols;
        for (int c = start.column(); c < m_model->columnCount(); ++c)
            if (!isColumnHidden(c)) cols << c;
        for (int i = 0; i < rows.size(); ++i) {
            const int modelRow = start.row() + i;
            const int row = modelRow < m_model->rowCount() ? m_model->gridRow(modelRow) : -1;
            for (int j = 0; j < rows[i].size(); ++j) {
                const int col = j < cols.size() && row > 0 ? cols[j] : -1;
                targets.append({col, col < 0 ? -1 : row, rows[i][j]});
            }
        }
    }
    const QList<TGridPaste::Refusal> refused = TGridPaste::apply(*g, targets);
    if (refused.isEmpty()) {
        if (targets.size() > 1) {
            // The pasted range stays selected, so the user sees what changed.
            QItemSelection sel;
            for (const TGridPaste::Target& t : targets) {
                const QModelIndex i = m_model->indexOf(t.col, t.row);
                if (i.isValid()) sel.select(i, i);
            }
            selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
        }
        return true;
    }
    const TLanguage_Pack* pack = language ? language() : nullptr;
    tellRefusals(refused, WindowTexts::text(WindowTexts::PasteRefused, pack));
    return false;
}

bool TGridView::clearSelectedCells() {
    TStringGrid* g = grid();
    if (!g || !currentIndex().isValid()) return false;
    // The cells selected; in a grid that selects whole rows, the current column of those rows.
    QModelIndexList cells;
    if (selectionBehavior() == SelectItems) cells = selectionModel()->selectedIndexes();
    if (cells.isEmpty())
        for (int row : selectedGridRows())
            cells << m_model->indexOf(currentIndex().column(), row);
    std::sort(cells.begin(), cells.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QList<TGridPaste::Target> targets;
    for (const QModelIndex& i : cells)
        if (i.isValid() && !isColumnHidden(i.column()) && !m_model->data(i, Qt::EditRole).toString().isEmpty())
            targets.append({i.column(), m_model->gridRow(i.row()), QString()});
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
    constexpr int kNamed = 15;
    for (const TGridPaste::Refusal& r : refused) {
        if (r.reason == TGridPaste::Refusal::Beyond) {
            beyond = true;
            continue;
        }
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
            why = TextFill::fill(word(WindowTexts::PasteNotInList), r.message);
            break;
        case TGridPaste::Refusal::NotNumber:
            why = TextFill::fill(word(WindowTexts::PasteNotNumber), r.message);
            break;
        case TGridPaste::Refusal::TooLong:
            why = TextFill::fill(word(WindowTexts::PasteTooLong), r.message);
            break;
        default:
            why = r.message;
            break;
        }
        lines << WindowTexts::cellRefusal(*g, r.col, r.row, why, pack);
    }
    if (beyond) lines.prepend(word(WindowTexts::PasteBeyond));
    if (m_ui)
        m_ui->messageBox(IUserInterface::MsgKind::Warning, heading + QLatin1Char('\n') + lines.join(QLatin1Char('\n')),
                         QString(), IUserInterface::Ok);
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
    // Enter ended the edit: the cursor goes to the cell below, as in a spreadsheet.
    if (hint == QAbstractItemDelegate::SubmitModelCache && currentIndex().isValid()) {
        const QModelIndex below = m_model->index(currentIndex().row() + 1, currentIndex().column());
        if (below.isValid()) setCurrentIndex(below);
    }
}
