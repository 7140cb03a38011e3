#pragma once
// The IP trust list: 32 entries of a trusted address or address range, a second text and a type,
// kept in the library as "IPMAC.csv".
#include "ITable.h"
#include "TGridProblem.h"
#include "TGridRules.h"
#include "TStringGrid.h"
#include "TTableContext.h"

#include <QStringList>

class TTrustListTable : public ITable {
public:
    // Columns: the entry number, the address, its text, its type.
    static constexpr int ColNo = 0, ColAddress = 1, ColText = 2, ColType = 3, ColCount = 4;
    static constexpr int EntryCount = 32;

    explicit TTrustListTable(TTableContext& ctx);
    TTrustListTable(const TTrustListTable&) = delete;
    TTrustListTable& operator=(const TTrustListTable&) = delete;

    // Refills the type list (codes 1, 2, 3) and the header texts from the active language pack.
    void loadLangStrs();
    // Builds the empty grid of 32 numbered rows.
    bool TrustList_Init();
    // Reads "IPMAC.csv"; an unreadable file leaves the table empty after a warning (the open goes on).
    bool TrustList_LoadCsv(const QString& vFilename);
    // Writes the header and all 32 entries; false (after a message) when the file cannot be written.
    bool TrustList_Save2Csv(const QString& vFilename);

    // Grid callbacks.
    bool AdvStringGrid_TrustListCanEditCell(int col, int row) const;
    EditorSpec AdvStringGrid_TrustListGetEditorType(int col, int row) const;
    ValidateResult AdvStringGrid_TrustListCellValidate(int col, int row, QString& text) const;

    // Every entry through the edit check, without showing anything.
    TGridProblems validateAll() const;

    // The items of the type list; the type code of an item is its position plus 1.
    QStringList ListBox_IPTrustList_Type;

    TStringGrid& AdvStringGrid_TrustList() { return m_grid; }
    const TStringGrid& AdvStringGrid_TrustList() const { return m_grid; }
    IGridRules* rules() { return &m_rules; }

    // The table contract.
    QString tableName() const override { return QStringLiteral("IPMAC.csv"); }
    void initTable() override { TrustList_Init(); }
    bool loadTable(const QString& path) override { return TrustList_LoadCsv(path); }
    bool saveTable(const QString& path) override { return TrustList_Save2Csv(path); }
    void applyTableLanguage() override { loadLangStrs(); }
    TGridProblems tableFindings() const override { return validateAll(); }
    TTableDescriptor describe() override;

private:
    void setHeaders();

    TTableContext& m_ctx;
    TStringGrid m_grid;
    TGridRules m_rules;
};
