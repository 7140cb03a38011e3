#pragma once
// The voice-navigation file "hivr.cfg" as a table of the library: its text is kept by the
// sys.cfg reader, which also writes it.
#include "ITable.h"
#include "TLanguage_Pack.h"
#include "TStringGrid.h"
#include "TSysCfgFile.h"
#include "TextKeys.h"

class THivrFile : public ITable {
public:
    THivrFile(TTableContext& ctx, TSysCfgFile& cfg) : m_ctx(ctx), m_cfg(cfg) {}

    QString tableName() const override { return QStringLiteral("hivr.cfg"); }
    void initTable() override { m_cfg.hivrLines.clear(); }
    bool loadTable(const QString& path) override { return m_cfg.openHIVRFile(path); }
    bool saveTable(const QString& path) override { return m_cfg.saveHIVRFile(path); }
    void applyTableLanguage() override {}
    TGridProblems tableFindings() const override { return {}; }
    TTableDescriptor describe() override {
        // The voice text has an edit field of its own; the grid, a row per line, is built for the
        // comparison.
        TGridDescriptor lines{QStringLiteral("Memo_HIVR"), {}, 0};
        lines.build = [this](TStringGrid& g) {
            const QStringList& text = m_cfg.hivrLines;
            g.setSize(2, int(text.size()) + 1);
            if (m_ctx.lang)
                g.setRowTexts(0, {m_ctx.lang->str(Txt::Line), m_ctx.lang->str(Txt::VoiceNavigation)});
            for (int i = 0; i < text.size(); ++i)
                g.setRowTexts(i + 1, {QString::number(i + 1), text.at(i)});
        };
        lines.key = {0};
        lines.presence = {1};
        lines.fields = {1};
        TTableDescriptor d{QStringLiteral("hivr.cfg"), 75, {lines}, QStringLiteral("hivr")};
        using M = TLibraryFileRow::Missing;
        using S = TLibraryFileRow::OnSwitch;
        d.files = {{6, "hivr.cfg", "hivr.cfg", M::Init, M::Init, 0, false, S::Shared, "hivr.cfg", "hivr.cfg", false, 6, "hivr.cfg", true}};
        d.page = {QStringLiteral("TabSheet_HIVR"), 75, 9};
        return d;
    }

private:
    TTableContext& m_ctx;
    TSysCfgFile& m_cfg;
};
