#pragma once
// One finding of a whole-library check: the table, the grid row and column, and the message that
// the table's own rule gives for the cell (or the clash between two tables). Severity and rule
// are for programs that act on findings: an error stops a write, a warning does not; the rule is
// a stable id that does not change with the language.
#include <QList>
#include <QString>

struct TLibraryProblem {
    enum Severity { Warning, Error };
    QString table; // the table's file name, e.g. "TP.csv"
    int row = 0;
    int col = 0;
    QString message;
    Severity severity = Error;
    QString rule = {}; // e.g. "cell-refused", "port-class-undefined"
    QString grid = {}; // the grid of the cell when the table has more than one (a table's own findings)
    // The row as the user knows it (its key cells, e.g. a port number or "[NET] HostIP") and the
    // cell's value, filled in by the library check; empty for a finding without a cell.
    QString key = {};
    QString value = {};
    bool rowLeftOut = false; // a row a save does not write (counted in the save's message)
};

// Adds a table's own findings (row, col, message and a rule id that may be empty) under the
// table's name, as errors; `rule` names those that do not name their own ("cell-refused" for a
// cell its rule refuses, "row-not-saved" for a row the file cannot hold).
template <class Problems>
void appendProblems(QList<TLibraryProblem>& out, const QString& table, const Problems& problems,
                    const QString& rule) {
    for (const auto& p : problems)
        out.append({table, p.row, p.col, p.message, TLibraryProblem::Error, p.rule.isEmpty() ? rule : p.rule,
                    p.grid});
}
