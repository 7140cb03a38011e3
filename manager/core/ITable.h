#pragma once
// The contract every table of a library keeps. The workspace registers each table once; the
// library manager, the whole-library check, the language switch and the change tracking walk the
// registered tables instead of knowing each one.
#include "TGridProblem.h"
#include "TTableDescriptor.h"

#include <QList>
#include <QString>

class TStringGrid;

class ITable {
public:
    virtual ~ITable() = default;

    // The table's one name: findings, messages and the comparison use it. The file name ("TP.csv"),
    // or for a table that travels inside sys.cfg the file and its part ("Sys.cfg:vpn").
    virtual QString tableName() const = 0;
    // Its file, caption and grids with their columns (see TTableDescriptor).
    virtual TTableDescriptor describe() = 0;
    // The empty table, as start-up and a library without the table's file leave it.
    virtual void initTable() = 0;
    // Reads / writes the table's file. False after the table has told the user what went wrong.
    virtual bool loadTable(const QString& path) = 0;
    virtual bool saveTable(const QString& path) = 0;
    // Headers, item lists and captions in the active language pack.
    virtual void applyTableLanguage() = 0;
    // Every cell through its own rule; nothing is shown.
    virtual TGridProblems tableFindings() const = 0;
    // What the user has typed that the table's file cannot hold as it stands, so that a save would
    // leave it out (a port of a numbered type without a number, a route without a code, ...): one
    // finding per row, naming it and why. Nothing is shown.
    virtual TGridProblems unsavedRows() const { return {}; }
    // Cursor back where a freshly opened library puts it.
    virtual void resetTablePositions() {}
    // The grids that hold the table's data (not the scratch grids of its commands): the described
    // grids that are grids of their own.
    QList<TStringGrid*> tableGrids() {
        QList<TStringGrid*> grids;
        for (const TGridDescriptor& g : describe().grids)
            if (g.grid) grids << g.grid;
        return grids;
    }
};
