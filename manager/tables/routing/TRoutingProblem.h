#pragma once
// One finding of a whole-table check: which grid, which cell, and the message its rule gives.
#include <QList>
#include <QString>

struct TGridProblem {
    QString grid; // the grid's name, e.g. "Rtn_AdvStringGrid"
    int row = 0;
    int col = 0;
    QString message;
};

using TGridProblems = QList<TGridProblem>;
