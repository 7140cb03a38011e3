// The system configuration files' part of the workspace: sys.cfg with its accounts and version,
// hivr.cfg, and the host parameters read through their dictionary.
#include "TWorkspace.h"

#ifdef ZV_HAVE_LIBCONFIG
#include "TSYSCFG_Manage.h"
#include "TStringGrid.h"
#include "TSysCfgFile.h"

// Creates the sys.cfg reader and the host-parameter table, then connects the reader's three
// callbacks to hooks that the other table groups set. Each hook is tested before it is called, so
// when a group is not built, its callback does nothing instead of calling an empty function.
void TWorkspace::createConfigTables() {
    m_sysCfg = std::make_shared<TSysCfgFile>(m_context);
    m_hostParams = std::make_shared<TSYSCFG_Manage>(m_context);
    m_sysCfg->onVpnCaps = [this](const QString& text) {
        if (m_setVpnCaps) m_setVpnCaps(text);
    };
    m_sysCfg->onRadioLongDistanceSrvCls = [this](const QString& text) {
        if (m_setRadioSrvClasses) m_setRadioSrvClasses(text);
    };
    m_sysCfg->beforeSave = [this] {
        if (m_vpnGridToText) m_vpnGridToText();
    };
    // Host-parameter findings are filed under "sys.cfg" with their grid row and column, so the
    // library check lists them with that file rather than under a table name of their own.
    m_validators.push_back([this](QList<TLibraryProblem>& out) {
        for (const TGridProblem& p : m_hostParams->validateAll())
            out.append({QStringLiteral("sys.cfg"), p.row, p.col, p.message});
    });
}

void TWorkspace::initConfigTables() {}

// Joins the library's configuration files to the reader. "Sys.cfg" gets no init step, while
// hivr.cfg's init empties the voice text, so a library without that file does not keep the
// previous library's lines.
void TWorkspace::bindConfigFiles() {
    TLibraryFile& cfg = libraryFile(QStringLiteral("Sys.cfg"));
    cfg.load = [this](const QString& path) { return m_sysCfg->openCfgFile(path); };
    cfg.save = [this](const QString& path) { return m_sysCfg->saveCfgFile(path); };
    TLibraryFile& hivr = libraryFile(QStringLiteral("hivr.cfg"));
    hivr.load = [this](const QString& path) { return m_sysCfg->openHIVRFile(path); };
    hivr.init = [this] { m_sysCfg->hivrLines.clear(); };
    hivr.save = [this](const QString& path) { return m_sysCfg->saveHIVRFile(path); };
    // The host parameters are read through a dictionary plus the sys.cfg path, and saved back into
    // that same sys.cfg path.
    m_fileSet.hostParams.load = [this](const QString& dictionary, const QString& cfgPath) {
        return m_hostParams->LoadFromCFG(dictionary, cfgPath);
    };
    m_fileSet.hostParams.init = [this] { m_hostParams->Init(); };
    // After an open or a save, the host-parameter list's cursor moves to column 1 but keeps its
    // current row.
    m_fileSet.refreshPos.push_back([this] {
        TStringGrid& list = m_hostParams->AdvStringGrid_SysCfg();
        list.setCursor(1, list.curRow());
    });
    m_fileSet.hostParams.save = [this](const QString& cfgPath) { return m_hostParams->save2CFG(cfgPath); };
}

#else

// Without libconfig, all three steps are empty, so the workspace still builds and simply has none
// of these tables.
void TWorkspace::createConfigTables() {}
void TWorkspace::initConfigTables() {}
void TWorkspace::bindConfigFiles() {}

#endif
