#pragma once
// Abbreviated dialling: up to 6000 short codes, each standing for a full number, kept in the
// library as "ABD.csv". A short code must not clash with another code or with a port's number.
#include "ITable.h"
#include "TGridProblem.h"
#include "TGridRules.h"
#include "TStringGrid.h"
#include "TTableContext.h"

#include <QList>
#include <functional>

// One number of the port table: the port's entry in column 0 and one of its numbers.
struct TPortNumber {
    QString port;
    QString telNo;
};
using TPortNumbersSource = std::function<QList<TPortNumber>()>;

// A short code in use and the index its entry shows.
struct TAbdCode {
    int index = 0; // shown index, 0..5999
    QString code;
};

class TAbdTable : public ITable {
public:
    // Columns: the entry number, the short code, the number it dials.
    static constexpr int ColIndex = 0, ColCode = 1, ColNumber = 2;
    static constexpr int EntryCount = 6000;

    explicit TAbdTable(TTableContext& ctx);
    TAbdTable(const TAbdTable&) = delete;
    TAbdTable& operator=(const TAbdTable&) = delete;

    // Where the short-code check finds the port numbers; without a source no port is consulted.
    void setPortNumbers(TPortNumbersSource source) { m_ports = std::move(source); }

    // Builds the empty grid.
    bool ABD_Init();
    // Reads "ABD.csv"; an unreadable file leaves the table empty after a warning (the open goes on).
    bool ABD_LoadCsv(const QString& vFilename);
    // Writes the entries that have a full number; false (after a message) when the file cannot be written.
    bool ABD_Save2Csv(const QString& vFilename);

    // Grid callbacks.
    bool AdvStringGrid_ABDCanEditCell(int col, int row) const;
    EditorSpec AdvStringGrid_ABDGetEditorType(int col, int row) const;
    ValidateResult AdvStringGrid_ABDCellValidate(int col, int row, QString& text) const;

    // Every entry through the edit check, without showing anything.
    TGridProblems validateAll() const;
    // The short codes in use.
    QList<TAbdCode> codes() const;
    // Refreshes the header texts from the active language pack.
    void loadLangStrs();

    TStringGrid& AdvStringGrid_ABD() { return m_grid; }
    const TStringGrid& AdvStringGrid_ABD() const { return m_grid; }
    IGridRules* rules() { return &m_rules; }

    // The table contract.
    QString tableName() const override { return QStringLiteral("ABD.csv"); }
    void initTable() override { ABD_Init(); }
    bool loadTable(const QString& path) override { return ABD_LoadCsv(path); }
    bool saveTable(const QString& path) override { return ABD_Save2Csv(path); }
    void applyTableLanguage() override { loadLangStrs(); }
    TGridProblems tableFindings() const override { return validateAll(); }
    TGridProblems unsavedRows() const override;
    TTableDescriptor describe() override;

private:
    using ClashFinder = std::function<int(const QString& code, int selfRow)>;
    ValidateResult check(int col, int row, QString& text, const ClashFinder& codeClash,
                         const std::function<int(const QString&)>& portClash,
                         const QList<TPortNumber>& ports) const;

    TTableContext& m_ctx;
    TStringGrid m_grid;
    TGridRules m_rules;
    TPortNumbersSource m_ports;
};
