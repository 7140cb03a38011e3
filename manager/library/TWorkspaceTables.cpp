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
    // One line per table. Registration order is the order of start-up, the language switch, the
    // library check and the comparison; the library's files are read and written in the order
    // the tables' descriptions give them. sys.cfg, hivr.cfg, the host parameters and the function
    // table are not initialised at start-up: they are filled by the library that is opened.
    auto& ports = registerTable(std::make_unique<TPortTable>(m_context));
    registerTable(std::make_unique<TFunctionTable>(m_context), false);
    auto& routes = registerTable(std::make_unique<TRouteTable>(m_context));
    auto& srvClasses = registerTable(std::make_unique<TSrvClassTable>(m_context, &routes));
    registerTable(std::make_unique<TPrefixTable>(m_context));
    auto& radioRoutes = registerTable(std::make_unique<TRadioRouteTable>(m_context));
    registerTable(std::make_unique<TSkipTable>(m_context));
    registerTable(std::make_unique<TSIPType_Manage>(m_context));
    auto& centCfg = registerTable(std::make_unique<TCentCFG_Manage>(m_context));
    auto& abd = registerTable(std::make_unique<TAbdTable>(m_context));
    registerTable(std::make_unique<TAuthPwdTable>(m_context));
    registerTable(std::make_unique<TTrustListTable>(m_context));
    auto& vpnHeads = registerTable(std::make_unique<TVpnHeadTable>(m_context));
    auto& sysCfg = registerTable(std::make_unique<TSysCfgFile>(m_context), false);
    registerTable(std::make_unique<TSYSCFG_Manage>(m_context), false);
    registerTable(std::make_unique<THivrFile>(m_context, sysCfg), false);

    // Hand-overs between tables.
    centCfg.setDictFile(iniPath(QStringLiteral("centcfgDict.dat")));
    // Service classes show the route groups' names; they follow every change of them.
    routes.setGroupNamesChangedHandler([&srvClasses] { srvClasses.SRV_refreshRtnGrpName_All(); });
    // Abbreviated-dialling codes must not clash with port numbers.
    abd.setPortNumbers([&ports] {
        QList<TPortNumber> numbers;
        const TStringGrid& g = ports.grid();
        const int col = ports.sysCol(TPField::telNos);
        if (col < 0) return numbers;
        for (int row = 1; row < g.rowCount(); ++row)
            if (!g.cell(col, row).isEmpty()) numbers.append({g.cell(0, row), g.cell(col, row)});
        return numbers;
    });
    // The VPN heads and the radio routes' long-distance service classes travel in sys.cfg.
    sysCfg.onVpnCaps = [&vpnHeads](const QString& text) { vpnHeads.setVpnCaps(text); };
    sysCfg.onRadioLongDistanceSrvCls = [&radioRoutes](const QString& text) {
        radioRoutes.RADR_RadioRouteClassToEdits(text);
    };
    sysCfg.beforeSave = [&vpnHeads] { vpnHeads.Button_VPNCaps_GirdToTextClick(); };
}

bool TWorkspace::wanLanInOneSegment() const {
    return table<TCentCFG_Manage>().isValidWanLanIP();
}
