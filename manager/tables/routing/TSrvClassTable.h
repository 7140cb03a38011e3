#pragma once
// The service classes: 32 classes of 64 route-class entries each (entry grid, filtered to one
// class), the classes' names and default switches (class grid), the file Srv.csv and its field
// table, and the rules of both grids.
#include "IRouteGroupNames.h"
#include "ITable.h"
#include "RoutingUtil.h"
#include "TGridRules.h"
#include "TRoutingProblem.h"
#include "TSrvClass_TYPE.h"
#include "TStringGrid.h"
#include "TTableContext.h"

#include <QStringList>
#include <QVector>

class TSrvClassTable : public ITable {
public:
    static constexpr int kClassCount = 32;
    static constexpr int kEntryCount = 64;
    static constexpr int kSwitchCount = 5;
    static constexpr int kMaxFieldId = 10;
    // The service-class file's field IDs; fieldCol() gives a field's column of the entry grid.
    enum Field {
        IdClass = 1,
        IdName = 2,
        IdGroup = 3,
        IdMask = 4,
        IdEntry = 5,
        IdDefault = 6,
        IdGroupName = 10
    };

    // `groups` gives the route groups' names (the route table); it may be null.
    TSrvClassTable(TTableContext& ctx, const IRouteGroupNames* groups);

    // Reads ini/Srv_FieldsIDTbl.csv and builds the entry grid and the class grid.
    bool SrvInit_TeButtonClick();
    // Reads a service-class file into both grids; an empty code page means the library code page.
    bool SRV_LoadCsv(const QString& vFilename, const QString& vCodePage = QString());
    // Binds field IDs 0 to 10 to the columns of the file being read.
    bool SRV_initCsvFieldsTbl();
    // Reads one line of the file being read; false (after telling the user) when its class is bad.
    bool Srv_CSV2VARRecord(TSrvClass_TYPE& vRecord, int vRow);
    // Writes an entry into an entry-grid row.
    void Srv_varRecord2sysGrid(const TSrvClass_TYPE& vRecord, int vRow, TStringGrid& vGrid) const;
    // Fills the entry grid and the class grid from the file being read.
    bool SrvLoad_ButtonClick();
    // Builds the file's lines into Srv_Memo; false (after telling the user) when no entry is in use.
    bool SrvExport_ButtonClick();
    const QStringList& Srv_Memo() const { return m_memo; }
    // Builds the lines and writes them to a library file (also when no entry is in use).
    bool saveCsv(const QString& vFilename);

    // Shows the name of route group vGrpID in an entry row.
    void SRV_refreshRtnGrpName_Row(int vRow, const QString& vGrpID);
    // Shows the group names of every entry row shown.
    void SRV_refreshRtnGrpName_All();
    // Shows the entries of the class in the new class row.
    bool SrvClass_AdvStringGridRowChanging(int vNewRow);
    // Empties the current entry (its group, first switch and group name).
    bool N5Click();
    // Empties the current class's name and default switches.
    bool N_SrvClass_DeleteClick();
    // Whether the delete and restore commands are enabled.
    bool commandsEnabled() const { return m_ctx.rights && m_ctx.rights->configEdit; }
    // Reloads the default service classes after the user agrees.
    bool tefxButton10Click();

    EditorSpec Srv_AdvStringGridGetEditorType(int vCol, int vRow) const;
    EditorSpec SrvClass_AdvStringGridGetEditorType(int vCol, int vRow) const;
    // Checks an entry cell; assigning a group also grants its first switch and shows its name.
    ValidateResult Srv_AdvStringGridCellValidate(int vCol, int vRow, QString& vText);
    ValidateResult SrvClass_AdvStringGridCellValidate(int vCol, int vRow, QString& vText);

    // Every entry and class cell through its rules, without showing anything.
    TRoutingProblems validateAll() const;
    // Sets the headers from the active language pack.
    void applyLanguage();

    // The entry-grid column of a field ID, or -1; permitCol(k) is the column of switch k (0 to 4).
    int fieldCol(int id) const { return id >= 0 && id < m_sysField.size() ? m_sysField[id] : -1; }
    int permitCol(int k) const { return fieldCol(4) < 0 ? -1 : fieldCol(4) + k; }
    static int entryRow(int vClass, int vEntry) { return (vEntry - 1) + (vClass - 1) * kEntryCount + 1; }

    TStringGrid& entryGrid() { return m_entries; }
    TStringGrid& classGrid() { return m_classes; }
    IGridRules* entryRules() { return &m_entryRules; }
    IGridRules* classRules() { return &m_classRules; }

    // The table contract.
    QString tableName() const override { return QStringLiteral("Srv.csv"); }
    void initTable() override { SrvInit_TeButtonClick(); }
    bool loadTable(const QString& path) override { return SRV_LoadCsv(path); }
    bool saveTable(const QString& path) override { return saveCsv(path); }
    void applyTableLanguage() override { applyLanguage(); }
    TGridProblems tableFindings() const override { return validateAll(); }
    TGridProblems unsavedRows() const override;
    TTableDescriptor describe() override;

private:
    struct CellCheck {
        bool accept = true;
        QString message;
        bool commaBox = false;
    };
    CellCheck checkEntryGroup(int row, const QString& text) const;
    CellCheck checkClassCell(int col, const QString& text) const;
    bool canEditEntry(int col, int row) const;
    bool canEditClass(int col, int row) const;
    int switchMask(const TStringGrid& grid, int firstCol, int row) const;
    QString defaultsPath() const;

    TTableContext& m_ctx;
    const IRouteGroupNames* m_groupNames;
    QVector<int> m_fieldIds;
    QStringList m_fieldNames;
    QVector<int> m_sysField;         // SrvSysFieldTbl: field ID -> entry-grid column
    TStringGrid m_entries;           // Srv_AdvStringGrid
    TStringGrid m_classes;           // SrvClass_AdvStringGrid
    RoutingUtil::FieldFile m_source; // the file being read (SrvSourceFieldTbl: its field columns)
    QStringList m_memo;              // Srv_Memo
    TGridRules m_entryRules;
    TGridRules m_classRules;
};
