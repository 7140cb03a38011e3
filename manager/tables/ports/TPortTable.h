#pragma once
// The port table: one grid row per switch port (rows 1..3072, row 0 the headers), its column
// binding, the password store, the index of telephone numbers, reading and writing TP.csv, and the
// editing rules the grid view asks for. Copy, paste and numbering live in the copy buffer.
#include "ITable.h"
#include "TPortCopyBuffer.h"
#include "TPortFileCodec.h"
#include "TPortNumberIndex.h"
#include "TPortPasswordStore.h"
#include "TPortTypeRules.h"
#include "TPortVocabulary.h"
#include "TStringGrid.h"
#include "TTP_Port_Type.h"
#include "TTableContext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class TClashIndex;
class TGridRules;

// One cell that breaks its rule, as a library check reports it.
struct TPortProblem {
    int row = 0;
    int col = 0;
    QString message;
};

class TPortTable : public ITable {
public:
    static constexpr int kPortCount = TPortVocabulary::kPortCount;
    static constexpr int kColCount = TPortVocabulary::kColumnCount;

    explicit TPortTable(TTableContext& ctx);
    ~TPortTable();
    TPortTable(const TPortTable&) = delete;
    TPortTable& operator=(const TPortTable&) = delete;

    TStringGrid& grid() { return m_grid; }
    const TStringGrid& grid() const { return m_grid; }
    IGridRules* rules();
    TPortCopyBuffer& copyBuffer() { return m_copy; }
    const TPortVocabulary& vocabulary() const { return m_vocab; }
    TPortPasswordStore& passwordStore() { return m_pwdStore; }
    const TPortPasswordStore& passwordStore() const { return m_pwdStore; }
    TTableContext& context() { return m_ctx; }
    const TTableContext& context() const { return m_ctx; }

    // Rebuilds field names, headers and item lists from the active language pack.
    void buildFieldNames();
    // Language switch: rebuilds the vocabulary and puts the new column headers into row 0.
    void applyLanguage();

    // Sets up the empty table: headers, 3072 numbered rows, column binding, widths, port rules.
    bool TPinit_ButtonClick();
    // Column of `grid` whose header equals the field's name; -1 when none does.
    int getColByFieldID(const TStringGrid& grid, int fieldID) const;
    // Column of a file header whose number equals the field ID; -1 when none does.
    // `*badHeader` receives the first header met that is not a number (and the result is -1).
    static int getCol(const QStringList& header, int fieldID, QString* badHeader = nullptr);
    void initSysTPFieldTbl();
    // False (with the offending header in *badHeader) when a header cell is not a number.
    bool initSourceTPFieldTbl(const QStringList& header, QString* badHeader = nullptr, int* badCol = nullptr);
    int sysCol(int fieldID) const {
        return fieldID >= 0 && fieldID < SysTPFieldTbl.size() ? SysTPFieldTbl[fieldID] : -1;
    }
    // The field ID a grid column carries (-1 for none).
    int fieldOfCol(int col) const { return col >= 0 && col < m_colField.size() ? m_colField[col] : -1; }

    // Replaces the whole table with the ports of a port file; false after a shown failure.
    bool TP_LoadCsv(const QString& vFilename);
    // Decodes one line of the loaded file; returns the IDs of fields whose code was out of range.
    QVector<int> TP_CSV2VarRecord(TTP_Port_Type& vRecord, const QStringList& vFileRow) const;
    // Writes a record's display texts into a row (passwords masked, blank switches shown).
    void TP_varRecord2Grid(const TTP_Port_Type& vRecord, int vRow);
    // Reads a row into a record: passwords resolved to stored values, blank defaults filled in.
    void TP_GridRow2vRecord(int vRow, TTP_Port_Type& vRecord) const;
    // Reads a row for copying: passwords not encrypted, sub-type left out.
    void TP_GridRow2vRecord_ForCopy(int vRow, TTP_Port_Type& vRecord) const;
    static void TP_vRecord2CSVRow(const TTP_Port_Type& vRecord, QString& vLine);
    void TP_Head2CSVRow(QString& vLine) const;
    // Builds the port file's lines (header first) into TPCSV_Memo and returns them.
    const QStringList& TPExport_ButtonClick();
    // Writes the port file; false after a shown failure.
    bool TP_Save2Csv(const QString& vFilename);
    // Open-port-file and save-as commands of the port tab (they ask for the file).
    bool tefxButton3Click();
    bool tefxButton4Click();

    // Grid rules.
    bool AdvStringGrid1CanEditCell(int vCol, int vRow);
    EditorSpec AdvStringGrid1GetEditorType(int vCol, int vRow) const;
    bool AdvStringGrid1IsPasswordCell(int vCol, int vRow) const;
    TColor AdvStringGrid1GetCellColor(int vCol, int vRow) const;
    ValidateResult AdvStringGrid1CellValidate(int vCol, int vRow, QString& vValue);
    // After an accepted text was written: keeps the number index current.
    void AdvStringGrid1CellEdited(int vCol, int vRow);
    void AdvStringGrid1ComboChange(int vCol, int vRow, int vItemIndex, const QString& vSelection);
    void AdvStringGrid1CellChanging(int vOldCol, int vOldRow, int vNewCol, int vNewRow);
    bool AdvStringGrid1RowChanging(int vOldRow, int vNewRow);
    // Sets the read-only flags of the row's port for a type and empties its read-only cells.
    void TP_Refresh_userTypeChange(int vRow, const QString& vTypeText);
    // Writes the default record of a type into a row.
    void TP_defaultRecord2Grid(int vTypeCode, int vRow);
    // Applies item `vIndex` of the port-type filter list.
    void portType_TeSComboBoxChange(int vIndex);

    // The type code of a row (-1 when its type text is not a type).
    int rowType(int vRow) const;
    // Row of the first telephone number clashing with `vTelNos` (the target row included); -1 if none.
    int checkRepeat_TelNos(const QString& vTelNos) const;
    // The same, ignoring one row.
    int firstClashingRow(const QString& vTelNos, int exceptRow) const;
    // Brings the number index up to numbers written through grid() directly (checks do it themselves).
    void rebuildNumberIndex() const;

    // Every editable cell run through its rule; problems are returned, nothing is shown.
    QList<TPortProblem> validateAll() const;
    // Written ports that share a hardware port: the switch could not tell them apart.
    QList<TPortProblem> sharedHardwarePorts() const;
    // Whether the port file keeps the row: it has a type, and a number where its type needs one.
    bool rowIsWritten(int vRow) const;
    static bool typeNeedsNumber(int vTypeCode);

    // Port-type filter list and its current item.
    QStringList portTypeFilterItems() const { return m_vocab.portTypeFilterItems(); }
    int portTypeFilterIndex() const { return m_filterIndex; }
    // Texts of the four current-port labels (port, type, hardware port, number).
    const QStringList& currentPortLabels() const { return m_currentPortLabels; }
    // False while the cursor is in the type column (the type is picked from its list there).
    bool freeEditing() const { return m_freeEditing; }
    // The status line's "make the port grid read-only / editable" commands.
    void setGridEditable(bool editable) { m_gridEditable = editable; }
    bool gridEditable() const { return m_gridEditable; }

    // Table state.
    QVector<int> SysTPFieldTbl;
    QVector<int> SourceTPFieldTbl;
    QStringList TPCSV_Memo;
    bool promptFlag_PortGainModify = true;

    // The table contract.
    QString tableName() const override { return QStringLiteral("TP.csv"); }
    void initTable() override { TPinit_ButtonClick(); }
    bool loadTable(const QString& path) override { return TP_LoadCsv(path); }
    bool saveTable(const QString& path) override { return TP_Save2Csv(path); }
    void applyTableLanguage() override { applyLanguage(); }
    TGridProblems tableFindings() const override;
    TGridProblems unsavedRows() const override;
    void resetTablePositions() override { m_grid.setCursor(0, 0); }
    TTableDescriptor describe() override;

private:
    friend class TPortCopyBuffer;
    void setTelNos(int row, const QString& text);
    void setCellTracked(int col, int row, const QString& text);
    void stampVersion(int row);
    void showConversionError(const QString& text);
    // `wholeTable`: the row's type and every row's number, worked out once for a check of the
    // whole table (else each cell works them out).
    struct WholeTable {
        int rowType = 0;
        const TClashIndex* numbers = nullptr;
    };
    TPortTypeRules::Check checkCell(int col, int row, const QString& text, int* clashRow,
                                    const WholeTable* wholeTable = nullptr) const;

    TTableContext& m_ctx;
    TPortVocabulary m_vocab;
    TPortFileCodec m_codec{m_vocab};
    TPortTypeRules m_typeRules{m_vocab};
    TStringGrid m_grid;
    TPortPasswordStore m_pwdStore;
    // Kept current by every write of this table; checks first catch up with direct grid writes.
    mutable TPortNumberIndex m_numbers;
    TPortCopyBuffer m_copy{*this};
    std::unique_ptr<TGridRules> m_rules;
    QVector<int> m_colField;
    QStringList m_currentPortLabels;
    int m_filterIndex = 0;
    bool m_freeEditing = true;
    bool m_gridEditable = true;
};
