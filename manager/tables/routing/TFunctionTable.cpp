/*
 * Keeps the feature dialling codes in two grids with matching rows. m_grid is what the user sees
 * and edits, and m_work is the working copy read from and written to the library file. Loading
 * fills both from one CSV, edits reach only m_grid's code and parameter cells, and saving first
 * copies those two columns back into m_work. codeProblem holds the code rules and serves both the
 * per-cell validation and validateAll.
 */
#include "TFunctionTable.h"

#include "Checks.h"
#include "IUserInterface.h"
#include "RoutingUtil.h"
#include "TextFile.h"
#include "TextKeys.h"

using namespace RoutingUtil;

namespace {
// An empty code passes here; codeProblem refuses empty codes before calling it.
bool onlyCodeChars(const QString& code) {
    for (QChar ch : code)
        if (!(ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) && ch != QLatin1Char('#') &&
            ch != QLatin1Char('*'))
            return false;
    return true;
}
} // namespace

TFunctionTable::TFunctionTable(TTableContext& ctx) : m_ctx(ctx), m_grid(3, 1), m_work(3, 1) {
    // Row 0 is the header and column 0 the feature name, so only codes and parameters can be
    // edited, and only while the grid is editable and the rights allow config edits.
    m_rules.onCanEdit = [this](int c, int r) {
        return m_gridEditable && configEdit(m_ctx) && r >= 1 && r < m_grid.rowCount() && (c == 1 || c == 2);
    };
    // The function file is written with quoting, so commas and quotes come back.
    m_rules.fileFormat = CellText::Format::Quoted;
    m_rules.onValidate = [this](int c, int r, QString& t) { return Fun_AdvStringGridCellValidate(c, r, t); };
    m_grid.setRules(&m_rules);
    // The grid starts as the header row alone, so the headers are filled in at once.
    applyLanguage();
}

void TFunctionTable::applyLanguage() {
    // The order must match kFeatureCol, kCodeCol and kParameterCol.
    const Txt::Key headers[] = {Txt::Feature, Txt::Code, Txt::Parameter};
    for (int c = 0; c < 3; ++c)
        m_grid.setCell(c, 0, str(m_ctx, headers[c]));
}

bool TFunctionTable::FUN_LoadCsv(const QString& vFilename, const QString& vCodePage) {
    TStringGrid work;
    if (!loadCsv(m_ctx, vFilename, vCodePage.isEmpty() ? TextFile::libraryCodePage() : vCodePage, work))
        return false;
    QList<int> cut; // lines whose fields after the third are lost
    for (int r = 1; r < work.rowCount(); ++r)
        for (int c = 3; c < work.colCount(); ++c)
            if (!work.cell(c, r).trimmed().isEmpty()) {
                cut << r + 1;
                break;
            }
    // The cut lines are reported, yet loading goes on, and setColCount(3) then drops the extra
    // fields.
    if (!cut.isEmpty() && m_ctx.ui) m_ctx.ui->error(linesMessage(vFilename, str(m_ctx, Txt::MoreThanThreeFields), cut));
    work.setColCount(3);
    m_work = work;
    m_grid.beginUpdate();
    m_grid.setRowCount(m_work.rowCount());
    // The copy starts at row 1, so m_grid keeps its language headers while m_work keeps the file's
    // own header row.
    for (int r = 1; r < m_work.rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            m_grid.setCell(c, r, m_work.cell(c, r));
    m_grid.endUpdate();
    return true;
}

void TFunctionTable::FUNExport_ButtonClick() {
    // Bounded by both row counts; feature names in column 0 are never copied back, so m_work keeps
    // the file's names.
    for (int r = 1; r < m_grid.rowCount() && r < m_work.rowCount(); ++r) {
        m_work.setCell(1, r, m_grid.cell(1, r));
        m_work.setCell(2, r, m_grid.cell(2, r));
    }
}

bool TFunctionTable::saveCsv(const QString& vFilename) {
    FUNExport_ButtonClick();
    // Writes m_work, so the saved header row is the file's one, not the shown headers.
    return writeLines(m_ctx, vFilename, m_work.toCsvLines(TStringGrid::CsvStyle::Quoted),
                      TextFile::libraryCodePage());
}

bool TFunctionTable::tefxButton1Click() {
    if (!configEdit(m_ctx) || !m_ctx.ui) return false;
    const QString file = m_ctx.ui->openFileDialog(QString(), QStringLiteral("CSV(*.csv)|*.csv"), QString());
    return !file.isEmpty() && FUN_LoadCsv(file);
}

bool TFunctionTable::tefxButton5Click() {
    if (!m_ctx.ui) return false;
    const QString file =
        m_ctx.ui->saveFileDialog(str(m_ctx, Txt::SaveFeatureTableAs), QStringLiteral("CSV(*.csv)|*.csv"),
                                 QStringLiteral(".csv"), QString());
    if (file.isEmpty()) return false;
    // The save-as copy is Unicode text, unlike the library file.
    return writeLines(m_ctx, file, m_grid.toCsvLines(TStringGrid::CsvStyle::Quoted), QStringLiteral("UTF-8"));
}

void TFunctionTable::initTable() {
    // Only the header row survives, so the headers set by applyLanguage remain.
    m_grid.setRowCount(1);
    m_work.setRowCount(1);
}

bool TFunctionTable::Button16Click() {
    if (!configEdit(m_ctx)) return false;
    return FUN_LoadCsv(installedPath(m_ctx, QStringLiteral("Template"), QStringLiteral("fun_template.csv")),
                       kInstalledCodePage);
}

QString TFunctionTable::codeProblem(int vRow, const QString& vCode) const {
    // The rules apply in order (empty, then characters and first character, then clashes), and the
    // first failure wins. For example, "123" in row 5 is refused, while "9" in row 11 passes the
    // character rule.
    if (vCode.isEmpty()) return str(m_ctx, Txt::FeatureCodeMayNotBeEmpty);
    const QChar first = vCode[0];
    if (!onlyCodeChars(vCode) ||
        (vRow != kDigitFirstRow && first != QLatin1Char('#') && first != QLatin1Char('*')))
        return str(m_ctx, Txt::FeatureCodeMayHold);
    for (int r = 1; r < m_grid.rowCount(); ++r)
        if (r != vRow && Checks::numbersClash(vCode, m_grid.cell(1, r)))
            return fill(str(m_ctx, Txt::CodeClashesWithCodeOfFeature), {m_grid.cell(0, r)});
    return QString();
}

ValidateResult TFunctionTable::Fun_AdvStringGridCellValidate(int vCol, int vRow, QString& vText) {
    // Only the code column is checked; a default result accepts any other cell.
    if (vCol != 1) return {};
    const QString problem = codeProblem(vRow, vText);
    return {problem.isEmpty(), problem, QString()};
}

TRoutingProblems TFunctionTable::validateAll() const {
    TRoutingProblems problems;
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        const QString problem = codeProblem(r, m_grid.cell(1, r));
        if (problem.isEmpty()) continue;
        // Two codes where one begins with the other: the switch cannot tell them apart.
        bool clash = false;
        for (int o = 1; o < m_grid.rowCount() && !clash; ++o)
            clash = o != r && !m_grid.cell(1, r).isEmpty() && Checks::numbersClash(m_grid.cell(1, r), m_grid.cell(1, o));
        problems << TRoutingProblem{QStringLiteral("Fun_AdvStringGrid"), r, 1, problem,
                                    clash ? QStringLiteral("number-clash") : QString()};
    }
    return problems;
}

QList<TFunctionTable::FunctionCode> TFunctionTable::functionCodes() const {
    QList<FunctionCode> codes;
    for (int r = 1; r < m_grid.rowCount(); ++r)
        codes << FunctionCode{r, m_grid.cell(0, r), m_grid.cell(1, r)};
    return codes;
}

TTableDescriptor TFunctionTable::describe() {
    TGridDescriptor g{QStringLiteral("Fun_AdvStringGrid"), {}, 0, &m_grid};
    // Column 0, the feature name, serves as both the row key and the presence test; codes and
    // parameters are the compared fields.
    g.key = {0};
    g.presence = {0};
    g.fields = {kCodeCol, kParameterCol};
    TTableDescriptor d{QStringLiteral("Fun.csv"), Txt::FeatureCodes, {g}, QStringLiteral("functions")};
    using M = TLibraryFileRow::Missing;
    using S = TLibraryFileRow::OnSwitch;
    d.files = {{1, "Fun.csv", "fun.csv", M::Keep, M::Mandatory, 578, false, S::Slot, "fun.csv", "fun.csv", true, 3, "fun.csv", false}};
    d.page = {QStringLiteral("TabSheet_Fun"), Txt::FeatureCodes, 1};
    return d;
}
