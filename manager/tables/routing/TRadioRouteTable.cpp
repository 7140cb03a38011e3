/*
 * Keeps the radio routes as a three-column grid under a header row, reads them from a
 * comma-separated file with one route per line and no header line, and writes them back the same
 * way. Besides the grid it holds eight direct-route class fields in m_classEdits, which convert to
 * and from one comma-separated value. The add and delete commands and the class setter need the
 * configuration right. validateAll reports cell refusals and repeated lines, and describe exposes
 * the routes and a grid built from the class fields.
 */
#include "TRadioRouteTable.h"

#include "CellText.h"
#include "CellTextHash.h"
#include "CsvFile.h"
#include "IUserInterface.h"
#include "RoutingUtil.h"
#include "TextFile.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QHash>

using namespace RoutingUtil;

TRadioRouteTable::TRadioRouteTable(TTableContext& ctx) : m_ctx(ctx), m_grid(3, 2) {
    m_rules.onCanEdit = [this](int c, int r) {
        // All three columns are editable in every route row.
        return configEdit(m_ctx) && r >= 1 && r < m_grid.rowCount() && c >= 0 && c < 3;
    };
    m_rules.onValidate = [this](int c, int r, QString& t) {
        return AdvStringGrid_RadioRouteCellValidate(c, r, t);
    };
    m_grid.setRules(&m_rules);
    RADR_Init();
}

void TRadioRouteTable::applyLanguage() {
    const Txt::Key headers[] = {Txt::NumberPrefix, Txt::RadioNumber858, Txt::Remark};
    for (int c = 0; c < 3; ++c)
        m_grid.setCell(c, 0, str(m_ctx, headers[c]));
}

void TRadioRouteTable::RADR_Init() {
    m_grid.beginUpdate();
    // Shrinks to the header plus one route row, then empties that row.
    m_grid.setSize(3, 2);
    m_grid.clearRows(1);
    applyLanguage();
    m_grid.endUpdate();
}

bool TRadioRouteTable::RADR_LoadCsv(const QString& vFilename) {
    CsvFile file;
    // A missing file gives the empty table; an unreadable one too, after saying so, since the next
    // save replaces it.
    const QString found = existingPath(vFilename);
    QString error;
    // On a read failure the error text from CsvFile is shown only when the file exists, and the
    // call still returns true with one empty route.
    if (found.isEmpty() || !file.read(found, TextFile::libraryCodePage(), &error)) {
        RADR_Init();
        if (!found.isEmpty() && m_ctx.ui) m_ctx.ui->error(error);
        return true;
    }
    const QList<QStringList>& lines = file.rows();
    m_grid.beginUpdate();
    // Every file line becomes one route row, the first line included; an empty file leaves only
    // the header row.
    m_grid.setRowCount(int(lines.size()) + 1);
    m_grid.clearRows(1);
    QList<int> cut;    // lines whose fields after the third are lost
    QList<int> short_; // lines of fewer than three fields: written back with the missing ones empty
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList& fields = lines[i];
        // Missing fields read as empty text.
        for (int c = 0; c < 3; ++c)
            m_grid.setCell(c, i + 1, fields.value(c));
        if (fields.size() < 3) short_ << i + 1;
        // Only non-blank fields past the third count, so a line such as "1,2,3,," is not reported.
        for (int c = 3; c < fields.size(); ++c)
            if (!fields[c].trimmed().isEmpty()) {
                cut << i + 1;
                break;
            }
    }
    if (m_ctx.ui) {
        // Dropped fields are reported as an error, short lines and unclosed quotes as warnings.
        if (!cut.isEmpty()) m_ctx.ui->error(linesMessage(found, str(m_ctx, Txt::MoreThanThreeFields), cut));
        if (!short_.isEmpty()) m_ctx.ui->warning(linesMessage(found, str(m_ctx, Txt::FewerThanThreeFields), short_));
        if (!file.unclosedQuoteLines().isEmpty()) m_ctx.ui->warning(file.unclosedQuoteMessage());
    }
    applyLanguage();
    m_grid.endUpdate();
    return true;
}

QStringList TRadioRouteTable::RADR_Lines() const {
    QStringList lines;
    // No header line is written, matching the load, which treats every line as a route; an empty
    // row becomes ",,".
    for (int r = 1; r < m_grid.rowCount(); ++r)
        lines << QStringList{m_grid.cell(0, r), m_grid.cell(1, r), m_grid.cell(2, r)}.join(QLatin1Char(','));
    return lines;
}

bool TRadioRouteTable::RADR_Save2Csv(const QString& vFilename) {
    // m_memo keeps the lines for Memo_RADR_Temp even when the write then fails.
    m_memo = RADR_Lines();
    return writeLines(m_ctx, vFilename, m_memo, TextFile::libraryCodePage());
}

bool TRadioRouteTable::tefxButton2Click() {
    if (!configEdit(m_ctx)) return false;
    // The row count includes the header, so 129 rows means 128 routes; the message box's answer is
    // not used.
    if (m_grid.rowCount() >= kMaxRoutes + 1) {
        if (m_ctx.ui)
            m_ctx.ui->messageBox(IUserInterface::MsgKind::Error, str(m_ctx, Txt::RadioRouteTableIs),
                                 QString(), IUserInterface::Ok | IUserInterface::Cancel);
        return false;
    }
    const int row = m_grid.appendRow();
    // The cursor moves to the new row in the current column.
    m_grid.setCursor(m_grid.curCol(), row);
    return true;
}

bool TRadioRouteTable::tefxButton6Click() {
    const int row = m_grid.curRow();
    if (!configEdit(m_ctx) || row < 1 || row >= m_grid.rowCount()) return false;
    // With a single route row left it is emptied rather than removed, so the grid keeps one route
    // row.
    if (m_grid.rowCount() <= 2)
        m_grid.clearRows(1);
    else
        m_grid.removeRow(row);
    return true;
}

void TRadioRouteTable::RADR_RadioRouteClassToEdits(const QString& vText) {
    // Pieces beyond the eighth are ignored and missing ones become empty: "A,B" fills fields 0 and
    // 1 and empties the other six.
    const QStringList pieces = vText.split(QLatin1Char(','));
    for (int i = 0; i < kClassFields; ++i)
        m_classEdits[i] = i < pieces.size() ? pieces[i] : QString();
}

QString TRadioRouteTable::RADR_GetRadioRouteClassFromEdits() const {
    QStringList fields;
    int last = kClassFields - 1;
    for (const QString& f : m_classEdits)
        fields << f.trimmed();
    // Trailing empty fields are dropped after trimming, but the first field always stays: "A", "",
    // "B" and five empty fields give "A,,B", and "A" alone gives "A".
    while (last > 0 && fields[last].isEmpty())
        --last;
    if (last == 0 && fields[0].isEmpty())
        last = kClassFields - 1; // eight empty fields keep their seven commas
    return fields.mid(0, last + 1).join(QLatin1Char(','));
}

QString TRadioRouteTable::radioRouteClass(int vIndex) const {
    // An index outside 0 to 7 gives empty text.
    return vIndex >= 0 && vIndex < kClassFields ? m_classEdits[vIndex] : QString();
}

bool TRadioRouteTable::setRadioRouteClass(int vIndex, const QString& vText) {
    // Refused without the configuration right or for an index outside 0 to 7.
    if (!controlsEnabled() || vIndex < 0 || vIndex >= kClassFields) return false;
    m_classEdits[vIndex] = vText;
    return true;
}

bool TRadioRouteTable::controlsEnabled() const {
    return configEdit(m_ctx);
}

ValidateResult TRadioRouteTable::AdvStringGrid_RadioRouteCellValidate(int, int, QString& vText) {
    if (breaksPlainCsv(vText)) {
        showCommaRefused(m_ctx);
        return {false, QString(), QString()};
    }
    return {};
}

TRoutingProblems TRadioRouteTable::validateAll() const {
    TRoutingProblems problems;
    // Maps each line text to the first row holding it; later rows with the same text are reported
    // against that row.
    TCellTextMap<int> firstRow; // a line's text -> the row it first appears in
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        for (int c = 0; c < 3; ++c)
            if (const QString why = CellText::refusal(m_grid.cell(c, r)); !why.isEmpty())
                problems << TRoutingProblem{QStringLiteral("AdvStringGrid_RadioRoute"), r, c, why};
        const QString line =
            QStringList{m_grid.cell(0, r), m_grid.cell(1, r), m_grid.cell(2, r)}.join(QLatin1Char(','));
        // Fully empty rows are skipped, so several of them are not duplicates of each other.
        if (line == QLatin1String(",,")) continue;
        // When the text is already mapped, the current row is reported at column 0, naming the
        // first row, under the "duplicate-line" tag.
        const auto [it, added] = firstRow.try_emplace(line, r);
        if (!added)
            problems << TRoutingProblem{QStringLiteral("AdvStringGrid_RadioRoute"), r, 0,
                                        TextFill::fill(str(m_ctx, Txt::SameAsRow), it->second),
                                        QStringLiteral("duplicate-line")};
    }
    return problems;
}

TTableDescriptor TRadioRouteTable::describe() {
    TGridDescriptor routes{QStringLiteral("AdvStringGrid_RadioRoute"), {}, 0, &m_grid};
    // The number prefix is the key; a row counts as present with text in any of its three columns.
    routes.key = {0};
    routes.presence = {0, 1, 2};
    // The long-distance service classes travel in sys.cfg and have edit fields, not a grid.
    TGridDescriptor classes{QStringLiteral("RadioRouteClasses"), QStringLiteral("classes"),
                            Txt::RadioRoutesDirectRouteClasses};
    classes.build = [this](TStringGrid& g) {
        // A header row plus one row per class field: row i + 1 numbers field i from 1 and holds
        // its trimmed text.
        g.setSize(2, kClassFields + 1);
        // Both the ASCII colon and the full-width colon U+FF1A are removed from the title.
        g.setRowTexts(0,
                      {QStringLiteral("#"),
                       str(m_ctx, Txt::DirectRouteClasses).remove(QLatin1Char(':')).remove(QChar(0xFF1A))});
        for (int i = 0; i < kClassFields; ++i)
            g.setRowTexts(i + 1, {QString::number(i + 1), radioRouteClass(i).trimmed()});
    };
    classes.file = QStringLiteral("Sys.cfg");
    classes.key = {0};
    classes.presence = {1};
    TTableDescriptor d{QStringLiteral("RADR.csv"), Txt::RadioRoutes, {routes, classes}, QStringLiteral("radioRoutes")};
    using M = TLibraryFileRow::Missing;
    using S = TLibraryFileRow::OnSwitch;
    d.files = {{8, "RADR.csv", "radr.csv", M::Init, M::Init, 0, false, S::Shared, "RADR.csv", "radr.csv", false, 8, "Radr.csv", true}};
    // Its page exists but is never shown; the table is still loaded and saved.
    d.page = {QStringLiteral("TabSheet_RadioRoute"), Txt::RadioRoutes, 14, false};
    return d;
}
