#pragma once
// The radio routes (up to 128 three-column rows, file radr.csv) and the eight direct-route
// service classes, which the system configuration stores as one comma-separated value.
#include "ITable.h"
#include "TGridRules.h"
#include "TRoutingProblem.h"
#include "TStringGrid.h"
#include "TTableContext.h"

#include <QStringList>

#include <array>

class TRadioRouteTable : public ITable {
public:
    static constexpr int kMaxRoutes = 128;
    static constexpr int kClassFields = 8;

    explicit TRadioRouteTable(TTableContext& ctx);

    // Leaves one empty radio route.
    void RADR_Init();
    // Reads radr.csv; a missing or unreadable file leaves one empty radio route.
    bool RADR_LoadCsv(const QString& vFilename);
    // Builds the file's lines into Memo_RADR_Temp and writes them.
    bool RADR_Save2Csv(const QString& vFilename);
    QStringList RADR_Lines() const;
    const QStringList& Memo_RADR_Temp() const { return m_memo; }
    // Appends an empty radio route (at most 128).
    bool tefxButton2Click();
    // Removes the current radio route; the last one is emptied instead.
    bool tefxButton6Click();

    // Fills the eight class fields from a stored value.
    void RADR_RadioRouteClassToEdits(const QString& vText);
    // The stored value of the eight class fields: trailing empty fields dropped.
    QString RADR_GetRadioRouteClassFromEdits() const;
    // The class fields (TeEdit_RadioRouteClass0 .. 7); setting one needs the configuration right.
    QString radioRouteClass(int vIndex) const;
    bool setRadioRouteClass(int vIndex, const QString& vText);
    // Whether the class fields and the add and delete commands are enabled.
    bool controlsEnabled() const;

    ValidateResult AdvStringGrid_RadioRouteCellValidate(int vCol, int vRow, QString& vText);
    // Every cell through its rule, without showing anything.
    TRoutingProblems validateAll() const;
    // Sets the headers from the active language pack.
    void applyLanguage();

    TStringGrid& grid() { return m_grid; }
    IGridRules* rules() { return &m_rules; }

    // The table contract.
    QString tableName() const override { return QStringLiteral("RADR.csv"); }
    void initTable() override { RADR_Init(); }
    bool loadTable(const QString& path) override { return RADR_LoadCsv(path); }
    bool saveTable(const QString& path) override { return RADR_Save2Csv(path); }
    void applyTableLanguage() override { applyLanguage(); }
    TGridProblems tableFindings() const override { return validateAll(); }
    TTableDescriptor describe() override;

private:
    TTableContext& m_ctx;
    TStringGrid m_grid; // AdvStringGrid_RadioRoute
    QStringList m_memo; // Memo_RADR_Temp
    std::array<QString, kClassFields> m_classEdits;
    TGridRules m_rules;
};
