#pragma once
// How a table presents itself to the rest of the program: the file that holds it, its caption and
// its grids. The comparison, the Check dialog's jump, the window's views and the round-trip test
// read a table through its description instead of knowing its columns.
#include <QList>
#include <QString>
#include <QVector>

#include <functional>

class TStringGrid;

struct TGridDescriptor {
    // The grid's name: findings carry it (TGridProblem::grid) and the window's view of the grid is
    // called so.
    QString name;
    // Empty for the table's main grid; else what its comparison id adds to the table's name
    // ("groups": "Rtn.csv:groups").
    QString part;
    int titleKey = 0; // language string of the grid's caption; 0: the table's caption
    // The grid, or nullptr for data the table keeps without a grid (then `build` fills one).
    TStringGrid* grid = nullptr;
    std::function<void(TStringGrid&)> build = {};
    // The library file that holds the grid's data; empty: the table's file.
    QString file = {};

    // Columns. A row is present when one of `presence` is not blank (every row when empty); `key`
    // matches rows between two libraries; `fields` are compared (empty: every column that is
    // neither key nor in `skip`); `label` columns are added to the row's shown key; `secret`
    // columns hold passwords.
    QVector<int> key = {};
    QVector<int> presence = {};
    QVector<int> fields = {};
    QVector<int> skip = {};
    QVector<int> label = {};
    QVector<int> secret = {};
    // The password a secret cell stands for (the port table keeps stored passwords behind
    // "******"); empty: the cell's text.
    std::function<QString(int col, int row)> secretText = {};
    // The name of a column that holds whatever the language and the column layout ("id012" for a
    // column bound by the file's field ID); empty: "col<n>".
    std::function<QString(int col)> fieldName = {};

    QString idIn(const QString& table) const {
        return part.isEmpty() ? table : table + QLatin1Char(':') + part;
    }
    QString fieldNameOf(int col) const {
        const QString n = fieldName ? fieldName(col) : QString();
        return n.isEmpty() ? QStringLiteral("col%1").arg(col) : n;
    }
};

// One file of a library as the table that reads it keeps it: a row of the library's file catalogue
// (TLibraryCatalogue), from which every list of library files is derived.
struct TLibraryFileRow {
    // What an open does when the file is missing.
    enum class Missing {
        Keep,       // the table keeps its content
        Init,       // the table is initialised empty
        Mandatory,  // the open shows missingMsg and stops
        LoadAnyway, // the table reads the path all the same (a missing file reads as empty)
    };
    // Where the switch keeps the file: not at all, in the slot's folder ("lib_a\TP.csv"), or once
    // for every slot ("sys.cfg").
    enum class OnSwitch { None, Slot, Shared };

    // Place in the library's open and save order (and the transfer order): rows are read and
    // written by rising place. Two tables can read one file (sys.cfg: first the accounts and
    // version, later the host parameters).
    int place;
    const char* saveName; // name written by a save
    const char* openName; // name looked up by an open (any letter case)
    Missing slotMissing;
    Missing folderMissing;
    int missingMsg; // language string shown for a missing mandatory file
    // An open of a slot initialises the table instead when the host-parameter dictionary is
    // missing (a slot library may come from another model).
    bool slotNeedsDictionary;

    OnSwitch onSwitch;
    const char* uploadName;   // name in the upload list
    const char* downloadName; // name in the download and read-back lists
    bool downloadNeeded;      // a download fails when the switch lacks the file

    int archiveRank;         // position in an exported archive; -1: not archived by this row
    const char* archiveName; // spelling of the archive list
    bool archiveOptional;    // archived only when present

    QString owner = {}; // the id of the table that reads it (the catalogue fills it in)
};

// The window page that shows a table: its object name, the pack entry of its tab caption, its
// place among the pages and whether it is in the tab bar.
struct TPageDescriptor {
    QString name; // empty: the table has no page of its own
    int captionKey = 0;
    int place = 0;
    bool shown = true;
};

struct TTableDescriptor {
    QString file;     // the library file the table is read from and written to
    int titleKey = 0; // language string of the table's caption
    QList<TGridDescriptor> grids;
    // The table's id ("ports"): the workspace registers the table and the catalogue names its
    // files' owner by it.
    QString id = {};
    // The library files the table reads and writes (none for a table that travels inside another
    // table's file).
    QList<TLibraryFileRow> files = {};
    TPageDescriptor page = {};
};

// "id012": the name of a column bound to the file's field ID 12.
inline QString fieldIdName(int id) {
    return QStringLiteral("id%1").arg(id, 3, 10, QLatin1Char('0'));
}

// The name ("id004") of the first field ID that `colOfField` (a file's field ID -> grid column)
// binds to grid column `col`; empty for none. Tables whose files bind columns by field ID name
// their columns with it.
inline QString fieldIdNameOfCol(const QVector<int>& colOfField, int col) {
    for (int id = 0; id < colOfField.size(); ++id)
        if (col >= 0 && colOfField[id] == col) return fieldIdName(id);
    return QString();
}
