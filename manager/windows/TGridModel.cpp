/*
 * Presents a TStringGrid to Qt views through two index maps, m_rows and m_modelRow, rebuilt
 * together by rebuildRows whenever the shown rows may change. The grid's observer, installed by
 * attach, reports each cell change and each batch reset; onCellChanged sends one dataChanged, or
 * falls back to onReset when an edit flips a row's filter visibility. onReset sends only data and
 * header change signals when columns and shown rows are unchanged, and does a full model reset
 * otherwise. Roles are answered straight from the grid, with the table's rules, when present,
 * deciding password masking and background colour.
 */
#include "TGridModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace {
QColor toColor(TColor c) {
    // QColor::fromRgba reads the value as packed ARGB, so the alpha byte of a TColor counts.
    return QColor::fromRgba(c);
}
} // namespace

TGridModel::TGridModel(TStringGrid* grid, QObject* parent) : QAbstractTableModel(parent) {
    setGrid(grid);
}

TGridModel::~TGridModel() {
    // The observer's lambdas capture this, so the grid must drop them before the model goes.
    detach();
}

void TGridModel::setGrid(TStringGrid* grid) {
    // The old grid is detached inside the reset, so views never see the old and new grids mixed.
    beginResetModel();
    detach();
    m_grid = grid;
    attach();
    rebuildRows();
    endResetModel();
    emit layoutRefreshed();
}

void TGridModel::attach() {
    if (!m_grid) return;
    TStringGrid::Observer o;
    o.cellChanged = [this](int col, int row) { onCellChanged(col, row); };
    o.reset = [this]() { onReset(); };
    m_grid->setObserver(std::move(o));
}

void TGridModel::detach() {
    if (m_grid) m_grid->setObserver({});
}

QVector<int> TGridModel::shownRows() const {
    QVector<int> rows;
    if (!m_grid) return rows;
    const int n = m_grid->rowCount();
    rows.reserve(n);
    // The loop starts at 1 because row 0 is the header and never becomes a model row.
    for (int r = 1; r < n; ++r)
        if (m_grid->isRowVisible(r)) rows << r;
    return rows;
}

void TGridModel::rebuildRows() {
    m_rows = shownRows();
    m_modelRow.clear();
    m_cols = m_grid ? m_grid->colCount() : 0;
    if (!m_grid) return;
    // Example: a grid of 4 rows with rows 1 and 3 visible gives m_rows {1,3} and m_modelRow
    // {-1,0,-1,1}.
    m_modelRow.fill(-1, m_grid->rowCount());
    for (int i = 0; i < m_rows.size(); ++i)
        m_modelRow[m_rows[i]] = i;
}

void TGridModel::refresh() {
    onReset();
}

void TGridModel::onReset() {
    // A batch that leaves the same rows and columns (a port type picked, a row pasted) changes
    // texts only. A model reset would close the editor that is still open, drop the selection and
    // scroll the view back to its top.
    if (m_grid && m_grid->colCount() == m_cols && m_grid->rowCount() == m_modelRow.size() &&
        shownRows() == m_rows) {
        // Here only texts changed, so one range signal covers the whole table and the header, and
        // the views keep their state.
        if (m_cols > 0) {
            emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
            if (!m_rows.isEmpty()) emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, m_cols - 1));
        }
        emit contentsRefreshed();
        return;
    }
    beginResetModel();
    rebuildRows();
    endResetModel();
    emit layoutRefreshed();
}

void TGridModel::onCellChanged(int col, int row) {
    if (!m_grid) return;
    // Row 0 holds the column titles, so its change is a header change.
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    // A change in a filtered column may show or hide the row.
    if (m_grid->filterActive()) {
        for (const auto& f : m_grid->filter()) {
            if (f.col == col) {
                // Whether the row was shown is read from the maps built before this edit; whether
                // it should be shown is read from the grid as it is now.
                const bool shown = row < m_modelRow.size() && m_modelRow[row] >= 0;
                if (shown != m_grid->isRowVisible(row)) {
                    onReset();
                    return;
                }
                break;
            }
        }
    }
    // A row hidden by the filter has model row -1, so its change sends nothing.
    const int mr = modelRow(row);
    if (mr < 0 || col < 0 || col >= columnCount()) return;
    const QModelIndex i = index(mr, col);
    emit dataChanged(i, i);
}

int TGridModel::gridRow(int modelRow) const {
    return modelRow >= 0 && modelRow < m_rows.size() ? m_rows[modelRow] : -1;
}

int TGridModel::modelRow(int gridRow) const {
    return gridRow >= 0 && gridRow < m_modelRow.size() ? m_modelRow[gridRow] : -1;
}

QModelIndex TGridModel::indexOf(int col, int gridRow) const {
    const int mr = modelRow(gridRow);
    return mr < 0 ? QModelIndex() : index(mr, col);
}

int TGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_grid ? 0 : m_grid->colCount();
}

void TGridModel::setPasswordsShown(bool shown) {
    if (m_passwordsShown == shown) return;
    m_passwordsShown = shown;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QString TGridModel::masked(const QString& text) {
    return QString(text.size(), QLatin1Char('*'));
}

QVariant TGridModel::data(const QModelIndex& index, int role) const {
    if (!m_grid || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const int col = index.column();
    const int row = gridRow(index.row());
    // A negative column is already refused by checkIndex, so only the upper bounds are checked
    // here.
    if (row < 0 || row >= m_grid->rowCount() || col >= m_grid->colCount()) return {};
    IGridRules* rules = m_grid->rules();
    switch (role) {
    case Qt::DisplayRole: {
        const QString& text = m_grid->cell(col, row);
        // The mask has the text's length, one "*" per character.
        if (rules && rules->isPasswordCell(col, row) && !m_passwordsShown) return masked(text);
        return text;
    }
    case Qt::EditRole:
        return m_grid->cell(col, row);
    case Qt::BackgroundRole: {
        // A colour from the rules wins; the cell's own fill applies only when the rules give
        // Default.
        TColor c = rules ? rules->cellColor(col, row) : TColors::Default;
        if (c == TColors::Default) c = m_grid->cellInfo(col, row).fillColor;
        if (c == TColors::Default) return {};
        return QBrush(toColor(c));
    }
    case Qt::ForegroundRole: {
        const TColor c = m_grid->cellInfo(col, row).fontColor;
        return c == TColors::Default ? QVariant() : QVariant(QBrush(toColor(c)));
    }
    case Qt::FontRole: {
        const int size = m_grid->cellInfo(col, row).fontSize;
        if (size <= 0) return {};
        QFont f;
        f.setPointSize(size);
        return f;
    }
    default:
        return {};
    }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!m_grid || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_grid->colCount() ? m_grid->cell(section, 0) : QVariant();
    const int row = gridRow(section);
    // The vertical header shows the grid row number, so rows hidden by a filter leave gaps in the
    // numbering.
    return row < 0 ? QVariant() : QVariant(row);
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const {
    if (!m_grid || !index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The table's canEdit is asked when an edit really starts (it may speak to the user);
    // here only the plain read-only mark of grids without rules counts.
    const int row = gridRow(index.row());
    // With rules, every cell is editable at this level; the delegate's createEditor may still
    // return no editor.
    if (m_grid->rules() || !m_grid->isReadOnly(index.column(), row)) f |= Qt::ItemIsEditable;
    return f;
}

bool TGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_grid || role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    const int row = gridRow(index.row());
    if (row < 0) return false;
    // No dataChanged is sent here: the grid's observer reports the change through onCellChanged.
    m_grid->setCell(index.column(), row, value.toString());
    return true;
}
