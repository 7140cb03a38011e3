#pragma once
// What differs between two working libraries, table by table, row by row and field by field.
// Rows are matched by their key (port number, route group and code, service class and entry, ...),
// never by their position, so what a writer renumbers or reorders is no change. Values are the
// texts the grids show (item texts, not file codes); passwords are compared but never shown.
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class TWorkspace;
class TStringGrid;

namespace TLibraryDiff {

struct FieldChange {
    QString title; // the column title of the grid, in the active language
    int col = 0;   // the grid column (of the "after" grid)
    QString before;
    QString after;
    bool secret = false; // a password: before and after are masked
    QString field = {};  // stable id of the column: "id012" (the file's field ID) or "col3"
};

struct RowChange {
    enum Kind { Added, Removed, Changed };
    Kind kind = Changed;
    QString key;        // what names the row, e.g. "12" or "1 / 9X"
    int rowBefore = -1; // grid rows, -1 where the row is absent
    int rowAfter = -1;
    // Changed: the fields that differ. Added and Removed: the row's non-empty fields.
    QList<FieldChange> fields;
};

struct TableDiff {
    QString id;       // stable name, e.g. "TP.csv", "Rtn.csv:groups"
    QString file;     // the library file that holds the rows, e.g. "Sys.cfg" for "Sys.cfg:vpn"
    QString title;    // the table's caption in the active language
    QString keyTitle; // the titles of the key columns
    QList<RowChange> rows;
    int count(RowChange::Kind kind) const;
};

struct Result {
    QList<TableDiff> tables; // only tables with changes, in library order
    bool isEmpty() const { return tables.isEmpty(); }
    int rowCount() const;
};

// Every table of `before` against the same table of `after`. Both workspaces must use the same
// language pack (titles and item texts come from their grids).
Result compare(TWorkspace& before, TWorkspace& after);

// Every table of `ws` with all its rows, as a listing against an empty library shows them (added,
// with their non-empty fields; passwords masked), in library order.
QList<TableDiff> rowsOf(TWorkspace& ws);

// The rows of every table of `ws` that a comparison matches (the rows a listing would show as
// added against an empty library), by table id in library order.
QList<std::pair<QString, int>> rowCounts(TWorkspace& ws);

// The ids of every compared grid, in library order: a table's name, with the grid's part after a
// colon for a table of more than one ("Rtn.csv:groups").
QStringList tableIds(TWorkspace& ws);
// The grid a table id shows in `ws`, to put the cursor on a changed cell; nullptr for tables that
// have no grid of their own (accounts, direct-route classes, voice navigation).
TStringGrid* gridOf(TWorkspace& ws, const QString& id);

// What the listing calls the kinds ("added", "removed", "changed") in the workspace's language.
QString kindName(RowChange::Kind kind, const TWorkspace& ws);

} // namespace TLibraryDiff
