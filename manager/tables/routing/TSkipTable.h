#pragma once
// The skip table: six time slots (time window and weekday range) during which a service class is
// replaced by another, its file Skip.csv and the rules of its cells.
#include "ITable.h"
#include "TGridRules.h"
#include "TRoutingProblem.h"
#include "TStringGrid.h"
#include "TTableContext.h"

#include <QStringList>

class TSkipTable : public ITable {
public:
    static constexpr int kCols = 7;
    static constexpr int kRows = 35; // header, time row, weekday row, 32 class rows
    static constexpr int kFirstClassRow = 3;

    explicit TSkipTable(TTableContext& ctx);

    // Empties the table and sets its headers and row labels.
    void SKIP_Init();
    // Reads a skip file; a missing or unreadable file leaves the table set up empty.
    bool SKIP_LoadCsv(const QString& vFilename);
    // Builds the file's lines into Memo_Skip_Temp and writes them.
    bool Skip_Save2Csv(const QString& vFilename);
    // The file's lines as the table stands.
    QStringList Skip_Lines() const;
    const QStringList& Memo_Skip_Temp() const { return m_memo; }

    // Trims the text and checks it against the cell's row; refusals carry no message.
    ValidateResult AdvStringGrid_SkipCellValidate(int vCol, int vRow, QString& vText);
    // Whether a (trimmed) text fits the cell.
    static bool isValidCell(int vCol, int vRow, const QString& vText);

    // Every cell through its rule, without showing anything.
    TRoutingProblems validateAll() const;
    // Sets the headers and row labels from the active language pack.
    void applyLanguage();

    TStringGrid& grid() { return m_grid; }
    IGridRules* rules() { return &m_rules; }

    // The table contract.
    QString tableName() const override { return QStringLiteral("Skip.csv"); }
    void initTable() override { SKIP_Init(); }
    bool loadTable(const QString& path) override { return SKIP_LoadCsv(path); }
    bool saveTable(const QString& path) override { return Skip_Save2Csv(path); }
    void applyTableLanguage() override { applyLanguage(); }
    TGridProblems tableFindings() const override { return validateAll(); }
    TGridProblems unsavedRows() const override;
    TTableDescriptor describe() override;

private:
    TTableContext& m_ctx;
    TStringGrid m_grid; // AdvStringGrid_Skip
    QStringList m_memo; // Memo_Skip_Temp
    TGridRules m_rules;
};
