#pragma once
// The voice-navigation file "hivr.cfg" as a table of the library: its text is kept by the
// sys.cfg reader, which also writes it.
#include "ITable.h"
#include "TSysCfgFile.h"

class THivrFile : public ITable {
public:
    explicit THivrFile(TSysCfgFile& cfg) : m_cfg(cfg) {}

    QString tableName() const override { return QStringLiteral("hivr.cfg"); }
    void initTable() override { m_cfg.hivrLines.clear(); }
    bool loadTable(const QString& path) override { return m_cfg.openHIVRFile(path); }
    bool saveTable(const QString& path) override { return m_cfg.saveHIVRFile(path); }
    void applyTableLanguage() override {}
    TGridProblems tableFindings() const override { return {}; }
    QList<TStringGrid*> tableGrids() override { return {}; }

private:
    TSysCfgFile& m_cfg;
};
