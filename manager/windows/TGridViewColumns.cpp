// TGridView: the columns' widths (fitted to their texts, or as the user left them) and the key
// columns kept in sight at the left edge while the view scrolls right.
#include "TGridView.h"

#include "TGridDelegate.h"
#include "TGridModel.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSettings>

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

void TGridView::buildFrozenColumns() {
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
}
