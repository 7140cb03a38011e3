#pragma once
// One finding of a whole-library check: the table, the grid row and column, and the message that
// the table's own rule gives for the cell (or the clash between two tables).
#include <QList>
#include <QString>

struct TLibraryProblem {
    QString table; // the table's file name, e.g. "TP.csv"
    int row = 0;
    int col = 0;
    QString message;
};

// Adds a table's own findings (anything with row, col and message) under the table's name.
template <class Problems>
void appendProblems(QList<TLibraryProblem>& out, const QString& table, const Problems& problems) {
    for (const auto& p : problems)
        out.append({table, p.row, p.col, p.message});
}
