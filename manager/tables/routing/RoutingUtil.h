#pragma once
// Small helpers shared by the routing and service tables: language strings, whole numbers as the
// files hold them, the field IDs at the end of header cells, installed files and the messages
// that name a file and a line.
#include "CsvFile.h"
#include "TStringGrid.h"
#include "TTableContext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace RoutingUtil {

// The installed data files (ini and Template) are UTF-8.
inline const QString kInstalledCodePage = QStringLiteral("UTF-8");

// Entry n of the active language pack; "(Null)" without a pack.
QString str(const TTableContext& ctx, int n);
// `pattern` with each "%s" replaced by the next argument in turn.
QString fill(const QString& pattern, const QStringList& args);

// A whole number, blanks around it allowed; false for anything else.
bool toInt(const QString& text, int& out);
// The number, or 0 when the text is not one.
int toIntOr0(const QString& text);

bool configEdit(const TTableContext& ctx);

// programDir + folder + "/" + name, matched without regard to case.
QString installedPath(const TTableContext& ctx, const QString& folder, const QString& name);

// The comma cannot be stored in files written without quoting; line breaks neither.
bool breaksPlainCsv(const QString& text);
QString commaRefusedText();
// Shows the comma refusal as an error box with a Yes button, as the route direction check does.
void showCommaRefused(const TTableContext& ctx);

// Field IDs from the last three characters of each header cell: srcCols[id] is the first column
// whose ID is `id` (0 to maxId), else -1. An empty header cell binds nothing; a cell whose last
// three characters are not a number fails with *badCell set to it.
bool bindHeaderIds(const QStringList& header, int maxId, QVector<int>& srcCols, QString* badCell,
                   int* badCol = nullptr);

// The file at `path`, its name matched without regard to case; empty when there is none.
QString existingPath(const QString& path);
// Loads a CSV file into `grid`; on failure shows the reason and answers false. Lines whose opening
// quote never closes are read as written, with a warning naming them.
bool loadCsv(const TTableContext& ctx, const QString& path, const QString& codePage, TStringGrid& grid);
// Writes lines; on failure shows the reason and answers false.
bool writeLines(const TTableContext& ctx, const QString& path, const QStringList& lines,
                const QString& codePage);

// "file line n: what" for a message about one line of a file (n counts from 1).
QString atLine(const QString& path, int line, const QString& what);
// One message about several lines; empty when `lines` is empty.
QString linesMessage(const QString& path, const QString& what, const QList<int>& lines);

// A row whose cells are all blank.
bool isBlankRow(const QStringList& cells);

// A library file being read whose columns are found by the field IDs at the end of its header
// cells: its rows (a leading "#" line dropped), its path and the file line of row 0.
struct FieldFile {
    TStringGrid rows;
    QString path;
    CsvFile file; // the lines as read, for messages that quote a field
    int firstLine = 1;
    QVector<int> columns; // field ID -> column of `rows`, -1 when the file has no such field

    // Reads `filePath` (its name matched without regard to case); on failure shows the reason and
    // answers false. Lines whose opening quote never closes are read as written, with a warning.
    bool load(const TTableContext& ctx, const QString& filePath, const QString& codePage);
    // Binds field IDs 0 to maxId to the header's columns; on a bad header cell shows an error naming
    // it and answers false (the earlier binding stays).
    bool bindFields(const TTableContext& ctx, int maxId);
    bool hasField(int id) const { return columns.value(id, -1) >= 0; }
    // The cell of field `id` in `row`; empty when the file has no such field.
    QString field(int id, int row) const;
    // The file line of `row`.
    int line(int row) const { return firstLine + row; }
    // Shows an error box: language entry `textNo`, then the file, line and column of field `id` in
    // `row` and its text (in hex when it is not text in the file's code page).
    void showBadField(const TTableContext& ctx, int textNo, int id, int row) const;
};

// Field-ID tables (rows of "ID,name[,column]" under a header line).
struct FieldRow {
    int id = -1;
    QString name;
    int gridCol = -1;
};
bool readFieldTable(const TTableContext& ctx, const QString& path, QList<FieldRow>& rows, bool withGridCol);

} // namespace RoutingUtil
