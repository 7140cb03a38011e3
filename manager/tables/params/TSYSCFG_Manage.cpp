/*
 * Loads a dictionary CSV in which each row describes one sys.cfg parameter: section, key, names,
 * display and data type, default and range. It looks up each parameter's stored value in sys.cfg
 * and shows the rows through DictPages as a group view (m_dir) and a parameter list (m_list).
 * m_records and m_present are indexed like the dictionary rows, with slot 0 unused. save2CFG pairs
 * list row r with record r. Numbered list parameters are kept in sys.cfg as a position and shown
 * as the choice text, and the save turns the text back into its position.
 */
#include "TSYSCFG_Manage.h"

#include "Csv.h"
#include "DictPages.h"
#include "DictValueCheck.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "ParamText.h"
#include "TProfile.h"
#include "TextFile.h"
#include "TextKeys.h"

using namespace DictValueCheck;

namespace {
// The grid name reported with every validation problem.
const QString kGrid = QStringLiteral("AdvStringGrid_SysCfg");

// Such a parameter is stored as a position into the choices listed in its default column.
bool isNumberedList(const QStringList& row) {
    return row.value(ColDisplayType) == QLatin1String("LIST") &&
           row.value(ColDataType) == QLatin1String("NUMBER");
}

// sys.cfg holds one key=value per line, so either character would split a value.
bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}
} // namespace

// m_records starts with slot 0 only, so record numbers match grid rows from 1 even before any
// load.
TSYSCFG_Manage::TSYSCFG_Manage(TTableContext& ctx) : m_ctx(ctx), m_records(1) {
    // The group view is only for choosing. Moving to a row shows that group's parameters, and the
    // move is always allowed.
    m_dirRules.onCanEdit = [](int, int) { return false; };
    m_dirRules.onRowChanging = [this](int, int toRow) {
        Excute_FilterAction_Dir(toRow);
        return true;
    };
    m_listRules.onCanEdit = [this](int c, int r) { return AdvStringGrid_SysCfgCanEditCell(c, r); };
    m_listRules.onEditor = [this](int c, int r) { return AdvStringGrid_SysCfgGetEditorType(c, r); };
    m_listRules.fileFormat = CellText::Format::Line; // the values travel as "key=value" lines of sys.cfg
    m_listRules.onValidate = [this](int c, int r, QString& t) {
        return AdvStringGrid_SysCfgCellValidate(c, r, t);
    };
    m_dir.setRules(&m_dirRules);
    m_list.setRules(&m_listRules);
}

QString TSYSCFG_Manage::dictionaryFile() const {
    // "ini" and the dictionary are found in any letter case, as every installed file is.
    const QString ini = FileNames::findDirNoCase(m_ctx.programDir, QStringLiteral("ini"));
    // Falls back to programDir plus "ini" when no ini directory is found in any letter case. The
    // K2400 reads its own dictionary.
    const QString dir = FileNames::withSlash(ini.isEmpty() ? m_ctx.programDir + QStringLiteral("ini") : ini);
    return FileNames::writePath(FileNames::pathNoCase(dir, m_ctx.isK2400 ? QStringLiteral("syscfg-K2400.csv")
                                                                         : QStringLiteral("syscfg.csv")));
}

const TSysCFG_Record& TSYSCFG_Manage::record(int r) const {
    static const TSysCFG_Record none;
    // Rows out of range, including 0, get one shared default record.
    return r >= 1 && r < m_records.size() ? m_records[r] : none;
}

bool TSYSCFG_Manage::LoadFromCFG(const QString& vUI_CFGFilename, const QString& vCFGFilename) {
    TProfile cfg;
    QString error;
    // An empty sys.cfg name skips the read. Every stored value then comes back empty, and numbered
    // lists start at their first choice.
    if (!vCFGFilename.isEmpty() &&
        !cfg.load(ParamText::readPath(vCFGFilename), TextFile::libraryCodePage(), &error))
        return ParamText::fail(m_ctx, error);

    QString text;
    // The dictionaries are installed with the program, in UTF-8.
    if (!TextFile::readText(ParamText::readPath(vUI_CFGFilename), QStringLiteral("UTF-8"), text))
        return ParamText::fail(m_ctx, ParamText::format(m_ctx, Txt::CannotReadFile, {vUI_CFGFilename}));
    QList<QStringList> rows = Csv::parse(text);
    // The header row is not counted: 502 rows (501 parameters) exceed 500 and are refused, with
    // the counts in the message.
    if (rows.size() - 1 > MaxRows)
        return ParamText::fail(m_ctx, ParamText::format(m_ctx, Txt::CannotReadFile, {vUI_CFGFilename}) +
                                          QLatin1Char('\n') +
                                          QStringLiteral("%1 > %2").arg(rows.size() - 1).arg(MaxRows));
    m_scratch.loadFromRows(rows);

    // Every value first, so that a bad stored position leaves the page as it was.
    QVector<TSysCFG_Record> records(rows.size());
    QVector<bool> present(rows.size(), false);
    for (int r = 1; r < rows.size(); ++r) {
        QStringList& row = rows[r];
        // Short rows are padded up to the range column, so every column read below exists.
        while (row.size() <= ColRange)
            row << QString();
        TSysCFG_Record& rec = records[r];
        // A non-numeric command ID becomes 0.
        rec.CommandID_1 = row[ColCommandID].trimmed().toInt();
        rec.ModeCode_2 = row[ColMode];
        rec.ModeName_3 = row[ColModeName];
        rec.CommandCode_4 = row[ColCommand];
        rec.CommandName_5 = row[ColCommandName];
        rec.DisplayType_6 = row[ColDisplayType];
        rec.DefaultValue_7 = row[ColDefault];
        rec.Node = row[ColMode];
        rec.Key = row[ColCommand];
        const QString stored = cfg.readString(rec.Node, rec.Key);
        present[r] = !rec.Key.isEmpty() && cfg.valueExists(rec.Node, rec.Key);
        row[ColValue] = stored;
        if (isNumberedList(row)) {
            rec.ComboList = splitChoices(row[ColDefault]);
            rec.isComboList = true;
            bool ok = false;
            int pos = stored.toInt(&ok);
            // A missing or non-numeric position means the first choice. Example: with three
            // choices, a stored "5" fails with "...: 0-2", and a stored "1" shows the second
            // choice.
            if (!ok) pos = 0;
            if (pos < 0 || pos >= rec.ComboList.size())
                return ParamText::fail(m_ctx, QStringLiteral("%1 ([%2] %3=%4): 0-%5")
                                                  .arg(rec.CommandName_5, rec.Node, rec.Key, stored,
                                                       QString::number(rec.ComboList.size() - 1)));
            row[ColValue] = rec.ComboList.at(pos);
        }
        rec.Value_8 = row[ColValue];
        rec.value = row[ColValue];
    }
    m_records = records;
    m_present = present;
    // Empty dictionary text still leaves slot 0.
    if (m_records.isEmpty()) m_records.resize(1);

    // The padded rows fill both grids; then the headers, the first group and its parameters are
    // shown.
    DictPages::load(m_list, m_dir, rows, ColRange + 1);
    loadLangStrs();
    const int first = DictPages::selectFirstMode(m_dir);
    Excute_FilterAction_Dir(first);
    return true;
}

bool TSYSCFG_Manage::save2CFG(const QString& vCfgFileName) {
    TProfile cfg;
    QString error;
    const QString path = FileNames::writePath(vCfgFileName);
    // The target file is read first and only changed keys are written into it; a read failure
    // stops the save.
    if (!cfg.load(path, TextFile::libraryCodePage(), &error)) return ParamText::fail(m_ctx, error);
    bool written = false;
    for (int r = 1; r < m_list.rowCount(); ++r) {
        const QString section = m_list.cell(ColMode, r);
        const QString key = m_list.cell(ColCommand, r);
        if (section.isEmpty() || key.isEmpty()) continue;
        QString value = m_list.cell(ColValue, r);
        if (r < m_records.size() && m_records[r].isComboList)
            value = QString::number(m_records[r].ComboList.indexOf(value));
        const bool exists = cfg.valueExists(section, key);
        // Outside the K2400, keys the target does not already hold are never added.
        if (!exists && !m_ctx.isK2400) continue;
        // A parameter the sys.cfg read did not hold shows a stand-in value (empty, or the first
        // choice); unless the user changed it, it must not replace a value the target file holds.
        if (exists && r < m_present.size() && !m_present[r] && r < m_records.size() &&
            m_list.cell(ColValue, r) == m_records[r].Value_8)
            continue;
        // A value that is already there keeps its line as written.
        if (exists && cfg.readString(section, key) == value) continue;
        cfg.writeString(section, key, value);
        written = true;
    }
    // Nothing to write leaves the file as it is (and creates none).
    if (written && !cfg.saveAs(path, &error)) return ParamText::fail(m_ctx, error);
    return true;
}

void TSYSCFG_Manage::Excute_FilterAction_Dir(int vRow) {
    // The group name comes from the mode-name column of the chosen group-view row.
    DictPages::showMode(m_list, m_dir.cell(ColModeName, vRow));
}

bool TSYSCFG_Manage::Init(const QString& vCFGFilename) {
    // The callback is optional and runs before the load.
    if (clearSipParamLabels) clearSipParamLabels();
    // The default dictionary is addressed directly under programDir, without the case-insensitive
    // lookup dictionaryFile uses. The default empty vCFGFilename loads no stored values.
    return LoadFromCFG(m_ctx.programDir + QStringLiteral("ini/centcfg_Default.csv"), vCFGFilename);
}

bool TSYSCFG_Manage::AdvStringGrid_SysCfgCanEditCell(int col, int row) const {
    return DictPages::canEditValue(m_list, col, row);
}

EditorSpec TSYSCFG_Manage::AdvStringGrid_SysCfgGetEditorType(int col, int row) const {
    return DictPages::valueEditor(m_list, col, row);
}

ValidateResult TSYSCFG_Manage::AdvStringGrid_SysCfgCellValidate(int col, int row, QString& text) const {
    ValidateResult res;
    // Only the value column is checked; other columns get the default result.
    if (col != ColValue) return res;
    if (hasLineBreak(text)) {
        res.accept = false;
        res.message = ParamText::str(m_ctx, Txt::MustNotHoldLineBreak);
        return res;
    }
    // List parameters are set through the choice editor, so no type or range check follows.
    if (m_list.cell(ColDisplayType, row) == QLatin1String("LIST")) return res;
    // Other values are checked against the data type and range columns of the same row; a refusal
    // names the expected type and range.
    res.accept = checkValue(m_list.cell(ColDataType, row), m_list.cell(ColRange, row), text);
    if (!res.accept)
        res.message = DictPages::refusalText(m_ctx, m_list.cell(ColDataType, row), m_list.cell(ColRange, row));
    return res;
}

TGridProblems TSYSCFG_Manage::validateAll() const {
    return DictPages::validateValues(m_list, kGrid, [this](int r, QString& t) {
        // A parameter sys.cfg does not hold shows a stand-in the save leaves out of the file
        // (unless the user changes it): it is nothing of the library's.
        if (!m_ctx.isK2400 && r < m_present.size() && !m_present[r] && r < m_records.size() &&
            m_list.cell(ColValue, r) == m_records[r].Value_8)
            return ValidateResult{};
        return AdvStringGrid_SysCfgCellValidate(ColValue, r, t);
    });
}

void TSYSCFG_Manage::loadLangStrs() {
    DictPages::loadLangStrs(m_ctx, m_list, m_dir);
}

TTableDescriptor TSYSCFG_Manage::describe() {
    using namespace DictValueCheck;
    TGridDescriptor g{QStringLiteral("AdvStringGrid_SysCfg"), {}, 0, &m_list};
    // Rows are keyed by the section and key columns; the value column is the only field listed.
    g.key = {ColMode, ColCommand};
    g.presence = {ColCommand};
    g.fields = {ColValue};
    g.label = {ColCommandName};
    TTableDescriptor d{QStringLiteral("Sys.cfg"), Txt::HostParameters, {g}, QStringLiteral("hostParams")};
    using M = TLibraryFileRow::Missing;
    using S = TLibraryFileRow::OnSwitch;
    d.files = {{13, "Sys.cfg", "sys.cfg", M::LoadAnyway, M::LoadAnyway, 0, true, S::None, "", "", false, -1, "", false}};
    d.page = {QStringLiteral("TabSheet_SysCfg"), Txt::HostSettings, 10};
    return d;
}
