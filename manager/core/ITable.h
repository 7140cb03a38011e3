#pragma once
// The contract every table of a library keeps. The workspace registers each table once; the
// library manager, the whole-library check, the language switch and the change tracking walk the
// registered tables instead of knowing each one.
#include "TGridProblem.h"

#include <QList>
#include <QString>

class TStringGrid;

class ITable {
public:
    virtual ~ITable() = default;

    // The name findings and messages use: the table's file name ("TP.csv"), or the sys.cfg key of a
    // table that travels inside sys.cfg ("VPN_CAPS").
    virtual QString tableName() const = 0;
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
    // The grids that hold the table's data (not the scratch grids of its commands).
    virtual QList<TStringGrid*> tableGrids() = 0;
};
