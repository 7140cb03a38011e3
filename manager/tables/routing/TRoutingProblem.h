#pragma once
// One finding of a whole-table check of the routing and service tables: which grid, which cell,
// and the message its rule gives.
#include <QList>
#include <QString>

struct TRoutingProblem {
    QString grid; // the grid's name, e.g. "Rtn_AdvStringGrid"
    int row = 0;
    int col = 0;
    QString message; // the text the editor would show
};

using TRoutingProblems = QList<TRoutingProblem>;
