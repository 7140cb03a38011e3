#pragma once
// VPN heads: 16 numbers that the system configuration file holds as one comma-separated value
// ("CALLCONTROL"/"VPN_CAPS"); the grid and the text field show the same heads.
#include "ITable.h"
#include "TGridProblem.h"
#include "TGridRules.h"
#include "TStringGrid.h"
#include "TTableContext.h"

#include <QStringList>

class TVpnHeadTable : public ITable {
public:
    static constexpr int EntryCount = 16;

    explicit TVpnHeadTable(TTableContext& ctx);
    TVpnHeadTable(const TVpnHeadTable&) = delete;
    TVpnHeadTable& operator=(const TVpnHeadTable&) = delete;

    // Builds the grid of 16 numbered rows.
    bool init_VPNGridClick();
    // Fills the grid from Edit_VPNCaps: the first 16 of its delimited parts, the rest dropped.
    void Button_VPNCaps_TextToGridClick();
    // Joins the 16 heads with "," into Edit_VPNCaps.
    void Button_VPNCaps_GirdToTextClick();

    // The value read from the system configuration file: put into Edit_VPNCaps and shown in the grid.
    void setVpnCaps(const QString& text);

    // Grid callbacks.
    bool AdvStringGrid_VPNHeadCanEditCell(int col, int row) const;

    // No cell of this grid has a check.
    TGridProblems validateAll() const { return {}; }
    // Refreshes the header texts from the active language pack.
    void loadLangStrs();

    // Splits like a delimited text list: "," and blanks separate, double quotes group.
    static QStringList splitDelimited(const QString& text, QChar delimiter = QLatin1Char(','));

    QString Edit_VPNCaps;

    TStringGrid& AdvStringGrid_VPNHead() { return m_grid; }
    const TStringGrid& AdvStringGrid_VPNHead() const { return m_grid; }
    IGridRules* rules() { return &m_rules; }

    // The table contract. The heads have no file of their own: they travel in sys.cfg as
    // VPN_CAPS, which hands them over on every read and asks for them before every write.
    QString tableName() const override { return QStringLiteral("Sys.cfg:vpn"); }
    void initTable() override { init_VPNGridClick(); }
    bool loadTable(const QString&) override { return true; }
    bool saveTable(const QString&) override { return true; }
    void applyTableLanguage() override { loadLangStrs(); }
    TGridProblems tableFindings() const override { return validateAll(); }
    TTableDescriptor describe() override;

private:
    TTableContext& m_ctx;
    TStringGrid m_grid;
    TGridRules m_rules;
};
