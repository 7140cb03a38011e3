#pragma once
// The route table: routes in 64 route groups (route grid) and the groups' names (group grid),
// the route file rtn.csv and its field table, and the rules of both grids.
#include "CellTextHash.h"
#include "IRouteGroupNames.h"
#include "ITable.h"
#include "RoutingUtil.h"
#include "TGridRules.h"
#include "TRoute_TYPE.h"
#include "TRoutingProblem.h"
#include "TStringGrid.h"
#include "TTableContext.h"

#include <QHash>
#include <QStringList>
#include <QVector>

#include <functional>

class TRouteTable : public IRouteGroupNames, public ITable {
public:
    static constexpr int kGroupCount = 64;
    static constexpr int kMaxRoutes = 3072;
    static constexpr int kMaxCodeLength = 20;
    static constexpr int kMaxFieldId = 10;
    // The route file's field IDs; fieldCol() gives a field's column of the route grid.
    enum Field { IdRouteID = 1, IdGrpID = 2, IdGrpName = 3, IdCode = 4, IdDirect = 5, IdSendRule = 6 };

    explicit TRouteTable(TTableContext& ctx);

    // Reads ini/Rtn_FieldsIDTbl.csv and builds the route grid's columns and headers.
    bool RtnInit_TeButtonClick();
    // Reads a route file into both grids; a file without routes reads ini/Rtn_Def.csv instead.
    // An empty code page means the library code page.
    bool RTN_LoadCsv(const QString& vFilename, const QString& vCodePage = QString());
    // Binds field IDs 0 to 10 to the columns of the file being read.
    bool RTN_initCsvFieldsTbl();
    // Reads one row of the file being read; false (after telling the user) when its number is bad.
    bool RTN_CSV2VARRecord(TRoute_TYPE& vRecord, int vRow);
    // Writes a route into a route-grid row, each field into its column.
    void RTN_varRecord2sysGrid(const TRoute_TYPE& vRecord, int vRow, TStringGrid& vGrid) const;
    // Fills the route grid and the group grid from the file being read.
    bool RtnLoad_ButtonClick();
    // Builds the route file's lines, group by group and renumbered, into Rtn_Memo.
    void RtnExport_ButtonClick();
    const QStringList& Rtn_Memo() const { return m_memo; }
    // Builds the lines and writes them to a library file.
    bool saveCsv(const QString& vFilename);

    // Appends a route to the selected group.
    bool TeSpeedButton3Click();
    // Removes the current route row.
    bool TeSpeedButton4Click();
    // Reloads the default routes after the user agrees.
    bool tefxButton9Click();
    // Shows the routes of every group.
    void showAllRoutes() { m_routes.clearFilter(); }
    // Whether the add, delete and restore commands are enabled.
    bool commandsEnabled() const { return m_ctx.rights && m_ctx.rights->configEdit; }
    // Shows only the routes of the group in the new row.
    bool RtnGrp_AdvStringGridRowChanging(int vNewRow);
    // After a group name was edited: the service classes show the new names.
    void RtnGrp_AdvStringGridCellValidate(int vCol);
    // Checks a route cell; refusals show their message.
    ValidateResult Rtn_AdvStringGridCellValidate(int vCol, int vRow, QString& vText);

    // Every route and group cell through its rules, without showing anything.
    TRoutingProblems validateAll() const;
    // Sets the headers from the active language pack.
    void applyLanguage();
    // Called whenever the group names may have changed (the service classes refresh theirs).
    void setGroupNamesChangedHandler(std::function<void()> handler) {
        m_groupNamesChanged = std::move(handler);
    }

    QString groupName(int g) const override;
    // The route-grid column of a field ID, or -1.
    int fieldCol(int id) const { return id >= 0 && id < m_sysField.size() ? m_sysField[id] : -1; }

    TStringGrid& routeGrid() { return m_routes; }
    TStringGrid& groupGrid() { return m_groups; }
    IGridRules* routeRules() { return &m_routeRules; }
    IGridRules* groupRules() { return &m_groupRules; }

    // The table contract.
    QString tableName() const override { return QStringLiteral("Rtn.csv"); }
    void initTable() override { RtnInit_TeButtonClick(); }
    bool loadTable(const QString& path) override { return RTN_LoadCsv(path); }
    bool saveTable(const QString& path) override { return saveCsv(path); }
    void applyTableLanguage() override { applyLanguage(); }
    TGridProblems tableFindings() const override { return validateAll(); }
    TGridProblems unsavedRows() const override;
    TTableDescriptor describe() override;

private:
    struct CellCheck {
        bool accept = true;
        QString message;
        bool commaBox = false; // shown as the comma error box instead of the view's warning
    };
    // `codeRows` (route code key -> rows holding it) spares the scan of every route for each code.
    CellCheck checkRouteCell(int col, int row, const QString& text,
                             const TCellTextMap<QVector<int>>* codeRows = nullptr) const;
    CellCheck checkGroupCell(int col, const QString& text) const;
    QString codeKey(const QString& code) const;
    bool canEditRoute(int col, int row) const;
    EditorSpec routeEditor(int col, int row) const;
    void groupNamesChanged();
    QString defaultsPath() const;

    TTableContext& m_ctx;
    QStringList m_fieldNames; // field table rows in order
    QVector<int> m_fieldIds;
    QVector<int> m_sysField;         // RtnSysFieldTbl: field ID -> route-grid column
    TStringGrid m_routes;            // Rtn_AdvStringGrid
    TStringGrid m_groups;            // RtnGrp_AdvStringGrid
    RoutingUtil::FieldFile m_source; // the file being read (RtnSourceFieldTbl: its field columns)
    QStringList m_memo;              // Rtn_Memo
    TGridRules m_routeRules;
    TGridRules m_groupRules;
    std::function<void()> m_groupNamesChanged;
};
