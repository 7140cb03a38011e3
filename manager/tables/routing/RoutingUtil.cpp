/*
 * Shared helpers for the routing and service tables that turn file texts into numbers and bind
 * header field IDs to columns. They also load and write CSV files and build the messages that cite
 * a file line. Every helper that can fail reports through ctx.ui when one is set and stays silent
 * otherwise, answering false or an empty value. FieldFile combines them: load reads the lines and
 * drops a leading "#" row, bindFields maps IDs to columns from row 0, and field and showBadField
 * then depend on that binding.
 */
#include "RoutingUtil.h"

#include "CoreTexts.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "TFixedTexts.h"
#include "TLanguage_Pack.h"
#include "TStringGrid.h"
#include "TextFile.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QFileInfo>

namespace RoutingUtil {

QString str(const TTableContext& ctx, int n) {
    return ctx.lang ? ctx.lang->str(n) : QStringLiteral("(Null)");
}

QString fill(const QString& pattern, const QStringList& args) {
    return TLanguage_Pack::formatText(pattern, args);
}

bool toInt(const QString& text, int& out) {
    bool ok = false;
    // Blanks are trimmed first and base 10 is forced, so " 42 " gives 42 while "4 2" or "0x1A"
    // fail; on failure `out` keeps its old value.
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok) out = v;
    return ok;
}

// "0" and "abc" both yield 0, so callers needing to tell them apart use toInt.
int toIntOr0(const QString& text) {
    int v = 0;
    return toInt(text, v) ? v : 0;
}

bool configEdit(const TTableContext& ctx) {
    // A context without rights can never edit.
    return ctx.rights && ctx.rights->configEdit;
}

QString installedPath(const TTableContext& ctx, const QString& folder, const QString& name) {
    const QString dir = FileNames::findDirNoCase(ctx.programDir, folder);
    // When no folder matches, programDir + folder is used as written, so a path is still returned
    // even if the folder is missing.
    return FileNames::pathNoCase(dir.isEmpty() ? ctx.programDir + folder : dir, name);
}

bool breaksPlainCsv(const QString& text) {
    return text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QLatin1Char('\r'));
}

QString commaRefusedText() {
    return TFixedTexts::text(TFixedTexts::CommaRefused);
}

void showCommaRefused(const TTableContext& ctx) {
    if (ctx.ui)
        ctx.ui->messageBox(IUserInterface::MsgKind::Error, commaRefusedText(), QString(),
                           IUserInterface::Yes);
}

bool bindHeaderIds(const QStringList& header, int maxId, QVector<int>& srcCols, QString* badCell,
                   int* badCol) {
    QVector<int> ids(header.size(), -1);
    for (int c = 0; c < header.size(); ++c) {
        const QString cell = header[c].trimmed();
        if (cell.isEmpty()) continue;
        int id = -1;
        // right(3) of the trimmed cell reads the ID suffix: "Name_012" gives 12, and "7", being
        // shorter than three characters, is read whole. "abc" fails.
        if (!toInt(cell.right(3), id)) {
            // Returning before srcCols is assigned leaves the caller's earlier binding intact.
            if (badCell) *badCell = header[c];
            if (badCol) *badCol = c;
            return false;
        }
        ids[c] = id;
    }
    srcCols = QVector<int>(maxId + 1, -1);
    // indexOf picks the first column with the ID, so duplicates are ignored and IDs above maxId
    // are dropped: header ["_001","","_003","_001"] with maxId 3 gives [-1,0,-1,2].
    for (int id = 0; id <= maxId; ++id)
        srcCols[id] = ids.indexOf(id);
    return true;
}

QString existingPath(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) return path;
    return FileNames::findNoCase(info.absolutePath(), info.fileName());
}

bool loadCsv(const TTableContext& ctx, const QString& path, const QString& codePage, TStringGrid& grid) {
    QString error;
    QString notice;
    const QString found = existingPath(path);
    // When no file matches, the given path is passed on so the loader's error names what was asked
    // for.
    if (!grid.loadFromCsv(found.isEmpty() ? path : found, codePage, &error, &notice)) {
        if (ctx.ui) ctx.ui->error(error);
        return false;
    }
    // A notice, such as unclosed quotes, is only a warning; the load still succeeds.
    if (!notice.isEmpty() && ctx.ui) ctx.ui->warning(notice);
    return true;
}

bool writeLines(const TTableContext& ctx, const QString& path, const QStringList& lines,
                const QString& codePage) {
    QString error;
    if (TextFile::writeLines(FileNames::writePath(path), lines, codePage, &error)) return true;
    if (ctx.ui) ctx.ui->error(error);
    return false;
}

bool isBlankRow(const QStringList& cells) {
    // Joining before trimming treats a row of only spaces as blank.
    return cells.join(QString()).trimmed().isEmpty();
}

bool FieldFile::load(const TTableContext& ctx, const QString& filePath, const QString& codePage) {
    const QString found = existingPath(filePath);
    QString error;
    CsvFile read;
    if (!read.read(found.isEmpty() ? filePath : found, codePage, &error)) {
        if (ctx.ui) ctx.ui->error(error);
        return false;
    }
    if (!read.unclosedQuoteLines().isEmpty() && ctx.ui) ctx.ui->warning(read.unclosedQuoteMessage());
    // Members are assigned only after a successful read, so a failed load leaves the previous
    // file, rows and path untouched.
    file = std::move(read);
    TStringGrid grid;
    grid.loadFromRows(file.rows());
    firstLine = 1;
    // A "#" line is dropped from the rows, and firstLine becomes 2 so that line(row) still maps
    // row 0 to its true file line.
    if (grid.cell(0, 0).startsWith(QLatin1Char('#'))) {
        grid.removeRow(0);
        firstLine = 2;
    }
    rows = std::move(grid);
    path = filePath;
    return true;
}

bool FieldFile::bindFields(const TTableContext& ctx, int maxId) {
    QString bad;
    int badCol = -1;
    if (!bindHeaderIds(rows.rowTexts(0), maxId, columns, &bad, &badCol)) {
        // The message points at the header line and the offending column.
        if (ctx.ui) ctx.ui->error(file.fieldMessage(firstLine, badCol, str(ctx, Txt::ColumnTitleDoesNot)));
        return false;
    }
    return true;
}

QString FieldFile::field(int id, int row) const {
    // value() turns an ID outside `columns`, or one that is not bound, into -1, so the cell reads
    // empty instead of failing.
    const int c = columns.value(id, -1);
    return c < 0 ? QString() : rows.cell(c, row);
}

void FieldFile::showBadField(const TTableContext& ctx, int textNo, int id, int row) const {
    if (ctx.ui)
        ctx.ui->messageBox(IUserInterface::MsgKind::Error,
                           str(ctx, textNo) + QLatin1Char('\n') +
                               file.fieldMessage(line(row), columns.value(id, -1), QStringLiteral("%1")),
                           QString(), IUserInterface::Ok | IUserInterface::Cancel);
}

QString atLine(const QString& path, int line, const QString& what) {
    // Only the file name, not its folder, appears in the message.
    return TextFill::fill(CoreTexts::text(Txt::FileLine), QFileInfo(path).fileName(), QString::number(line)) +
           QStringLiteral(": ") + what;
}

QString linesMessage(const QString& path, const QString& what, const QList<int>& lines) {
    if (lines.isEmpty()) return QString();
    QStringList numbers;
    for (int n : lines)
        numbers << QString::number(n);
    // The line numbers are joined with commas: lines {3, 7} give one message citing "3,7".
    return TextFill::fill(CoreTexts::text(Txt::FileLine), QFileInfo(path).fileName(),
                          numbers.join(QLatin1Char(','))) +
           QStringLiteral(": ") + what;
}

bool readFieldTable(const TTableContext& ctx, const QString& path, QList<FieldRow>& rows, bool withGridCol) {
    TStringGrid table;
    // `rows` is cleared only once the file loads, so a missing file keeps the caller's list.
    if (!loadCsv(ctx, path, kInstalledCodePage, table)) return false;
    rows.clear();
    // Row 0 is the header line and is skipped; blank rows are skipped silently.
    for (int r = 1; r < table.rowCount(); ++r) {
        if (table.rowTexts(r).join(QString()).trimmed().isEmpty()) continue;
        FieldRow f;
        f.name = table.cell(1, r).trimmed();
        const bool idOk = toInt(table.cell(0, r), f.id) && f.id >= 0;
        // The grid column is checked only when withGridCol is set; otherwise gridCol stays -1.
        const bool colOk = !withGridCol || (toInt(table.cell(2, r), f.gridCol) && f.gridCol >= 0);
        if (!idOk || !colOk) {
            if (ctx.ui) ctx.ui->error(atLine(path, r + 1, str(ctx, Txt::LineOfFieldTable)));
            return false;
        }
        rows << f;
    }
    return true;
}

} // namespace RoutingUtil
