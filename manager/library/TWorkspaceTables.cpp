// The tables of a library: each is created and registered here once, and the few hand-overs
// between tables are joined here.
#include "TWorkspace.h"

#include "Checks.h"
#include "TAbdTable.h"
#include "TAuthPwdTable.h"
#include "TCentCFG_Manage.h"
#include "TFunctionTable.h"
#include "THivrFile.h"
#include "TPortTable.h"
#include "TPrefixTable.h"
#include "TRadioRouteTable.h"
#include "TRouteTable.h"
#include "TSIPType_Manage.h"
#include "TSYSCFG_Manage.h"
#include "TSkipTable.h"
#include "TSrvClassTable.h"
#include "TSysCfgFile.h"
#include "TTrustListTable.h"
#include "TVpnHeadTable.h"

#include <algorithm>

void TWorkspace::createTables() {
    m_ports = std::make_unique<TPortTable>(m_context);
    m_functions = std::make_unique<TFunctionTable>(m_context);
    m_routes = std::make_unique<TRouteTable>(m_context);
    m_srvClasses = std::make_unique<TSrvClassTable>(m_context, m_routes.get());
    m_prefixes = std::make_unique<TPrefixTable>(m_context);
    m_radioRoutes = std::make_unique<TRadioRouteTable>(m_context);
    m_skip = std::make_unique<TSkipTable>(m_context);
    m_sipTypes = std::make_unique<TSIPType_Manage>(m_context);
    m_centCfg = std::make_unique<TCentCFG_Manage>(m_context);
    m_abd = std::make_unique<TAbdTable>(m_context);
    m_authPwd = std::make_unique<TAuthPwdTable>(m_context);
    m_trustList = std::make_unique<TTrustListTable>(m_context);
    m_vpnHeads = std::make_unique<TVpnHeadTable>(m_context);
    m_hostParams = std::make_unique<TSYSCFG_Manage>(m_context);
    m_sysCfg = std::make_unique<TSysCfgFile>(m_context);
    m_hivr = std::make_unique<THivrFile>(m_context, *m_sysCfg);

    // Registration order is the order of start-up, the language switch, the library check and the
    // comparison.
    // sys.cfg, hivr.cfg, the host parameters and the function table are not initialised at
    // start-up: they are filled by the library that is opened.
    registerTable(TTableId::Ports, *m_ports, true);
    registerTable(TTableId::Functions, *m_functions, false);
    registerTable(TTableId::Routes, *m_routes, true);
    registerTable(TTableId::SrvClasses, *m_srvClasses, true);
    registerTable(TTableId::Prefixes, *m_prefixes, true);
    registerTable(TTableId::RadioRoutes, *m_radioRoutes, true);
    registerTable(TTableId::Skip, *m_skip, true);
    registerTable(TTableId::SipTypes, *m_sipTypes, true);
    registerTable(TTableId::CentCfg, *m_centCfg, true);
    registerTable(TTableId::Abd, *m_abd, true);
    registerTable(TTableId::AuthPwd, *m_authPwd, true);
    registerTable(TTableId::TrustList, *m_trustList, true);
    registerTable(TTableId::VpnHeads, *m_vpnHeads, true);
    registerTable(TTableId::SysCfg, *m_sysCfg, false);
    registerTable(TTableId::HostParams, *m_hostParams, false);
    registerTable(TTableId::Hivr, *m_hivr, false);

    // Hand-overs between tables.
    m_centCfg->setDictFile(iniPath(QStringLiteral("centcfgDict.dat")));
    // Service classes show the route groups' names; they follow every change of them.
    m_routes->setGroupNamesChangedHandler([this] { m_srvClasses->SRV_refreshRtnGrpName_All(); });
    // Abbreviated-dialling codes must not clash with port numbers.
    m_abd->setPortNumbers([this] {
        QList<TPortNumber> numbers;
        const TStringGrid& g = m_ports->grid();
        const int col = m_ports->sysCol(TPField::telNos);
        if (col < 0) return numbers;
        for (int row = 1; row < g.rowCount(); ++row)
            if (!g.cell(col, row).isEmpty()) numbers.append({g.cell(0, row), g.cell(col, row)});
        return numbers;
    });
    // The VPN heads and the radio routes' long-distance service classes travel in sys.cfg.
    m_sysCfg->onVpnCaps = [this](const QString& text) { m_vpnHeads->setVpnCaps(text); };
    m_sysCfg->onRadioLongDistanceSrvCls = [this](const QString& text) {
        m_radioRoutes->RADR_RadioRouteClassToEdits(text);
    };
    m_sysCfg->beforeSave = [this] { m_vpnHeads->Button_VPNCaps_GirdToTextClick(); };
}

void TWorkspace::registerTable(TTableId id, ITable& table, bool initAtStart) {
    m_registry.add(id, table);
    if (initAtStart) m_initAtStart.push_back(&table);
}

bool TWorkspace::wanLanInOneSegment() const {
    return m_centCfg->isValidWanLanIP();
}

TPortTable& TWorkspace::ports() {
    return *m_ports;
}
TRouteTable& TWorkspace::routes() {
    return *m_routes;
}
TSrvClassTable& TWorkspace::srvClasses() {
    return *m_srvClasses;
}
TSkipTable& TWorkspace::skip() {
    return *m_skip;
}
TPrefixTable& TWorkspace::prefixes() {
    return *m_prefixes;
}
TRadioRouteTable& TWorkspace::radioRoutes() {
    return *m_radioRoutes;
}
TFunctionTable& TWorkspace::functions() {
    return *m_functions;
}
TSIPType_Manage& TWorkspace::sipTypes() {
    return *m_sipTypes;
}
TCentCFG_Manage& TWorkspace::centCfg() {
    return *m_centCfg;
}
TAbdTable& TWorkspace::abd() {
    return *m_abd;
}
TAuthPwdTable& TWorkspace::authPwd() {
    return *m_authPwd;
}
TTrustListTable& TWorkspace::trustList() {
    return *m_trustList;
}
TVpnHeadTable& TWorkspace::vpnHeads() {
    return *m_vpnHeads;
}
TSysCfgFile& TWorkspace::sysCfg() {
    return *m_sysCfg;
}
TSYSCFG_Manage& TWorkspace::hostParams() {
    return *m_hostParams;
}
