#pragma once
// The prefix-code table: 32 numbered prefixes, each with values for three route kinds and shared
// settings, its file OFC.csv (three lines per used entry) and the rules of its cells.
#include "ITable.h"
#include "TGridRules.h"
#include "TRoutingProblem.h"
#include "TStringGrid.h"
#include "TTableContext.h"

#include <QStringList>

class TPrefixTable : public ITable {
public:
    static constexpr int kCols = 13;
    static constexpr int kEntries = 32;
    // Columns: the entry number, the prefix, the two kinds of digits, the route kind, the route group.
    static constexpr int kEntryCol = 0, kPrefixCol = 1, kKind2Col = 2, kKind1Col = 3;
    static constexpr int kRouteKindCol = 4;
    static constexpr int kGroupCol = 5;

    explicit TPrefixTable(TTableContext& ctx);

    // Sets up the empty table: headers, widths and entry numbers 1 to 32.
    void OFC_InitGrid();
    // Reads a prefix-code file into the table; a missing file leaves the table set up empty.
    bool OFC_LoadCsv(const QString& vFilename);
    // Builds the file's lines into ofc_Memo and writes them.
    bool OFC_save2Csv(const QString& vFilename);
    QStringList OFC_Lines() const;
    const QStringList& ofc_Memo() const { return m_memo; }
    // Route-kind text to number (1, 2, else 3) and back.
    int OFC_ConvertRouteStr2ID(const QString& vText) const;
    QString OFC_ConvertRouteID2Str(int vID) const;
    // Empties the prefix and the three kinds' values of the current entry.
    bool N6Click();

    EditorSpec OFC_AdvStringGridGetEditorType(int vCol, int vRow) const;
    ValidateResult OFC_AdvStringGridCellValidate(int vCol, int vRow, QString& vText);
    // Every cell through its rule, without showing anything.
    TRoutingProblems validateAll() const;
    // Sets the headers from the active language pack.
    void applyLanguage();

    TStringGrid& grid() { return m_grid; }
    IGridRules* rules() { return &m_rules; }

    // The table contract. A file is read into an empty table: its lines say which rows are used.
    QString tableName() const override { return QStringLiteral("OFC.csv"); }
    void initTable() override { OFC_InitGrid(); }
    bool loadTable(const QString& path) override {
        OFC_InitGrid();
        return OFC_LoadCsv(path);
    }
    bool saveTable(const QString& path) override { return OFC_save2Csv(path); }
    void applyTableLanguage() override { applyLanguage(); }
    TGridProblems tableFindings() const override { return validateAll(); }
    TGridProblems unsavedRows() const override;
    TTableDescriptor describe() override;

private:
    TTableContext& m_ctx;
    TStringGrid m_grid; // OFC_AdvStringGrid
    QStringList m_memo; // ofc_Memo
    TGridRules m_rules;
};
