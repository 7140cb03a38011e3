#include "TCentCFG_Manage.h"

#include "Csv.h"
#include "DictValueCheck.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "ParamText.h"
#include "TextFile.h"

using namespace DictValueCheck;

namespace {
const QString kNull = QStringLiteral("NULL");

// The value of the row whose command number is `id` (the last such row), or empty.
QString valueOf(const TStringGrid& g, const QString& id) {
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
    m_dirRules.canEditFn = [](int, int) { return false; };
    m_dirRules.rowChangingFn = [this](int, int toRow) {
        Excute_FilterAction_Dir(toRow);
        return true;
    };
    m_listRules.canEditFn = [this](int c, int r) { return AdvStringGrid_centCfg_ListCanEditCell(c, r); };
    m_listRules.editorFn = [this](int c, int r) { return AdvStringGrid_centCfg_ListGetEditorType(c, r); };
    m_listRules.validateFn = [this](int c, int r, QString& t) {
        return AdvStringGrid_centCfg_ListCellValidate(c, r, t);
    };
    m_listRules.rowChangingFn = [this](int, int toRow) {
        AdvStringGrid_centCfg_ListRowChanging(toRow);
        return true;
    };
    m_dir.setRules(&m_dirRules);
    m_list.setRules(&m_listRules);
}

bool TCentCFG_Manage::Init() {
    clearLabels();
    return LoadFromCsv(m_ctx.programDir + QStringLiteral("ini/centcfg_Default.csv"), QStringLiteral("UTF-8"));
}

bool TCentCFG_Manage::LoadFromCsv(const QString& vFilename, const QString& codePage) {
    QString text;
    if (!TextFile::readText(ParamText::readPath(vFilename),
                            codePage.isEmpty() ? TextFile::libraryCodePage() : codePage, text))
        return ParamText::fail(m_ctx, ParamText::format(m_ctx, 436, {vFilename}));
    const QList<QStringList> rows = Csv::parse(text);
    HeadRowStr = rows.isEmpty() ? QString() : rows.first().join(QLatin1Char(','));

    m_list.beginUpdate();
    m_list.clearFilter();
    m_list.loadFromRows(rows);
    if (m_list.colCount() < ColValue + 1) m_list.setColCount(ColValue + 1);
    for (int c = 0; c < m_list.colCount(); ++c)
        m_list.setColWidth(c, c == ColCommandID ? 64 : c == ColCommandName ? 150 : c == ColValue ? 200 : 0);
    m_list.endUpdate();

    m_dir.beginUpdate();
    m_dir.clearFilter();
    m_dir.loadFromRows(rows);
    if (m_dir.colCount() < ColValue + 1) m_dir.setColCount(ColValue + 1);
    for (int c = 0; c < m_dir.colCount(); ++c)
        m_dir.setColWidth(c, c == ColModeName ? 150 : 0);
    m_dir.setFilter({{ColDisplayType, kNull}}, true);
    m_dir.endUpdate();

    // The first mode of the directory (normally row 1).
    loadLangStrs();
    const QVector<int> shown = m_dir.visibleRows();
    const int first = shown.size() > 1 ? shown[1] : 1;
    m_dir.setCursor(ColModeName, first);
    Excute_FilterAction_Dir(first);
    return true;
}

QString TCentCFG_Manage::getDefaultRowHead() {
    return QStringLiteral("命令码_001,模式_002,模式名称_003,命令_004,命令名称_005,显示类型_006,默认值_007,"
                          "命令值_008,数据类型_009,范围限制_010");
}

bool TCentCFG_Manage::save2Csv(const QString& vFilename) {
    QStringList lines;
    HeadRowStr = getDefaultRowHead();
    lines << HeadRowStr;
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
    const QString mode = m_dir.cell(ColModeName, vRow);
    m_list.clearFilter();
    m_list.setFilter({{ColDisplayType, QStringLiteral("!\"NULL\"")}, {ColModeName, mode}}, true);
    m_filterLabel = QStringLiteral("condition:") + mode + QStringLiteral(" newRow:") + QString::number(vRow) +
                    QLatin1Char(' ');
    notifyLabels();
}

bool TCentCFG_Manage::AdvStringGrid_centCfg_ListCanEditCell(int col, int row) const {
    return col == ColValue && row >= 1 && row < m_list.rowCount() &&
           m_list.cell(ColDisplayType, row) != kNull;
}

EditorSpec TCentCFG_Manage::AdvStringGrid_centCfg_ListGetEditorType(int col, int row) const {
    EditorSpec spec;
    if (col == ColValue && m_list.cell(ColDisplayType, row) == QLatin1String("LIST")) {
        spec.kind = EditorKind::Combo;
        spec.items = splitChoices(m_list.cell(ColDefault, row));
    }
    return spec;
}

ValidateResult TCentCFG_Manage::AdvStringGrid_centCfg_ListCellValidate(int col, int row,
                                                                       QString& text) const {
    ValidateResult res;
    if (col != ColValue) return res;
    res.accept = !ParamText::breaksCsvLine(text) &&
                 checkValue(m_list.cell(ColDataType, row), m_list.cell(ColRange, row), text);
    return res;
}

void TCentCFG_Manage::AdvStringGrid_centCfg_ListRowChanging(int toRow) {
    m_dataTypeLabel = QStringLiteral("数据类型:%1").arg(m_list.cell(ColDataType, toRow));
    m_rangeLabel = QStringLiteral("合法范围:%1").arg(m_list.cell(ColRange, toRow));
    notifyLabels();
}

void TCentCFG_Manage::clearLabels() {
    m_dataTypeLabel.clear();
    m_rangeLabel.clear();
    notifyLabels();
}

void TCentCFG_Manage::notifyLabels() {
    if (labelsChanged) labelsChanged();
}

TGridProblems TCentCFG_Manage::validateAll() const {
    TGridProblems out;
    for (int r = 1; r < m_list.rowCount(); ++r) {
        if (m_list.cell(ColDisplayType, r) == kNull) continue;
        QString t = m_list.cell(ColValue, r);
        const ValidateResult res = AdvStringGrid_centCfg_ListCellValidate(ColValue, r, t);
        if (!res.accept)
            out << TGridProblem{QStringLiteral("AdvStringGrid_centCfg_List"), r, ColValue, res.message};
    }
    return out;
}

void TCentCFG_Manage::CentCfg1convertFail(const QString& strSrcFile, const QString& strDstFile) {
    if (m_ctx.ui)
        m_ctx.ui->info(
            QStringLiteral("CentCfg1convertFail! strSrcFile:%1, strDstFile:%2").arg(strSrcFile, strDstFile));
}

void TCentCFG_Manage::CentCfg1errorOccur(const QString& errNo, const QString& errDesc) {
    if (m_ctx.ui) m_ctx.ui->info(QStringLiteral("errno:%1 errDesc:%2").arg(errNo, errDesc));
}

void TCentCFG_Manage::loadLangStrs() {
    if (m_list.colCount() > ColValue) {
        m_list.setCell(ColCommandID, 0, ParamText::str(m_ctx, 959));
        m_list.setCell(ColCommandName, 0, ParamText::str(m_ctx, 957));
        m_list.setCell(ColValue, 0, ParamText::str(m_ctx, 958));
    }
    if (m_dir.colCount() > ColModeName) m_dir.setCell(ColModeName, 0, ParamText::str(m_ctx, 956));
}
