#pragma once
// Texts pasted over a range of cells, each cell through the rules that a typed edit meets (may it
// be edited, what its editor takes, the table's validation and what the table does after an
// edit). All or nothing: when any cell refuses, the grid is put back as it was and every refused
// cell is named.
#include <QList>
#include <QString>
#include <QStringList>

class TStringGrid;

class TGridPaste {
public:
    struct Target {
        int col = -1; // -1: beyond the last shown column or row of the view
        int row = -1;
        QString text;
    };
    struct Refusal {
        enum Reason { Beyond, NotEditable, NotInList, NotNumber, TooLong, Rule };
        int col = -1;
        int row = -1;
        Reason reason = Rule;
        QString message; // the table's words (Rule), the text (NotInList), the limits (NotNumber, TooLong)
    };

    // Tab-separated columns, one line a row, as spreadsheets copy them (a final line break ends
    // the last row, it adds no empty one).
    static QList<QStringList> parse(const QString& text);
    static QString format(const QList<QStringList>& rows);

    // Applies the targets in order (row by row, left to right, so a row's type comes before the
    // cells whose rules depend on it). Returns the refusals; empty when everything went in.
    static QList<Refusal> apply(TStringGrid& grid, const QList<Target>& targets);
};
