#pragma once
// The checks across tables of a working library: what one table refers to in another must be
// there (service classes, route groups with routes, SIP user types), feature codes must not be
// taken by a route code or a port number, and a SIP user name belongs to one port. A table's own
// checks (its cells, number clashes, abbreviated-dialling codes against port numbers) are the
// table's, not these.
#include "TLibraryProblem.h"

#include <QList>
#include <QString>

class TWorkspace;

// Where a finding leads: a table's name and one of its described grids.
struct TAuditPlace {
    QString table;
    QString grid;
};

struct TAuditFinding {
    enum Severity { Warning, Error };
    Severity severity = Warning;
    QString table; // the table of the cell (ITable::tableName, e.g. "TP.csv", "Srv.csv")
    int row = 0;   // grid row and column of the cell, to put the cursor on
    int col = 0;
    QString refTable;  // the table it refers to or collides with
    QString message;   // names the rows and values of both tables
    QString rule = {}; // stable id of the check that made it, e.g. "port-class-undefined"
    QString grid = {}; // the described grid of the cell (TGridDescriptor::name)
};

namespace TLibraryAudit {

QList<TAuditFinding> run(TWorkspace& ws);

QString severityName(TAuditFinding::Severity s, const TWorkspace& ws);

} // namespace TLibraryAudit
