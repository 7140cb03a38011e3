/*
 * Keeps the grid's texts in one row-major vector, where a cell's index is row * colCount + col. A
 * parallel vector of descriptions is allocated only on the first writable cellInfo call. Edits
 * report through changed (one cell) or structureChanged (reset). While beginUpdate depth is above
 * zero, both only set a dirty flag, and the outermost endUpdate sends a single reset. Contents
 * snapshots and restoreContents let the edit history swap whole cell sets.
 */
#include "TStringGrid.h"

#include "Csv.h"
#include "CsvFile.h"
#include "TextFile.h"

namespace {
// Out-of-range reads return references to these, so callers always get a valid reference.
const QString kEmpty;
const TCells kNoInfo;
constexpr int kDefaultWidth = 64;
} // namespace

TStringGrid::TStringGrid(int colCount, int rowCount) {
    resize(qMax(colCount, 0), qMax(rowCount, 0));
}

void TStringGrid::resize(int cols, int rows) {
    // An unchanged size sends no notification.
    if (cols == m_cols && rows == m_rows) return;
    // Overlapping cells move to their new index under the new column count. Shrinking 3x2 to 2x2
    // moves cell (1,1) from old index 4 to new index 3.
    QVector<QString> cells(qsizetype(cols) * rows);
    const int keepCols = qMin(cols, m_cols), keepRows = qMin(rows, m_rows);
    for (int r = 0; r < keepRows; ++r)
        for (int c = 0; c < keepCols; ++c)
            cells[qsizetype(r) * cols + c] = std::move(m_cells[index(c, r)]);
    // Descriptions are remapped only when the grid keeps them; otherwise m_info stays empty.
    if (!m_info.isEmpty()) {
        QVector<TCells> info(qsizetype(cols) * rows);
        for (int r = 0; r < keepRows; ++r)
            for (int c = 0; c < keepCols; ++c)
                info[qsizetype(r) * cols + c] = std::move(m_info[index(c, r)]);
        m_info = std::move(info);
    }
    m_cells = std::move(cells);
    // Only columns added beyond the old count get the default width; the kept columns keep their
    // widths.
    m_widths.resize(cols);
    for (int c = m_cols; c < cols; ++c)
        m_widths[c] = kDefaultWidth;
    m_cols = cols;
    m_rows = rows;
    structureChanged();
}

void TStringGrid::setColCount(int cols) {
    // Negative counts clamp to 0.
    resize(qMax(cols, 0), m_rows);
}
void TStringGrid::setRowCount(int rows) {
    resize(m_cols, qMax(rows, 0));
}
void TStringGrid::setSize(int cols, int rows) {
    resize(qMax(cols, 0), qMax(rows, 0));
}

void TStringGrid::clear() {
    // Size, widths and the length of m_info stay the same.
    for (QString& s : m_cells)
        s.clear();
    for (TCells& i : m_info)
        i = TCells();
    structureChanged();
}

void TStringGrid::clearRows(int from) {
    for (int r = qMax(from, 0); r < m_rows; ++r)
        for (int c = 0; c < m_cols; ++c)
            m_cells[index(c, r)].clear();
    // Sends a reset even when `from` lies past the last row.
    structureChanged();
}

const QString& TStringGrid::cell(int col, int row) const {
    return valid(col, row) ? m_cells[index(col, row)] : kEmpty;
}

void TStringGrid::setCell(int col, int row, const QString& text) {
    if (!valid(col, row)) return;
    QString& s = m_cells[index(col, row)];
    // Setting an identical text sends no notification.
    if (s == text) return;
    s = text;
    changed(col, row);
}

QStringList TStringGrid::rowTexts(int row) const {
    QStringList out;
    if (row < 0 || row >= m_rows) return out;
    out.reserve(m_cols);
    for (int c = 0; c < m_cols; ++c)
        out << m_cells[index(c, row)];
    return out;
}

void TStringGrid::setRowTexts(int row, const QStringList& texts) {
    if (row < 0 || row >= m_rows) return;
    // Inside the batch, each differing cell only marks the grid dirty. endUpdate then sends one
    // reset, or nothing if no cell changed.
    beginUpdate();
    for (int c = 0; c < m_cols; ++c)
        setCell(c, row, c < texts.size() ? texts[c] : QString());
    endUpdate();
}

QStringList TStringGrid::colTexts(int col) const {
    QStringList out;
    if (col < 0 || col >= m_cols) return out;
    for (int r = 0; r < m_rows; ++r)
        out << m_cells[index(col, r)];
    return out;
}

void TStringGrid::insertRow(int at) {
    // An out-of-range position inserts at the start or the end. The row is inserted as m_cols
    // empty texts at that row's boundary.
    at = qBound(0, at, m_rows);
    m_cells.insert(qsizetype(at) * m_cols, m_cols, QString());
    if (!m_info.isEmpty()) m_info.insert(qsizetype(at) * m_cols, m_cols, TCells());
    ++m_rows;
    structureChanged();
}

void TStringGrid::removeRow(int row) {
    if (row < 0 || row >= m_rows) return;
    m_cells.remove(qsizetype(row) * m_cols, m_cols);
    if (!m_info.isEmpty()) m_info.remove(qsizetype(row) * m_cols, m_cols);
    --m_rows;
    // Pulls the cursor back onto the new last row, or to 0 when no rows remain.
    if (m_curRow >= m_rows) m_curRow = qMax(0, m_rows - 1);
    structureChanged();
}

int TStringGrid::appendRow() {
    insertRow(m_rows);
    return m_rows - 1;
}

TCells& TStringGrid::cellInfo(int col, int row) {
    // The first writable access allocates a description for every cell.
    if (m_info.isEmpty()) m_info.resize(m_cells.size());
    static TCells scratch;
    // Writes to an out-of-range cell land in a scratch value that is reset on every such call, so
    // they reach no cell.
    if (!valid(col, row)) {
        scratch = TCells();
        return scratch;
    }
    return m_info[index(col, row)];
}

const TCells& TStringGrid::cellInfo(int col, int row) const {
    // The const overload never allocates.
    if (m_info.isEmpty() || !valid(col, row)) return kNoInfo;
    return m_info[index(col, row)];
}

bool TStringGrid::isReadOnly(int col, int row) const {
    return cellInfo(col, row).readOnly;
}

void TStringGrid::setReadOnly(int col, int row, bool readOnly) {
    if (!valid(col, row)) return;
    TCells& i = cellInfo(col, row);
    if (i.readOnly == readOnly) return;
    i.readOnly = readOnly;
    changed(col, row);
}

void TStringGrid::setCellInfo(int col, int row, const TCells& info) {
    if (!valid(col, row)) return;
    TCells& i = cellInfo(col, row);
    // Only a change of readOnly is reported; other fields change silently.
    const bool readOnlyChanged = i.readOnly != info.readOnly;
    i = info;
    if (readOnlyChanged) changed(col, row);
}

void TStringGrid::restoreContents(const Contents& contents) {
    // The current header texts are captured before the overwrite and written back below. When the
    // column count matches, a restore therefore leaves row 0 as it is now.
    const QStringList header = contents.cols == m_cols ? rowTexts(0) : QStringList();
    const bool sameShape = contents.cols == m_cols && contents.rows == m_rows;
    m_cells = contents.cells;
    m_info = contents.info;
    // Widths and cursor are adjusted only when the shape differs. New columns get the default
    // width, and the cursor is clamped into the grid.
    if (!sameShape) {
        m_cols = contents.cols;
        m_rows = contents.rows;
        const int oldCols = int(m_widths.size());
        m_widths.resize(m_cols);
        for (int c = oldCols; c < m_cols; ++c)
            m_widths[c] = kDefaultWidth;
        if (m_curRow >= m_rows) m_curRow = qMax(0, m_rows - 1);
        if (m_curCol >= m_cols) m_curCol = qMax(0, m_cols - 1);
    }
    for (int c = 0; c < header.size() && m_rows > 0; ++c)
        m_cells[index(c, 0)] = header[c];
    structureChanged();
}

int TStringGrid::colWidth(int col) const {
    // An out-of-range column reports width 0, which isColHidden reads as hidden.
    return col >= 0 && col < m_cols ? m_widths[col] : 0;
}

void TStringGrid::setColWidth(int col, int width) {
    if (col < 0 || col >= m_cols || m_widths[col] == width) return;
    m_widths[col] = qMax(width, 0);
    structureChanged();
}

void TStringGrid::setFilter(const QList<FilterCondition>& conditions, bool active) {
    m_filter = conditions;
    m_filterActive = active;
    structureChanged();
}

void TStringGrid::setFilterActive(bool active) {
    if (m_filterActive == active) return;
    m_filterActive = active;
    structureChanged();
}

void TStringGrid::clearFilter() {
    if (m_filter.isEmpty() && !m_filterActive) return;
    m_filter.clear();
    m_filterActive = false;
    structureChanged();
}

bool TStringGrid::rowMatchesFilter(int row) const {
    for (const FilterCondition& f : m_filter) {
        // A column outside the grid reads as empty, so only an empty condition matches it.
        const QString& text = cell(f.col, row);
        const QString& cond = f.condition;
        // `!"abc"` (size 6) gives mid(2, 3) = "abc" and rejects rows whose cell is abc. `!""`
        // (size 3) gives an empty text and rejects rows with empty cells.
        if (cond.size() >= 3 && cond.startsWith(QLatin1String("!\"")) && cond.endsWith(QLatin1Char('"'))) {
            if (text == cond.mid(2, cond.size() - 3)) return false;
        } else if (text != cond) {
            return false;
        }
    }
    return true;
}

bool TStringGrid::isRowVisible(int row) const {
    if (row < 0 || row >= m_rows) return false;
    // The header row is always visible; an inactive filter shows every row.
    if (row == 0 || !m_filterActive) return true;
    return rowMatchesFilter(row);
}

QVector<int> TStringGrid::visibleRows() const {
    QVector<int> rows;
    rows.reserve(m_rows);
    for (int r = 0; r < m_rows; ++r)
        if (isRowVisible(r)) rows << r;
    return rows;
}

// The cursor is stored unchecked and sends no notification.
void TStringGrid::setCursor(int col, int row) {
    m_curCol = col;
    m_curRow = row;
}

bool TStringGrid::loadFromCsv(const QString& path, const QString& codePage, QString* error, QString* notice) {
    CsvFile file;
    if (!file.read(path, codePage, error)) return false;
    // `*notice` is overwritten on every successful read.
    if (notice) *notice = file.unclosedQuoteMessage();
    loadFromRows(file.takeRows());
    return true;
}

void TStringGrid::loadFromRows(const QList<QStringList>& rows) {
    // Copies the rows so the moving overload can take them over.
    loadFromRows(QList<QStringList>(rows));
}

void TStringGrid::loadFromRows(QList<QStringList>&& rows) {
    beginUpdate();
    int cols = 0;
    for (const QStringList& r : rows)
        cols = qMax(cols, int(r.size()));
    // Descriptions are dropped before the resize, so resize has none to remap.
    m_info.clear();
    // The grid is at least 1x1 even for no rows.
    resize(qMax(cols, 1), qMax(int(rows.size()), 1));
    // The resize kept old overlapping texts, so every cell is emptied first. Rows shorter than the
    // widest then keep empty trailing cells.
    for (QString& s : m_cells)
        s.clear();
    for (int r = 0; r < rows.size(); ++r) {
        QStringList& row = rows[r];
        QString* dst = m_cells.data() + qsizetype(r) * m_cols;
        for (int c = 0; c < row.size(); ++c)
            dst[c] = std::move(row[c]);
    }
    // Resize and fill happen inside one update, so listeners get a single reset.
    structureChanged();
    endUpdate();
}

QStringList TStringGrid::toCsvLines(CsvStyle style) const {
    QStringList lines;
    lines.reserve(m_rows);
    for (int r = 0; r < m_rows; ++r)
        lines << (style == CsvStyle::Quoted ? Csv::joinQuoted(rowTexts(r)) : Csv::joinPlain(rowTexts(r)));
    return lines;
}

bool TStringGrid::saveToCsv(const QString& path, const QString& codePage, CsvStyle style,
                            QString* error) const {
    // Writes every row, header included, whatever the filter hides.
    return TextFile::writeLines(path, toCsvLines(style), codePage, error);
}

void TStringGrid::changed(int col, int row) {
    if (m_updateDepth > 0) {
        m_dirtyWhileUpdating = true;
        return;
    }
    // The view's observer is called first, then the listeners in the order they were added.
    if (m_observer.cellChanged) m_observer.cellChanged(col, row);
    for (const auto& l : m_listeners)
        if (l.second.cellChanged) l.second.cellChanged(col, row);
}

void TStringGrid::notifyReset() {
    if (m_observer.reset) m_observer.reset();
    for (const auto& l : m_listeners)
        if (l.second.reset) l.second.reset();
}

int TStringGrid::addListener(Observer listener) {
    m_listeners.append({m_nextListener, std::move(listener)});
    // Ids start at 1 and only grow, so a removed id is never handed out again.
    return m_nextListener++;
}

void TStringGrid::removeListener(int id) {
    // An unknown id removes nothing.
    m_listeners.removeIf([id](const QPair<int, Observer>& l) { return l.first == id; });
}

void TStringGrid::structureChanged() {
    if (m_updateDepth > 0) {
        m_dirtyWhileUpdating = true;
        return;
    }
    notifyReset();
}

void TStringGrid::endUpdate() {
    // An endUpdate at depth 0 is ignored. Only the outermost end notifies, and only when something
    // changed during the batch.
    if (m_updateDepth > 0 && --m_updateDepth == 0 && m_dirtyWhileUpdating) {
        m_dirtyWhileUpdating = false;
        notifyReset();
    }
}
