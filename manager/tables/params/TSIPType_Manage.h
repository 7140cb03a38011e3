#pragma once
// The SIP user type table: 16 numbered profiles shown in one grid (row n is type n) and kept in
// the library as "siptp.csv".
#include "ITable.h"
#include "TGridProblem.h"
#include "TGridRules.h"
#include "TSIPType_Record.h"
#include "TStringGrid.h"
#include "TTableContext.h"

#include <QStringList>
#include <array>

class TSIPType_Manage : public ITable {
public:
    static constexpr int TypeCount = 16;
    static constexpr int ColCount = 15;

    // Creates the table with empty item lists and an empty grid.
    explicit TSIPType_Manage(TTableContext& ctx);
    TSIPType_Manage(const TSIPType_Manage&) = delete;
    TSIPType_Manage& operator=(const TSIPType_Manage&) = delete;

    // Refills the item lists and the header texts from the active language pack.
    void loadLangStrs();
    // Builds the grid with the 16 default types.
    bool Init();
    // Builds the grid and sets every type to its number and the defaults.
    void InitGrid();
    // Sets every field but ID and B_Rate to its default.
    static void InitDefaultRecord(TSIPType_Record& vRecord);
    // Reads "siptp.csv" into the records and the grid; false (after a message) when unreadable.
    bool LoadFromCsv(const QString& vFilename);
    // Decodes data row vRow of the file just read into the record named by its column 0.
    void CsvToRecord_ByGridRow(int vRow);
    // Shows record n in grid row n.
    void ShowRecordToGrid(int n);
    // Takes grid row r back into record r.
    void Grid2Record(int r);
    // The file line of record n.
    QString Record2CSV(int n) const;
    // The fixed header line of the file.
    static QString getDefaultRowHead();
    // Writes the header and the 16 types; false (after a message) when the file cannot be written.
    bool save2Csv(const QString& vFilename);

    // Grid callbacks.
    bool AdvStringGrid_SIPTypeCanEditCell(int col, int row) const;
    EditorSpec AdvStringGrid_SIPTypeGetEditorType(int col, int row) const;
    ValidateResult AdvStringGrid_SIPTypeCellValidate(int col, int row, QString& text) const;

    // Every data cell through the edit check, without showing anything.
    TGridProblems validateAll() const;

    TStringGrid& AdvStringGrid_SIPType() { return m_grid; }
    const TStringGrid& AdvStringGrid_SIPType() const { return m_grid; }
    IGridRules* rules() { return &m_rules; }
    const TSIPType_Record& record(int n) const { return SIPType_Records[qBound(0, n, TypeCount)]; }

    QStringList FieldItems_Fax_Correct;
    QStringList FieldItems_Fax_Rate;
    QStringList FieldItems_Fax_Mode;
    QStringList FieldItems_DTMF_Mode;
    QStringList FieldItems_SIP_URI;
    QStringList FieldItems_RegByAuth;
    QStringList FieldItems_PRACK_ACK;
    QStringList FieldItems_CASE;
    QStringList FieldItems_RegRefreshTime;
    QString HeadRowStr;

    // The table contract.
    QString tableName() const override { return QStringLiteral("siptp.csv"); }
    void initTable() override { Init(); }
    bool loadTable(const QString& path) override { return LoadFromCsv(path); }
    bool saveTable(const QString& path) override { return save2Csv(path); }
    void applyTableLanguage() override { loadLangStrs(); }
    TGridProblems tableFindings() const override { return validateAll(); }
    TTableDescriptor describe() override;

private:
    const QStringList* itemsOfCol(int col) const;
    void setHeaders();

    TTableContext& m_ctx;
    TStringGrid m_grid;
    TStringGrid m_csv; // the file last read
    TGridRules m_rules;
    std::array<TSIPType_Record, TypeCount + 1> SIPType_Records; // [1..16]
};
