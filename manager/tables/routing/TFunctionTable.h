#pragma once
// The function table: the dialling codes of the switch's features, row for row as the function
// file Fun.csv (or the installed template) lists them, with the code rules.
#include "ITable.h"
#include "TGridRules.h"
#include "TRoutingProblem.h"
#include "TStringGrid.h"
#include "TTableContext.h"

#include <QList>
#include <QStringList>

class TFunctionTable : public ITable {
public:
    // The one row whose code may begin with a digit (the template's outside-line code).
    static constexpr int kDigitFirstRow = 11;
    // Columns: the feature, its dialling code, its parameter.
    static constexpr int kFeatureCol = 0, kCodeCol = 1, kParameterCol = 2;

    struct FunctionCode {
        int row = 0;
        QString name; // column 0
        QString code; // column 1
    };

    explicit TFunctionTable(TTableContext& ctx);

    // Reads a function file into the working copy and the table; an empty code page means the
    // library code page.
    bool FUN_LoadCsv(const QString& vFilename, const QString& vCodePage = QString());
    // Copies the codes and values of the table into the working copy.
    void FUNExport_ButtonClick();
    // Copies them and writes the working copy to a library file.
    bool saveCsv(const QString& vFilename);
    // Asks for a function file and reads it.
    bool tefxButton1Click();
    // Asks for a file name and writes the table itself there.
    bool tefxButton5Click();
    // Reads the installed default function table, without asking.
    bool Button16Click();

    // Checks an edited code; the first failing rule refuses it with its message.
    ValidateResult Fun_AdvStringGridCellValidate(int vCol, int vRow, QString& vText);
    // The message refusing `code` in `row`, or empty when the code is good.
    QString codeProblem(int vRow, const QString& vCode) const;
    // Every code through the rules, without showing anything.
    TRoutingProblems validateAll() const;
    // The functions and their codes, row by row.
    QList<FunctionCode> functionCodes() const;
    // Sets the headers from the active language pack.
    void applyLanguage();
    // The status line's "make the function grid read-only" command: while off, no cell may be
    // edited, whatever the rights.
    void setGridEditable(bool editable) { m_gridEditable = editable; }
    bool gridEditable() const { return m_gridEditable; }

    TStringGrid& grid() { return m_grid; }
    TStringGrid& workingCopy() { return m_work; }
    IGridRules* rules() { return &m_rules; }

    // The table contract. A library always carries its function file, so the empty table is
    // only the header row.
    QString tableName() const override { return QStringLiteral("Fun.csv"); }
    void initTable() override;
    bool loadTable(const QString& path) override { return FUN_LoadCsv(path); }
    bool saveTable(const QString& path) override { return saveCsv(path); }
    void applyTableLanguage() override { applyLanguage(); }
    TGridProblems tableFindings() const override { return validateAll(); }
    TTableDescriptor describe() override;

private:
    TTableContext& m_ctx;
    TStringGrid m_grid; // Fun_AdvStringGrid
    TStringGrid m_work; // FunTemp_AdvStringGrid
    TGridRules m_rules;
    bool m_gridEditable = true;
};
