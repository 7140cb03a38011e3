#pragma once
// The host parameter table: settings of sys.cfg described by a dictionary (ini/syscfg.csv, or
// ini/syscfg-K2400.csv for the K2400), shown as a group view and the parameters of the selected
// group; only the value column is edited.
#include "ITable.h"
#include "TGridProblem.h"
#include "TGridRules.h"
#include "TStringGrid.h"
#include "TSysCFG_Record.h"
#include "TTableContext.h"

#include <QVector>
#include <functional>

class TSYSCFG_Manage : public ITable {
public:
    static constexpr int MaxRows = 500;

    explicit TSYSCFG_Manage(TTableContext& ctx);
    TSYSCFG_Manage(const TSYSCFG_Manage&) = delete;
    TSYSCFG_Manage& operator=(const TSYSCFG_Manage&) = delete;

    // The installed dictionary for this workstation's model.
    QString dictionaryFile() const;
    // Loads the dictionary and fills its values from sys.cfg (a missing sys.cfg reads as empty).
    // False (after a message) when the dictionary cannot be read, has more than 500 rows, or a
    // numbered list parameter holds a position outside its choices; then the page keeps what it showed.
    bool LoadFromCFG(const QString& vUI_CFGFilename, const QString& vCFGFilename);
    // Writes every parameter into sys.cfg (keys that exist there; on the K2400 also missing keys).
    bool save2CFG(const QString& vCfgFileName);
    // Refreshes the header texts from the active language pack.
    void loadLangStrs();
    // Shows the parameters of the group in group-view row vRow.
    void Excute_FilterAction_Dir(int vRow);
    // Without a dictionary: loads ini/centcfg_Default.csv with the dictionary loader.
    bool Init(const QString& vCFGFilename = QString());

    // Grid callbacks of the parameter view.
    bool AdvStringGrid_SysCfgCanEditCell(int col, int row) const;
    EditorSpec AdvStringGrid_SysCfgGetEditorType(int col, int row) const;
    ValidateResult AdvStringGrid_SysCfgCellValidate(int col, int row, QString& text) const;

    // Every parameter value through the edit check, without showing anything.
    TGridProblems validateAll() const;

    TStringGrid& AdvStringGrid_SysCfg_Dir() { return m_dir; }
    TStringGrid& AdvStringGrid_SysCfg() { return m_list; }
    const TStringGrid& AdvStringGrid_SysCfg() const { return m_list; }
    IGridRules* dirRules() { return &m_dirRules; }
    IGridRules* listRules() { return &m_listRules; }
    const TSysCFG_Record& record(int r) const;
    int recordCount() const { return int(m_records.size()) - 1; }

    // Clears the data-type and range labels of the SIP parameter page (run by Init).
    std::function<void()> clearSipParamLabels;

    // The table contract: the second pass over sys.cfg, through this workstation's dictionary.
    QString tableName() const override { return QStringLiteral("Sys.cfg"); }
    void initTable() override { Init(); }
    bool loadTable(const QString& path) override { return LoadFromCFG(dictionaryFile(), path); }
    bool saveTable(const QString& path) override { return save2CFG(path); }
    void applyTableLanguage() override { loadLangStrs(); }
    TGridProblems tableFindings() const override { return validateAll(); }
    void resetTablePositions() override { m_list.setCursor(1, m_list.curRow()); }
    TTableDescriptor describe() override;

private:
    TTableContext& m_ctx;
    TStringGrid m_scratch;
    TStringGrid m_dir;
    TStringGrid m_list;
    TGridRules m_dirRules;
    TGridRules m_listRules;
    QVector<TSysCFG_Record> m_records; // [1..rows]
    QVector<bool> m_present;           // [1..rows]: the key was in the sys.cfg read
};
