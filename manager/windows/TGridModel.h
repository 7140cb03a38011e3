#pragma once
// The one table model of the window program: shows any TStringGrid without copying it. Row 0 of the
// grid is the horizontal header; the model's rows are the grid rows that pass the row filter; the
// view hides the columns of width 0. The grid's observer drives per-cell updates and resets.
#include "TStringGrid.h"

#include <QAbstractTableModel>
#include <QVector>

class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TGridModel(TStringGrid* grid = nullptr, QObject* parent = nullptr);
    ~TGridModel() override;

    void setGrid(TStringGrid* grid);
    TStringGrid* grid() const { return m_grid; }

    // Grid row of a model row and back (-1 when out of range or filtered out).
    int gridRow(int modelRow) const;
    int modelRow(int gridRow) const;
    QModelIndex indexOf(int col, int gridRow) const;

    // Re-reads the whole grid (after changes made while the observer was detached).
    void refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes the text into the grid as it is; validation is the delegate's business.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Text shown for a password cell: one "*" per character.
    static QString masked(const QString& text);
    // Password cells shown as typed (a page's reveal toggle); masked by default.
    void setPasswordsShown(bool shown);
    bool passwordsShown() const { return m_passwordsShown; }

signals:
    // The grid changed shape, widths or filter; views re-apply their hidden columns.
    void layoutRefreshed();
    // A batch of changes left the same rows and columns shown: only texts (and perhaps widths)
    // changed, so views keep scroll position, cursor, selection and an open editor.
    void contentsRefreshed();

private:
    void attach();
    void detach();
    void rebuildRows();
    // The model rows the grid shows now, without applying them.
    QVector<int> shownRows() const;
    void onCellChanged(int col, int row);
    void onReset();

    TStringGrid* m_grid = nullptr;
    QVector<int> m_rows;     // grid row of each model row
    QVector<int> m_modelRow; // model row of each grid row, -1 when not shown
    int m_cols = 0;          // column count the model last announced
    bool m_passwordsShown = false;
};
