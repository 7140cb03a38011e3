#pragma once
// Portable passwords: 6000 numbered personal passwords with a name, a call credit and a service
// class, kept in the library as "Pwd.csv" through a scratch grid (export before the save, import
// after the read).
#include "ITable.h"
#include "TGridProblem.h"
#include "TGridRules.h"
#include "TStringGrid.h"
#include "TTableContext.h"

class TAuthPwdTable : public ITable {
public:
    // Columns: the entry number, the name, the password, the credit, the service class.
    static constexpr int ColNo = 0, ColName = 1, ColPwd = 2, ColCredit = 3, ColClass = 4, ColCount = 5;
    static constexpr int EntryCount = 6000;

    explicit TAuthPwdTable(TTableContext& ctx);
    TAuthPwdTable(const TAuthPwdTable&) = delete;
    TAuthPwdTable& operator=(const TAuthPwdTable&) = delete;

    // Builds the empty grid of 6000 numbered rows.
    bool Button_AuthPwd_InitClick();
    // Reads "Pwd.csv" into the scratch grid and imports it; an unreadable file leaves the table empty
    // after a warning (the open goes on).
    bool Auth_LoadCsv(const QString& vFilename);
    // Rebuilds the grid and copies the scratch rows into the rows of their numbers.
    void Button_AuthPwd_ImportClick();
    // Puts the header and every row that has a password into the scratch grid.
    void Button_AuthPwd_ExportClick();
    // Writes the scratch grid; false (after a message) when the file cannot be written.
    bool Auth_Save2CSV(const QString& vFilename);

    // Grid callbacks.
    bool AdvStringGrid_AuthPwdCanEditCell(int col, int row) const;
    ValidateResult AdvStringGrid_AuthPwdCellValidate(int col, int row, QString& text) const;
    TColor AdvStringGrid_AuthPwdGetCellColor(int col, int row) const;

    // Every entry through the edit check, without showing anything.
    TGridProblems validateAll() const;
    // Refreshes the header texts from the active language pack.
    void loadLangStrs();

    TStringGrid& AdvStringGrid_AuthPwd() { return m_grid; }
    const TStringGrid& AdvStringGrid_AuthPwd() const { return m_grid; }
    TStringGrid& AdvStringGrid_AuthPwd_Temp() { return m_temp; }
    IGridRules* rules() { return &m_rules; }

    // The table contract. A save first copies the table into the grid the file is written from.
    QString tableName() const override { return QStringLiteral("Pwd.csv"); }
    void initTable() override { Button_AuthPwd_InitClick(); }
    bool loadTable(const QString& path) override { return Auth_LoadCsv(path); }
    bool saveTable(const QString& path) override {
        Button_AuthPwd_ExportClick();
        return Auth_Save2CSV(path);
    }
    void applyTableLanguage() override { loadLangStrs(); }
    TGridProblems tableFindings() const override { return validateAll(); }
    TGridProblems unsavedRows() const override;
    TTableDescriptor describe() override;

private:
    TTableContext& m_ctx;
    TStringGrid m_grid;
    TStringGrid m_temp;
    TGridRules m_rules;
};
