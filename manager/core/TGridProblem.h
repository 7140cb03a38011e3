#pragma once
// One finding of a whole-table check: which grid, which cell, and what is wrong with it.
#include <QList>
#include <QString>

struct TGridProblem {
    QString grid; // the grid's name, e.g. "AdvStringGrid_ABD"
    int row = 0;
    int col = 0;
    QString message;   // the text the editor would show; empty for a refusal without a message
    QString rule = {}; // stable id of the check for programs; empty: the table's default for the kind
};

using TGridProblems = QList<TGridProblem>;
