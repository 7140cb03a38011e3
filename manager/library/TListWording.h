#pragma once
// The texts of list cells across a change of language. A cell whose editor is a drop-down list
// shows one of the list's items; after the pack changes, the same cell shows the item at the same
// place of the list as the new pack words it. Everything else the user typed stays as it is, so a
// language change keeps unsaved edits, the cursor and the library's place.
#include <QList>

class ITable;
class TStringGrid;

class TListWording {
public:
    // Notes, for every grid of the tables, which list item each list cell shows.
    static TListWording capture(const QList<ITable*>& tables);
    // After the tables took the new pack: each noted cell gets the item at its place in the list
    // its editor now offers. Cells whose list changed length keep their text.
    void reword() const;

private:
    struct Cell {
        TStringGrid* grid;
        int col;
        int row;
        int item;
        int listSize;
    };
    QList<Cell> m_cells;
};
