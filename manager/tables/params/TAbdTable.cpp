/*
 * Holds the abbreviated-dialling table in a grid of one header row and 6000 entry rows, where grid
 * row r is entry r and shows index r - 1. ABD_Init builds that shape, ABD_LoadCsv fills it from a
 * CSV whose first column names the entry row, and ABD_Save2Csv writes it back using the same row
 * numbers. The edit callback and validateAll share one check() and differ only in how clashes are
 * found: a linear scan for a single edit, and prebuilt clash indexes for the whole table. Port
 * numbers come from the optional m_ports source and are fetched again on every check.
 */
#include "TAbdTable.h"

#include "Checks.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "ParamText.h"
#include "TClashIndex.h"
#include "TextFile.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QHash>

namespace {
constexpr int MaxCode = 4, MaxNumber = 20;
} // namespace

TAbdTable::TAbdTable(TTableContext& ctx) : m_ctx(ctx) {
    // The grid reaches this table only through these three callbacks, so the rules object must be
    // set up before setRules hands it to the grid.
    m_rules.onCanEdit = [this](int c, int r) { return AdvStringGrid_ABDCanEditCell(c, r); };
    m_rules.onEditor = [this](int c, int r) { return AdvStringGrid_ABDGetEditorType(c, r); };
    m_rules.onValidate = [this](int c, int r, QString& t) { return AdvStringGrid_ABDCellValidate(c, r, t); };
    m_grid.setRules(&m_rules);
}

void TAbdTable::loadLangStrs() {
    // Runs only once the grid has its three columns, so a call before ABD_Init does nothing.
    if (m_grid.colCount() < 3) return;
    const Txt::Key headers[] = {Txt::Index, Txt::ShortCode, Txt::FullNumber};
    for (int c = 0; c < 3; ++c)
        m_grid.setCell(c, 0, ParamText::str(m_ctx, headers[c]));
}

bool TAbdTable::ABD_Init() {
    m_grid.beginUpdate();
    m_grid.clearFilter();
    m_grid.setSize(3, EntryCount + 1);
    m_grid.clear();
    m_grid.setFixedCols(1);
    m_grid.setColWidth(ColIndex, 100);
    m_grid.setColWidth(ColCode, 100);
    m_grid.setColWidth(ColNumber, 200);
    loadLangStrs();
    for (int r = 1; r <= EntryCount; ++r)
        m_grid.setCell(ColIndex, r, QString::number(r - 1));
    m_grid.endUpdate();
    return true;
}

bool TAbdTable::ABD_LoadCsv(const QString& vFilename) {
    TStringGrid csv;
    if (!csv.loadFromCsv(ParamText::readPath(vFilename), TextFile::libraryCodePage())) {
        // The table starts empty; the warning tells the user that the file was not taken in, before
        // a save replaces it.
        ABD_Init();
        // A load failure is reported but still returns true, so opening the other library files
        // goes on.
        if (m_ctx.ui) m_ctx.ui->error(ParamText::format(m_ctx, Txt::CannotReadFile, {vFilename}));
        return true;
    }
    // Rebuilds the grid only when its shape differs; otherwise the index column and headers are
    // kept and only the data cells are cleared.
    if (m_grid.rowCount() != EntryCount + 1 || m_grid.colCount() != 3) ABD_Init();
    m_grid.beginUpdate();
    // Entries missing from the file must end up empty rather than keep values from an earlier
    // load.
    for (int r = 1; r <= EntryCount; ++r) {
        m_grid.setCell(ColCode, r, QString());
        m_grid.setCell(ColNumber, r, QString());
    }
    QList<int> dropped, replaced; // file lines
    QHash<int, int> lineOf;       // entry -> file line
    // CSV row 0 is the header. CSV row r is file line r + 1, and that line number is what the user
    // sees in the reports.
    for (int r = 1; r < csv.rowCount(); ++r) {
        int n = 0;
        if (!ParamText::entryNumber(csv.cell(0, r), EntryCount, &n)) {
            // A line whose first cell is not a valid entry number is reported only if it holds
            // some text; blank lines are skipped silently.
            if (!csv.rowTexts(r).join(QString()).trimmed().isEmpty()) dropped << r + 1;
            continue;
        }
        if (lineOf.contains(n)) replaced << lineOf.value(n);
        lineOf.insert(n, r + 1);
        m_grid.setCell(ColCode, n, csv.cell(1, r));
        m_grid.setCell(ColNumber, n, csv.cell(2, r));
    }
    m_grid.endUpdate();
    ParamText::tellLines(m_ctx, vFilename, TextFill::fill(ParamText::str(m_ctx, Txt::EntryNumberNot1), EntryCount), dropped);
    ParamText::tellLines(m_ctx, vFilename, ParamText::str(m_ctx, Txt::LaterLineHasSame), replaced);
    return true;
}

bool TAbdTable::ABD_Save2Csv(const QString& vFilename) {
    QStringList lines;
    // The header cells get the suffixes _001, _002 and _003 after the translated column names.
    lines << QStringLiteral("%1_001,%2_002,%3_003")
                 .arg(ParamText::str(m_ctx, Txt::Index), ParamText::str(m_ctx, Txt::ShortCode),
                      ParamText::str(m_ctx, Txt::FullNumber));
    // Each line starts with the grid row number, not the zero-based index, so ABD_LoadCsv puts it
    // back into the same row. Rows without a full number are left out, even if they have a code.
    for (int r = 1; r < m_grid.rowCount() && r <= EntryCount; ++r) {
        if (m_grid.cell(ColNumber, r).isEmpty()) continue;
        lines << QString::number(r) + QLatin1Char(',') + m_grid.cell(ColCode, r) + QLatin1Char(',') +
                     m_grid.cell(ColNumber, r);
    }
    QString error;
    if (!TextFile::writeLines(FileNames::writePath(vFilename), lines, TextFile::libraryCodePage(), &error))
        return ParamText::fail(m_ctx, error);
    return true;
}

bool TAbdTable::AdvStringGrid_ABDCanEditCell(int col, int row) const {
    // The header row and the index column can never be edited.
    return row >= 1 && row <= EntryCount && (col == ColCode || col == ColNumber);
}

EditorSpec TAbdTable::AdvStringGrid_ABDGetEditorType(int /*col*/, int /*row*/) const {
    // Returns the default editor for every cell.
    return {};
}

ValidateResult TAbdTable::AdvStringGrid_ABDCellValidate(int col, int row, QString& text) const {
    // One edit: a plain scan of the other codes and the port numbers.
    const auto codeClash = [this](const QString& code, int self) {
        for (int r = 1; r < m_grid.rowCount(); ++r)
            if (r != self && Checks::numbersClash(m_grid.cell(ColCode, r), code)) return r;
        return -1;
    };
    // Without a source the port list is empty, so no port clash can be found.
    const QList<TPortNumber> ports = m_ports ? m_ports() : QList<TPortNumber>();
    const auto portClash = [&ports](const QString& code) {
        for (int i = 0; i < ports.size(); ++i)
            if (Checks::numbersClash(ports[i].telNo, code)) return i;
        return -1;
    };
    return check(col, row, text, codeClash, portClash, ports);
}

ValidateResult TAbdTable::check(int col, int row, QString& text, const ClashFinder& codeClash,
                                const std::function<int(const QString&)>& portClash,
                                const QList<TPortNumber>& ports) const {
    ValidateResult res;
    text = text.trimmed();
    // Empty text, and text in any column other than the code and number columns, passes with the
    // default result. From this point on, every early return refuses.
    if (text.isEmpty() || (col != ColCode && col != ColNumber)) return res;
    res.accept = false;
    // Text with non-dial characters is refused with no message.
    if (!Checks::isDialDigits(text)) return res;
    if (col == ColNumber) {
        // The full number is only checked for length, up to 20 characters, and never for clashes.
        res.accept = text.size() <= MaxNumber;
        return res;
    }
    // A code longer than 4 characters, such as "12345", is refused with no message before any
    // clash lookup runs.
    if (text.size() > MaxCode) return res;
    if (const int r = codeClash(text, row); r >= 0) {
        // The message names the clashing entry by its shown index, taken from the index column of
        // that row.
        res.message = ParamText::format(m_ctx, Txt::ShortCodeClashesWithEntry, {m_grid.cell(ColIndex, r)});
        return res;
    }
    if (const int i = portClash(text); i >= 0) {
        res.message = ParamText::format(m_ctx, Txt::ShortCodeClashesWith, {ports[i].port});
        return res;
    }
    res.accept = true;
    return res;
}

TGridProblems TAbdTable::validateAll() const {
    // The whole table at once: the clashes are looked up in indexes of all codes and port numbers,
    // so that 6000 codes are checked without comparing every pair.
    TClashIndex codes, portNumbers;
    for (int r = 1; r < m_grid.rowCount(); ++r)
        codes.add(r, m_grid.cell(ColCode, r));
    const QList<TPortNumber> ports = m_ports ? m_ports() : QList<TPortNumber>();
    for (int i = 0; i < ports.size(); ++i)
        portNumbers.add(i, ports[i].telNo);
    // Same signatures as the scanning lambdas in AdvStringGrid_ABDCellValidate, so check() gives
    // the same verdicts either way.
    const auto codeClash = [&codes](const QString& code, int self) { return codes.first(code, self); };
    const auto portClash = [&portNumbers](const QString& code) { return portNumbers.first(code, -1); };

    TGridProblems out;
    for (int r = 1; r < m_grid.rowCount(); ++r)
        for (int c : {ColCode, ColNumber}) {
            QString t = m_grid.cell(c, r);
            // Empty cells are skipped, matching the edit check, which accepts empty text.
            if (t.isEmpty()) continue;
            const ValidateResult res = check(c, r, t, codeClash, portClash, ports);
            // Only a clash has words of its own; it misroutes calls and stays an error.
            if (!res.accept)
                out << TGridProblem{QStringLiteral("AdvStringGrid_ABD"), r, c, res.message,
                                    res.message.isEmpty() ? QString() : QStringLiteral("number-clash")};
        }
    return out;
}

QList<TAbdCode> TAbdTable::codes() const {
    QList<TAbdCode> out;
    for (int r = 1; r < m_grid.rowCount(); ++r)
        if (!m_grid.cell(ColCode, r).isEmpty()) out << TAbdCode{r - 1, m_grid.cell(ColCode, r)};
    return out;
}

TGridProblems TAbdTable::unsavedRows() const {
    // Only entries with a full number are written.
    TGridProblems out;
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        // Flags the rows that ABD_Save2Csv would drop: a code is entered but the full number is
        // empty.
        if (!m_grid.cell(ColNumber, r).isEmpty() || m_grid.cell(ColCode, r).trimmed().isEmpty()) continue;
        out << TGridProblem{QStringLiteral("AdvStringGrid_ABD"), r, ColNumber,
                            ParamText::format(m_ctx, Txt::AbbreviatedDiallingEntryShort,
                                              {m_grid.cell(ColIndex, r), m_grid.cell(ColCode, r)})};
    }
    return out;
}

TTableDescriptor TAbdTable::describe() {
    TGridDescriptor g{QStringLiteral("AdvStringGrid_ABD"), {}, 0, &m_grid};
    g.key = {ColIndex};
    // A row counts as present when its number column is filled, the same test the save uses.
    g.presence = {ColNumber};
    g.fields = {ColCode, ColNumber};
    TTableDescriptor d{QStringLiteral("ABD.csv"), Txt::AbbreviatedDialling, {g}, QStringLiteral("abd")};
    using M = TLibraryFileRow::Missing;
    using S = TLibraryFileRow::OnSwitch;
    d.files = {{10, "ABD.csv", "ABD.csv", M::Init, M::Init, 0, false, S::Shared, "ABD.csv", "ABD.csv", false, 10, "ABD.csv", true}};
    d.page = {QStringLiteral("TabSheet_ABD"), Txt::AbbreviatedDialling, 11};
    return d;
}
