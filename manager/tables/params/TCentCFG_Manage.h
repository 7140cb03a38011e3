#pragma once
// The SIP parameter table: a directory of modes and the parameters of the selected mode, both
// views of the rows of "centcfg.csv"; only the value column is edited.
#include "ITable.h"
#include "TGridProblem.h"
#include "TGridRules.h"
#include "TStringGrid.h"
#include "TTableContext.h"

#include <QString>
#include <functional>

class TCentCFG_Manage : public ITable {
public:
    // Creates the table with empty grids and points the parameter dictionary at ini/centcfgDict.dat.
    explicit TCentCFG_Manage(TTableContext& ctx);
    TCentCFG_Manage(const TCentCFG_Manage&) = delete;
    TCentCFG_Manage& operator=(const TCentCFG_Manage&) = delete;

    // Clears the two labels and loads the installed default file ini/centcfg_Default.csv.
    bool Init();
    // Fills both grids from the file and shows the first mode; false (after a message) when unreadable.
    // Library files are in the library code page; the installed default file is UTF-8.
    bool LoadFromCsv(const QString& vFilename, const QString& codePage = QString());
    // Writes every row of the parameter grid, whatever the mode shown; false (after a message) on failure.
    bool save2Csv(const QString& vFilename);
    // The fixed header line of the file.
    static QString getDefaultRowHead();
    // True when the WAN address (command 8, mask 9) and the LAN address (18, mask 19) lie in one segment.
    bool isValidWanLanIP() const;
    // Refreshes the header texts from the active language pack.
    void loadLangStrs();
    // Shows the parameters of the mode named in directory row vRow.
    void Excute_FilterAction_Dir(int vRow);

    // Grid callbacks.
    bool AdvStringGrid_centCfg_ListCanEditCell(int col, int row) const;
    EditorSpec AdvStringGrid_centCfg_ListGetEditorType(int col, int row) const;
    ValidateResult AdvStringGrid_centCfg_ListCellValidate(int col, int row, QString& text) const;
    void AdvStringGrid_centCfg_ListRowChanging(int toRow);

    // Every value through the edit check, without showing anything.
    TGridProblems validateAll() const;

    // The outside parameter-dictionary control: its dictionary file and its two failure notices.
    const QString& DictFile() const { return m_dictFile; }
    void setDictFile(const QString& path) { m_dictFile = path; }
    void CentCfg1convertFail(const QString& strSrcFile, const QString& strDstFile);
    void CentCfg1errorOccur(const QString& errNo, const QString& errDesc);

    TStringGrid& AdvStringGrid_centCfg_Dir() { return m_dir; }
    TStringGrid& AdvStringGrid_centCfg_List() { return m_list; }
    const TStringGrid& AdvStringGrid_centCfg_List() const { return m_list; }
    IGridRules* dirRules() { return &m_dirRules; }
    IGridRules* listRules() { return &m_listRules; }

    // Label texts under the grids; labelsChanged runs after any of them changed.
    const QString& TeLabel_IAD_DataType() const { return m_dataTypeLabel; }
    const QString& TeLabel_IAD_Range() const { return m_rangeLabel; }
    const QString& Label5() const { return m_filterLabel; }
    void clearLabels();
    std::function<void()> labelsChanged;

    QString HeadRowStr;

    // The table contract.
    QString tableName() const override { return QStringLiteral("centcfg.csv"); }
    void initTable() override { Init(); }
    bool loadTable(const QString& path) override { return LoadFromCsv(path); }
    bool saveTable(const QString& path) override { return save2Csv(path); }
    void applyTableLanguage() override { loadLangStrs(); }
    TGridProblems tableFindings() const override { return validateAll(); }
    void resetTablePositions() override { m_list.setCursor(0, 0); }
    TTableDescriptor describe() override;

private:
    void notifyLabels();

    TTableContext& m_ctx;
    TStringGrid m_dir;
    TStringGrid m_list;
    TGridRules m_dirRules;
    TGridRules m_listRules;
    QString m_dictFile;
    QString m_dataTypeLabel;
    QString m_rangeLabel;
    QString m_filterLabel;
};
