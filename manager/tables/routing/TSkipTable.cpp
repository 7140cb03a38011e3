/*
 * Keeps the skip table in a fixed grid of 7 columns by 35 rows and moves it to and from Skip.csv.
 * The constructor points the grid's edit, validate and colour rules at this class, so every edit
 * passes through isValidCell. SKIP_LoadCsv fills the grid from a scratch grid, and Skip_Lines
 * writes it back. In the file the time row is numbered 1, the weekday row 2, and each class row
 * carries its class number plus 2, which SKIP_LoadCsv takes off again. validateAll and unsavedRows
 * report, without showing anything, cells that break their rule and class rows that a save would
 * lose.
 */
#include "TSkipTable.h"

#include "TLanguage_Pack.h"
#include "TextFill.h"
#include "TextKeys.h"

#include "IUserInterface.h"
#include "RoutingUtil.h"
#include "TextFile.h"

#include <QRegularExpression>

using namespace RoutingUtil;

namespace {
// The grid's headers, columns 0 to 6.
const Txt::Key kHeaderKeys[] = {Txt::ServiceClass840, Txt::Slot1, Txt::Slot2, Txt::Slot3,
                                Txt::Slot4,           Txt::Slot5, Txt::Slot6};
// Grid rows of the time windows and the weekday ranges; every row from kFirstClassRow on holds one
// class.
constexpr int kTimeRow = 1, kDayRow = 2;
} // namespace

TSkipTable::TSkipTable(TTableContext& ctx) : m_ctx(ctx), m_grid(kCols, kRows) {
    m_rules.onCanEdit = [this](int c, int r) {
        // Row 0 holds the headers and is never editable. Column 0 stays editable in every other
        // row: it holds the label in the time and weekday rows and the class number in a class
        // row.
        return configEdit(m_ctx) && r >= 1 && r < kRows && c >= 0 && c < kCols;
    };
    m_rules.onValidate = [this](int c, int r, QString& t) { return AdvStringGrid_SkipCellValidate(c, r, t); };
    // Only the time and weekday rows are coloured; the column does not matter.
    m_rules.onCellColor = [](int, int r) {
        return r == kTimeRow || r == kDayRow ? TColors::Info : TColors::Default;
    };
    m_grid.setRules(&m_rules);
    SKIP_Init();
}

void TSkipTable::applyLanguage() {
    for (int c = 0; c < kCols; ++c)
        m_grid.setCell(c, 0, str(m_ctx, kHeaderKeys[c]));
    m_grid.setCell(0, kTimeRow, str(m_ctx, Txt::TimeWindow));
    m_grid.setCell(0, kDayRow, str(m_ctx, Txt::Weekdays));
}

void TSkipTable::SKIP_Init() {
    m_grid.beginUpdate();
    m_grid.setSize(kCols, kRows);
    m_grid.setFixedCols(0);
    for (int c = 0; c < kCols; ++c)
        m_grid.setColWidth(c, 100);
    // Empties every row below the header before applyLanguage writes the headers and row labels
    // again.
    m_grid.clearRows(1);
    applyLanguage();
    m_grid.endUpdate();
}

bool TSkipTable::SKIP_LoadCsv(const QString& vFilename) {
    // The file is read into a scratch grid first, so a failed read never leaves m_grid half
    // filled.
    TStringGrid scratch;
    // A missing file gives the empty table; an unreadable one too, after saying so, since the next
    // save replaces it.
    const QString found = existingPath(vFilename);
    QString error;
    if (found.isEmpty() || !scratch.loadFromCsv(found, TextFile::libraryCodePage(), &error)) {
        SKIP_Init();
        if (!found.isEmpty() && m_ctx.ui) m_ctx.ui->error(error);
        // Reports success even when the read failed, because the table is left set up and usable.
        return true;
    }
    m_grid.beginUpdate();
    m_grid.clearRows(1);
    QList<int> badLines;
    // Rows are placed by their position in the file; the numbers in it are not looked at for that.
    for (int i = 1; i < scratch.rowCount() && i < kRows; ++i) {
        // The time and weekday rows keep their labels in column 0, which are set again below; only
        // class rows take column 0 from the file.
        if (i >= kFirstClassRow) {
            const QString first = scratch.cell(0, i).trimmed();
            if (first.isEmpty()) {
                // A line with times but no class number cannot be placed: said, not dropped unseen.
                if (!scratch.rowTexts(i).join(QString()).trimmed().isEmpty()) badLines << i + 1;
                continue;
            }
            int n = 0;
            if (!toInt(first, n)) {
                badLines << i + 1;
                continue;
            }
            // Undoes the +2 that Skip_Lines adds: a file number of 5 shows as class 3.
            m_grid.setCell(0, i, QString::number(n - 2));
        }
        for (int c = 1; c < kCols; ++c)
            m_grid.setCell(c, i, scratch.cell(c, i));
    }
    // Lines past row 34 have no grid row; only the non-blank ones among them are reported.
    QList<int> beyond;
    for (int i = kRows; i < scratch.rowCount(); ++i)
        if (!scratch.rowTexts(i).join(QString()).trimmed().isEmpty()) beyond << i + 1;
    // clearRows emptied these labels and the loop never writes column 0 of these rows, so they are
    // set again here.
    m_grid.setCell(0, kTimeRow, str(m_ctx, Txt::TimeWindow));
    m_grid.setCell(0, kDayRow, str(m_ctx, Txt::Weekdays));
    m_grid.endUpdate();
    if (!badLines.isEmpty() && m_ctx.ui) m_ctx.ui->error(linesMessage(vFilename, str(m_ctx, Txt::ServiceClassNumberNot), badLines));
    if (!beyond.isEmpty() && m_ctx.ui) m_ctx.ui->error(linesMessage(vFilename, str(m_ctx, Txt::MoreThan32Service), beyond));
    return true;
}

QStringList TSkipTable::Skip_Lines() const {
    QStringList lines;
    QString header;
    // Each header is the column's name, an underscore and its 1-based number padded to three
    // digits; for example, column 0 gets the suffix "_001".
    for (int c = 0; c < kCols; ++c)
        header +=
            QStringLiteral("%1_%2").arg(str(m_ctx, kHeaderKeys[c])).arg(c + 1, 3, 10, QLatin1Char('0')) +
            (c + 1 < kCols ? QStringLiteral(",") : QString());
    lines << header;
    auto line = [&](int number, int row) {
        QStringList cells{QString::number(number)};
        for (int c = 1; c < kCols; ++c)
            cells << m_grid.cell(c, row);
        return cells.join(QLatin1Char(','));
    };
    // The time and weekday rows are always written. A class row is written only when it has a
    // class number, and that number goes out as its value plus 2.
    lines << line(1, kTimeRow) << line(2, kDayRow);
    for (int r = kFirstClassRow; r < kRows; ++r)
        if (!m_grid.cell(0, r).isEmpty()) lines << line(toIntOr0(m_grid.cell(0, r)) + 2, r);
    return lines;
}

bool TSkipTable::Skip_Save2Csv(const QString& vFilename) {
    m_memo = Skip_Lines();
    return writeLines(m_ctx, vFilename, m_memo, TextFile::libraryCodePage());
}

bool TSkipTable::isValidCell(int vCol, int vRow, const QString& vText) {
    // An empty cell is accepted in every row and column.
    if (vText.isEmpty()) return true;
    // Only the label cells in column 0 of the rows above the class rows may contain text that
    // breaks a plain CSV line.
    if (breaksPlainCsv(vText) && !(vCol == 0 && vRow < kFirstClassRow)) return false;
    // Outside column 0, a time window must be longer than 8 characters and contain both '-' and
    // ':'. For example, "08:00-12:00" passes and "8-9:" is refused.
    if (vRow == kTimeRow)
        return vCol == 0 ||
               (vText.size() > 8 && vText.contains(QLatin1Char('-')) && vText.contains(QLatin1Char(':')));
    if (vRow == kDayRow) {
        // A weekday range is two single digits from 1 to 7 joined by '-', for example "1-5". "1-8"
        // and "1 - 5" are refused.
        static const QRegularExpression days(QStringLiteral("^[1-7]-[1-7]$"));
        return vCol == 0 || days.match(vText).hasMatch();
    }
    // In class rows, every column, column 0 included, takes a class number from 1 to 32 without a
    // leading zero, so "07" and "33" are refused.
    static const QRegularExpression cls(QStringLiteral("^([1-9]|[12][0-9]|3[0-2])$"));
    return cls.match(vText).hasMatch();
}

ValidateResult TSkipTable::AdvStringGrid_SkipCellValidate(int vCol, int vRow, QString& vText) {
    // The text is trimmed through the reference, so the trimmed text is what the grid keeps.
    vText = vText.trimmed();
    return {isValidCell(vCol, vRow, vText), QString(), QString()};
}

TRoutingProblems TSkipTable::validateAll() const {
    TRoutingProblems problems;
    // The label column of the time and weekday rows is left out of the check; class rows are
    // checked from column 0.
    for (int r = 1; r < kRows; ++r)
        for (int c = (r < kFirstClassRow ? 1 : 0); c < kCols; ++c)
            if (!isValidCell(c, r, m_grid.cell(c, r).trimmed()))
                problems << TRoutingProblem{
                    QStringLiteral("AdvStringGrid_Skip"), r, c,
                    TextFill::fill(str(m_ctx, Txt::IsNotValidValue), m_grid.cell(c, r))};
    return problems;
}

TGridProblems TSkipTable::unsavedRows() const {
    // A class row is written under its class number: without one, what else it holds is lost.
    TGridProblems out;
    for (int r = kFirstClassRow; r < kRows && r < m_grid.rowCount(); ++r) {
        // A row that has a class number is written, and a blank row loses nothing; only the rest
        // are reported.
        if (!m_grid.cell(0, r).isEmpty() || m_grid.rowTexts(r).join(QString()).trimmed().isEmpty()) continue;
        out << TRoutingProblem{
            QStringLiteral("AdvStringGrid_Skip"), r, 0,
            TLanguage_Pack::formatText(str(m_ctx, Txt::RowOfSkipTable), {QString::number(r)})};
    }
    return out;
}

TTableDescriptor TSkipTable::describe() {
    // Column 0 serves both as the row key and as the mark that a row is present.
    TGridDescriptor g{QStringLiteral("AdvStringGrid_Skip"), {}, 0, &m_grid};
    g.key = {0};
    g.presence = {0};
    TTableDescriptor d{QStringLiteral("Skip.csv"), Txt::ServiceClassSkipTable, {g}, QStringLiteral("skip")};
    using M = TLibraryFileRow::Missing;
    using S = TLibraryFileRow::OnSwitch;
    d.files = {{9, "Skip.csv", "Skip.csv", M::Init, M::Init, 0, false, S::Shared, "Skip.csv", "Skip.csv", false, 9, "Skip.csv", true}};
    d.page = {QStringLiteral("TabSheet_Skip"), Txt::ServiceClassSkipTable, 4};
    return d;
}
