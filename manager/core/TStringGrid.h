#pragma once
// The string grid behind every table: text cells (row 0 is the header row), column widths where 0
// hides a column, a row filter, a `TCells` description per cell and the table's rules. Tables own
// their grid; the one generic view shows any grid and asks its rules.
#include "IGridRules.h"
#include "TCells.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TStringGrid {
public:
    // Filter conditions are joined by AND. A condition is an exact text, or !"TEXT" for "not equal".
    // An empty condition keeps the rows whose cell is empty.
    struct FilterCondition {
        int col = 0;
        QString condition;
    };

    enum class CsvStyle { Plain, Quoted };

    explicit TStringGrid(int colCount = 1, int rowCount = 1);

    int colCount() const { return m_cols; }
    int rowCount() const { return m_rows; }
    void setColCount(int cols); // keeps the texts of the columns that remain
    void setRowCount(int rows); // keeps the texts of the rows that remain
    void setSize(int cols, int rows);
    void clear();             // empties every text and description, keeps size and widths
    void clearRows(int from); // empties every text of rows from..last

    const QString& cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    QStringList rowTexts(int row) const;
    void setRowTexts(int row, const QStringList& texts); // missing texts become empty
    QStringList colTexts(int col) const;
    void insertRow(int at);
    void removeRow(int row);
    int appendRow();

    // Cell descriptions, kept only for grids that ask for them.
    TCells& cellInfo(int col, int row);
    const TCells& cellInfo(int col, int row) const;
    bool isReadOnly(int col, int row) const;
    void setReadOnly(int col, int row, bool readOnly);

    int colWidth(int col) const;
    void setColWidth(int col, int width);
    bool isColHidden(int col) const { return colWidth(col) == 0; }
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int n) { m_fixedCols = n; }

    // Row filter. Row 0 is always shown.
    void setFilter(const QList<FilterCondition>& conditions, bool active = true);
    void setFilterActive(bool active);
    void clearFilter();
    bool filterActive() const { return m_filterActive; }
    const QList<FilterCondition>& filter() const { return m_filter; }
    bool rowMatchesFilter(int row) const;
    bool isRowVisible(int row) const;
    QVector<int> visibleRows() const; // grid rows shown, row 0 included

    // The cursor (current cell).
    int curCol() const { return m_curCol; }
    int curRow() const { return m_curRow; }
    void setCursor(int col, int row);

    // Whole-grid CSV: a load sets the size to the file's rows and widest row.
    // Rows are file lines (see CsvFile); *notice names the lines whose opening quote never closed.
    bool loadFromCsv(const QString& path, const QString& codePage, QString* error = nullptr,
                     QString* notice = nullptr);
    void loadFromRows(const QList<QStringList>& rows);
    void loadFromRows(QList<QStringList>&& rows); // takes the cells over
    QStringList toCsvLines(CsvStyle style) const;
    bool saveToCsv(const QString& path, const QString& codePage, CsvStyle style = CsvStyle::Quoted,
                   QString* error = nullptr) const;

    // Texts and descriptions of every cell, shared with the grid until either side changes; the
    // edit history keeps them to take the grid back.
    struct Contents {
        int cols = 0;
        int rows = 0;
        QVector<QString> cells;
        QVector<TCells> info; // empty when the grid kept no descriptions
    };
    Contents contents() const { return {m_cols, m_rows, m_cells, m_info}; }
    // Takes the texts and descriptions back (the header row keeps its current texts when the
    // column count is the same); widths, filter and cursor stay. One reset notification.
    void restoreContents(const Contents& contents);
    // One cell's description, as it was kept (a restore does not change the text's notification).
    void setCellInfo(int col, int row, const TCells& info);

    void setRules(IGridRules* rules) { m_rules = rules; }
    IGridRules* rules() const { return m_rules; }

    // Change notifications for the view: one call per changed cell outside an update, one reset
    // after a batch (beginUpdate/endUpdate nest) or a change of size or filter.
    struct Observer {
        std::function<void(int col, int row)> cellChanged;
        std::function<void()> reset;
    };
    void setObserver(Observer observer) { m_observer = std::move(observer); }
    // Further observers beside the view's (a change tracker); each gets every notification.
    int addListener(Observer listener);
    void removeListener(int id);
    void beginUpdate() { ++m_updateDepth; }
    void endUpdate();

private:
    int index(int col, int row) const { return row * m_cols + col; }
    bool valid(int col, int row) const { return col >= 0 && row >= 0 && col < m_cols && row < m_rows; }
    void changed(int col, int row);
    void notifyReset();
    void structureChanged();
    void resize(int cols, int rows);

    int m_cols = 0;
    int m_rows = 0;
    QVector<QString> m_cells;
    QVector<TCells> m_info; // empty until cellInfo() is first asked for writing
    QVector<int> m_widths;
    int m_fixedCols = 0;
    QList<FilterCondition> m_filter;
    bool m_filterActive = false;
    int m_curCol = 1;
    int m_curRow = 1;
    IGridRules* m_rules = nullptr;
    Observer m_observer;
    QList<QPair<int, Observer>> m_listeners;
    int m_nextListener = 1;
    int m_updateDepth = 0;
    bool m_dirtyWhileUpdating = false;
};
