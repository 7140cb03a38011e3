#pragma once
// Texts of the window program added after the first wave of the packs (commands the first wave
// never named, the find bar), by the window's own ids.
#include <QString>

class TLanguage_Pack;
class TStringGrid;

namespace WindowTexts {

enum Id {
    RestoreFunctions, // button of the function page
    FindLabel,        // the find bar's field label
    FindNext,
    FindPrevious,
    FindNoMatch,
    FindMatch,       // "%1 of %2"
    FindWrapped,     // appended when the search went round the end
    FindHiddenPorts, // "%1" matches in ports the type filter hides
    FindShownHidden, // the found port was hidden by the type filter, which was lifted
    ReplaceUnsaved,  // question before a library replaces unsaved edits
    EditMenu,        // the tool with undo and redo
    Undo,
    Redo,
    PasteRefused,     // heading of the list of cells a paste could not fill
    PasteCell,        // "%1" the row (its key or number), "%2" the column, "%3" why
    PasteRow,         // "%1" a row number, when the row has no key
    PasteBeyond,      // the text reaches past the last row or column shown
    PasteNotEditable, // the cell takes no text
    PasteNotInList,   // "%1" the text, not an item of the cell's list
    PasteNotNumber,   // "%1" the allowed range
    PasteTooLong,     // "%1" the longest text the cell takes
    Count
};

// The text in `pack` ("(Null)" without one).
QString text(Id id, const TLanguage_Pack* pack);
// Why a cell does not take a text, naming the cell by its row's key (or number) and its column.
QString cellRefusal(const TStringGrid& grid, int col, int row, const QString& why, const TLanguage_Pack* pack);

} // namespace WindowTexts
