/*
 * Looks up the window program's own text ids in the language pack, and builds the message that
 * explains why a paste skipped a cell. kKeys maps each Id to a pack key by position, so a new Id
 * needs its key at the same position in the table.
 */
#include "TWindowTexts.h"

#include "TLanguage_Pack.h"
#include "TStringGrid.h"
#include "TextFill.h"
#include "TextKeys.h"

namespace WindowTexts {
namespace {
// The pack entry of each id, in the order of Id.
constexpr Txt::Key kKeys[Count] = {
    Txt::RestoreFunctions,
    Txt::FindLabel,
    Txt::FindNext,
    Txt::FindPrevious,
    Txt::FindNoMatch,
    Txt::FindMatch,
    Txt::FindWrapped,
    Txt::FindHiddenPorts,
    Txt::FindShownHidden,
    Txt::ReplaceUnsaved,
    Txt::EditMenu,
    Txt::Undo,
    Txt::Redo,
    Txt::PasteRefused,
    Txt::PasteCell,
    Txt::PasteRow,
    Txt::PasteBeyond,
    Txt::PasteNotEditable,
    Txt::PasteNotInList,
    Txt::PasteNotNumber,
    Txt::PasteTooLong,
};
} // namespace

QString text(Id id, const TLanguage_Pack* pack) {
    // Any out-of-range id, Count included, gives an empty string. A null pack gives
    // TLanguage_Pack::nullStr().
    if (id < 0 || id >= Count) return {};
    return pack ? pack->str(kKeys[id]) : TLanguage_Pack::nullStr();
}

QString cellRefusal(const TStringGrid& grid, int col, int row, const QString& why, const TLanguage_Pack* pack) {
    // The row is named by its column-0 key only when the grid has fixed columns and the refused
    // cell is not itself in column 0. For example, with one fixed column, cell (3,5) and cell(0,5)
    // "801", the row name is "801". If that key is empty, the PasteRow text is filled with 5.
    const QString key = grid.fixedCols() > 0 && col != 0 ? grid.cell(0, row) : QString();
    const QString rowName = key.isEmpty() ? TextFill::fill(text(PasteRow, pack), row) : key;
    // The column is named by the text in row 0 of that column.
    return TextFill::fill(text(PasteCell, pack), rowName, grid.cell(col, 0), why);
}

} // namespace WindowTexts
