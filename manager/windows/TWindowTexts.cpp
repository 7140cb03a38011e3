#include "TWindowTexts.h"

#include "TLanguage_Pack.h"
#include "TStringGrid.h"

namespace WindowTexts {

QString text(Id id, const TLanguage_Pack* pack) {
    if (id < 0 || id >= Count) return {};
    return pack ? pack->str(kFirstKey + id) : TLanguage_Pack::nullStr();
}

QString cellRefusal(const TStringGrid& grid, int col, int row, const QString& why, const TLanguage_Pack* pack) {
    const QString key = grid.fixedCols() > 0 && col != 0 ? grid.cell(0, row) : QString();
    const QString rowName = key.isEmpty() ? text(PasteRow, pack).arg(row) : key;
    return text(PasteCell, pack).arg(rowName, grid.cell(col, 0), why);
}

} // namespace WindowTexts
