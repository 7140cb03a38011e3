#pragma once
// The table view of every grid page: hides the grid's zero-width columns, keeps the grid's cursor,
// forwards cursor moves to the table's rules and keeps an editor open when its text was refused.
#include "TGridPaste.h"

#include <QTableView>

#include <functional>

class IUserInterface;
class QSettings;
class TGridDelegate;
class TGridModel;
class TLanguage_Pack;
class TStringGrid;

class TGridView : public QTableView {
    Q_OBJECT
public:
    explicit TGridView(QWidget* parent = nullptr);

    // Shows `grid` through a model owned by the view (nullptr detaches).
    void setGrid(TStringGrid* grid);
    TStringGrid* grid() const;
    TGridModel* gridModel() const { return m_model; }
    TGridDelegate* gridDelegate() const { return m_delegate; }
    void setUi(IUserInterface* ui);
    // Where the widths the user gives the columns are kept, under the view's object name; the
    // view applies them over its fitted widths whenever it lays out its columns.
    void setSettings(QSettings* settings);
    // The width that shows a column's header and the texts of its first rows.
    int fittedColumnWidth(int col) const;
    // A pane beside another (a master grid in a splitter) is kept at least as wide as its columns,
    // so none of its headers is cut at the pane's edge in any language.
    void setShowsAllColumns(bool on);

    // Grid rows touched by the selection, top to bottom (the cursor's row when nothing is selected).
    QList<int> selectedGridRows() const;
    int currentGridRow() const;
    int currentGridCol() const;
    // Moves the cursor to a grid cell without asking the rules.
    void setCurrentGridCell(int col, int row);
    // Starts editing a grid cell as a double click would; returns false when the rules refuse.
    bool editGridCell(int col, int row);
    QWidget* activeEditor() const;

    // The selected range (the current cell when nothing is selected) as tab-separated lines.
    QString selectedText() const;
    // Texts from a spreadsheet pasted at the current cell (or, for one text, into every selected
    // cell), through each cell's rules: all of them go in, or none and the refused cells are named.
    bool pasteText(const QString& text);
    // Delete: empties the selected cells (in a grid that selects rows, the current column of the
    // selected rows) through each cell's rules: all of them, or none and the refused cells are named.
    bool clearSelectedCells();
    // The language of the view's own messages (0, 1, 2).
    std::function<const TLanguage_Pack*()> language;

signals:
    void gridCursorChanged(int col, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget* editor) override;

private:
    // One message naming every cell that refused its text, under `heading`.
    void tellRefusals(const QList<TGridPaste::Refusal>& refused, const QString& heading);
    void applyColumns();
    // The key columns (the grid's fixed columns) stay at the left when the view scrolls right.
    void buildFrozenColumns();
    void layOutFrozen();
    void fitWidthToColumns();
    int lastShownColumn() const;
    void widenCutHeaders();
    int frozenWidth() const;
    QString widthKey(int col) const;
    void rememberWidth(int col, int width);
    int rememberedWidth(int col) const;
    void restoreCursor();
    void saveSelection();
    void restoreSelection();
    void saveScroll();
    void restoreScroll();

    TGridModel* m_model = nullptr;
    TGridDelegate* m_delegate = nullptr;
    bool m_quiet = false; // cursor moves made by the view itself do not reach the rules
    bool m_columnsQueued = false;
    bool m_sizingColumns = false; // widths set by the view are not the user's
    QSettings* m_settings = nullptr;
    // The selection across a reset of the model, as grid cells (col, row).
    QList<QPair<int, int>> m_savedSelection;
    // The scroll position across a reset: the grid row at the top and the horizontal offset.
    int m_topGridRow = -1;
    int m_leftScroll = 0;
    IUserInterface* m_ui = nullptr;
    QTableView* m_frozen = nullptr;
    bool m_moveDownAfterEdit = false;
    bool m_showsAllColumns = false;
};
