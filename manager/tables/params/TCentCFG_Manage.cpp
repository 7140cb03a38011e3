/*
 * Holds the SIP parameter table as two grids loaded from the same CSV rows: a directory of modes
 * (m_dir) and the parameter list (m_list). Choosing a directory row filters the list to that mode,
 * and moving through the list updates the data-type and range labels, which are reported through
 * labelsChanged. Only the value column of the list can be edited, and each value is checked
 * against its row's data type and range. A save writes every list row under a fixed header,
 * whatever mode is being shown.
 */
#include "TCentCFG_Manage.h"

#include "Csv.h"
#include "CsvFile.h"
#include "DictPages.h"
#include "DictValueCheck.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "ParamText.h"
#include "TFixedTexts.h"
#include "TextFile.h"
#include "TextFill.h"
#include "TextKeys.h"

using namespace DictValueCheck;

namespace {

// The value of the row whose command number is `id` (the last such row), or empty.
QString valueOf(const TStringGrid& g, const QString& id) {
    // Keeps scanning after a match, so when the same command number appears twice the last row
    // wins.
    QString value;
    for (int r = 1; r < g.rowCount(); ++r)
        if (g.cell(ColCommandID, r) == id) value = g.cell(ColValue, r);
    return value;
}

// Four dot-separated parts, each read as a whole number (0 when it is not one); false when the text
// does not have exactly four parts.
bool fourParts(const QString& text, quint32 out[4]) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint v = parts[i].trimmed().toUInt(&ok);
        out[i] = ok ? v : 0;
    }
    return true;
}
} // namespace

TCentCFG_Manage::TCentCFG_Manage(TTableContext& ctx) : m_ctx(ctx) {
    m_dictFile = ctx.programDir + QStringLiteral("ini/centcfgDict.dat");
    // The directory cannot be edited; moving to one of its rows filters the list to that row's
    // mode.
    m_dirRules.onCanEdit = [](int, int) { return false; };
    m_dirRules.onRowChanging = [this](int, int toRow) {
        Excute_FilterAction_Dir(toRow);
        return true;
    };
    m_listRules.onCanEdit = [this](int c, int r) { return AdvStringGrid_centCfg_ListCanEditCell(c, r); };
    m_listRules.onEditor = [this](int c, int r) { return AdvStringGrid_centCfg_ListGetEditorType(c, r); };
    m_listRules.onValidate = [this](int c, int r, QString& t) {
        return AdvStringGrid_centCfg_ListCellValidate(c, r, t);
    };
    m_listRules.onRowChanging = [this](int, int toRow) {
        AdvStringGrid_centCfg_ListRowChanging(toRow);
        return true;
    };
    m_dir.setRules(&m_dirRules);
    m_list.setRules(&m_listRules);
}

bool TCentCFG_Manage::Init() {
    clearLabels();
    // The installed default file is read as UTF-8, whereas library files use the library code
    // page.
    return LoadFromCsv(m_ctx.programDir + QStringLiteral("ini/centcfg_Default.csv"), QStringLiteral("UTF-8"));
}

bool TCentCFG_Manage::LoadFromCsv(const QString& vFilename, const QString& codePage) {
    CsvFile file;
    // An empty codePage means the library code page.
    if (!file.read(ParamText::readPath(vFilename),
                   codePage.isEmpty() ? TextFile::libraryCodePage() : codePage))
        return ParamText::fail(m_ctx, ParamText::format(m_ctx, Txt::CannotReadFile, {vFilename}));
    // A line whose quote never closes is read as written, and said so; the lines after it stay.
    if (!file.unclosedQuoteLines().isEmpty() && m_ctx.ui) m_ctx.ui->warning(file.unclosedQuoteMessage());
    const QList<QStringList>& rows = file.rows();
    // Keeps the file's own first line; save2Csv replaces it with the fixed header.
    HeadRowStr = rows.isEmpty() ? QString() : rows.first().join(QLatin1Char(','));

    DictPages::load(m_list, m_dir, rows, ColValue + 1);
    loadLangStrs();
    // After loading, the first mode is shown and the filter label is set from it.
    const int first = DictPages::selectFirstMode(m_dir);
    Excute_FilterAction_Dir(first);
    return true;
}

QString TCentCFG_Manage::getDefaultRowHead() {
    return TFixedTexts::text(TFixedTexts::CentCfgHeader);
}

bool TCentCFG_Manage::save2Csv(const QString& vFilename) {
    QStringList lines;
    // The file's own header is never written back; the fixed header replaces it both in the file
    // and in HeadRowStr.
    HeadRowStr = getDefaultRowHead();
    lines << HeadRowStr;
    // Writes every list row, including rows hidden by the mode filter.
    for (int r = 1; r < m_list.rowCount(); ++r)
        lines << Csv::joinPlain(m_list.rowTexts(r));
    QString error;
    if (!TextFile::writeLines(FileNames::writePath(vFilename), lines, TextFile::libraryCodePage(), &error))
        return ParamText::fail(m_ctx, error);
    return true;
}

bool TCentCFG_Manage::isValidWanLanIP() const {
    quint32 a[4], ma[4], b[4], mb[4];
    // An address or mask that is missing or not of four parts says nothing about a shared segment.
    if (!fourParts(valueOf(m_list, QStringLiteral("8")), a) ||
        !fourParts(valueOf(m_list, QStringLiteral("9")), ma) ||
        !fourParts(valueOf(m_list, QStringLiteral("18")), b) ||
        !fourParts(valueOf(m_list, QStringLiteral("19")), mb))
        return false;
    for (int i = 0; i < 4; ++i)
        if ((a[i] & ma[i]) != (b[i] & mb[i])) return false;
    return true;
}

void TCentCFG_Manage::Excute_FilterAction_Dir(int vRow) {
    // Takes the mode name from the directory row's mode column and shows only that mode's
    // parameters.
    const QString mode = m_dir.cell(ColModeName, vRow);
    DictPages::showMode(m_list, mode);
    // The label names the section shown; the filter's internals are no text for the user.
    m_filterLabel = mode;
    notifyLabels();
}

bool TCentCFG_Manage::AdvStringGrid_centCfg_ListCanEditCell(int col, int row) const {
    return DictPages::canEditValue(m_list, col, row);
}

EditorSpec TCentCFG_Manage::AdvStringGrid_centCfg_ListGetEditorType(int col, int row) const {
    return DictPages::valueEditor(m_list, col, row);
}

ValidateResult TCentCFG_Manage::AdvStringGrid_centCfg_ListCellValidate(int col, int row,
                                                                       QString& text) const {
    ValidateResult res;
    // Only the value column is checked; other columns pass with the default result.
    if (col != ColValue) return res;
    res = ParamText::carried(text);
    if (res.accept) {
        // The check depends on the data type and range stored in that row. On refusal, the message
        // describes them instead of echoing the text.
        res.accept = checkValue(m_list.cell(ColDataType, row), m_list.cell(ColRange, row), text);
        if (!res.accept)
            res.message = DictPages::refusalText(m_ctx, m_list.cell(ColDataType, row), m_list.cell(ColRange, row));
    }
    return res;
}

void TCentCFG_Manage::AdvStringGrid_centCfg_ListRowChanging(int toRow) {
    // The labels show the data type and range of the row being moved to, before it becomes
    // current.
    m_dataTypeLabel = TextFill::fill(TFixedTexts::text(TFixedTexts::DataTypeLabel), m_list.cell(ColDataType, toRow));
    m_rangeLabel = TextFill::fill(TFixedTexts::text(TFixedTexts::RangeLabel), m_list.cell(ColRange, toRow));
    notifyLabels();
}

void TCentCFG_Manage::clearLabels() {
    m_dataTypeLabel.clear();
    m_rangeLabel.clear();
    notifyLabels();
}

void TCentCFG_Manage::notifyLabels() {
    // Label changes are dropped quietly when no listener is set.
    if (labelsChanged) labelsChanged();
}

TGridProblems TCentCFG_Manage::validateAll() const {
    return DictPages::validateValues(
        m_list, QStringLiteral("AdvStringGrid_centCfg_List"),
        [this](int r, QString& t) { return AdvStringGrid_centCfg_ListCellValidate(ColValue, r, t); });
}

void TCentCFG_Manage::CentCfg1convertFail(const QString& strSrcFile, const QString& strDstFile) {
    // Without a user interface, both notices are dropped.
    if (m_ctx.ui)
        m_ctx.ui->error(
            TextFill::fill(TFixedTexts::text(TFixedTexts::CentCfgConvertFail), strSrcFile, strDstFile));
}

void TCentCFG_Manage::CentCfg1errorOccur(const QString& errNo, const QString& errDesc) {
    if (m_ctx.ui) m_ctx.ui->error(TextFill::fill(TFixedTexts::text(TFixedTexts::CentCfgError), errNo, errDesc));
}

void TCentCFG_Manage::loadLangStrs() {
    DictPages::loadLangStrs(m_ctx, m_list, m_dir);
}

TTableDescriptor TCentCFG_Manage::describe() {
    using namespace DictValueCheck;
    TGridDescriptor g{QStringLiteral("AdvStringGrid_centCfg_List"), {}, 0, &m_list};
    g.key = {ColCommandID};
    g.presence = {ColCommand};
    g.fields = {ColValue};
    // The command name column is used as the label of each row.
    g.label = {ColCommandName};
    TTableDescriptor d{QStringLiteral("centcfg.csv"), Txt::SIPParameters, {g}, QStringLiteral("centCfg")};
    using M = TLibraryFileRow::Missing;
    using S = TLibraryFileRow::OnSwitch;
    d.files = {{12, "centcfg.csv", "centcfg.csv", M::Init, M::Init, 0, false, S::Shared, "centcfg.csv", "centcfg.csv", false, 12, "centcfg.csv", true}};
    d.page = {QStringLiteral("TabSheet_CentCfg"), Txt::SIPParameters, 7};
    return d;
}
