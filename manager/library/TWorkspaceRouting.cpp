// The routing tables' part of the workspace: routes, service classes and skip table, prefix codes,
// radio routes and the function table.
#include "TWorkspace.h"

#ifdef ZV_HAVE_ROUTING
#include "TFunctionTable.h"
#include "TPrefixTable.h"
#include "TRadioRouteTable.h"
#include "TRouteTable.h"
#include "TSkipTable.h"
#include "TSrvClassTable.h"

// Creates the six routing tables. The service-class table is given the route table, so it can read
// the route groups' names.
void TWorkspace::createRoutingTables() {
    m_routes = std::make_shared<TRouteTable>(m_context);
    m_srvClasses = std::make_shared<TSrvClassTable>(m_context, m_routes.get());
    m_skip = std::make_shared<TSkipTable>(m_context);
    m_prefixes = std::make_shared<TPrefixTable>(m_context);
    m_radioRoutes = std::make_shared<TRadioRouteTable>(m_context);
    m_functions = std::make_shared<TFunctionTable>(m_context);
    // Service classes show the route groups' names; they follow every change of them.
    m_routes->setGroupNamesChangedHandler([this] { m_srvClasses->SRV_refreshRtnGrpName_All(); });
    // The long-distance service-class text read from sys.cfg is put into the radio-route edit
    // fields through this hook.
    m_setRadioSrvClasses = [this](const QString& text) { m_radioRoutes->RADR_RadioRouteClassToEdits(text); };

    // The language switch reaches the six tables in the order in which they were created.
    m_languageHooks.push_back([this] {
        m_routes->applyLanguage();
        m_srvClasses->applyLanguage();
        m_skip->applyLanguage();
        m_prefixes->applyLanguage();
        m_radioRoutes->applyLanguage();
        m_functions->applyLanguage();
    });
    // The check lists the function table first even though it is created last; each table's
    // findings carry its file name.
    m_validators.push_back([this](QList<TLibraryProblem>& out) {
        appendProblems(out, QStringLiteral("Fun.csv"), m_functions->validateAll());
        appendProblems(out, QStringLiteral("Rtn.csv"), m_routes->validateAll());
        appendProblems(out, QStringLiteral("Srv.csv"), m_srvClasses->validateAll());
        appendProblems(out, QStringLiteral("OFC.csv"), m_prefixes->validateAll());
        appendProblems(out, QStringLiteral("RADR.csv"), m_radioRoutes->validateAll());
        appendProblems(out, QStringLiteral("Skip.csv"), m_skip->validateAll());
    });
    // Function codes are offered as numbers of kind Function, in column 1 of Fun.csv and with
    // their name. This lets the comparison across tables find clashes with port numbers and
    // abbreviated-dialling codes.
    m_numberSources.push_back({NumberKind::Function, [this] {
                                   QList<Number> out;
                                   for (const TFunctionTable::FunctionCode& f : m_functions->functionCodes())
                                       out.append({QStringLiteral("Fun.csv"), f.row, 1, f.code, f.name});
                                   return out;
                               }});
}

// Start-up leaves out the function table: it is filled by the library that is opened.
void TWorkspace::initRoutingTables() {
    m_routes->RtnInit_TeButtonClick();
    m_srvClasses->SrvInit_TeButtonClick();
    m_skip->SKIP_Init();
    m_prefixes->OFC_InitGrid();
    m_radioRoutes->RADR_Init();
}

void TWorkspace::bindRoutingFiles() {
    // Fun.csv, Rtn.csv and Srv.csv get no init step, only a load and a save.
    TLibraryFile& fun = libraryFile(QStringLiteral("Fun.csv"));
    fun.load = [this](const QString& path) { return m_functions->FUN_LoadCsv(path); };
    fun.save = [this](const QString& path) { return m_functions->saveCsv(path); };
    TLibraryFile& rtn = libraryFile(QStringLiteral("Rtn.csv"));
    rtn.load = [this](const QString& path) { return m_routes->RTN_LoadCsv(path); };
    rtn.save = [this](const QString& path) { return m_routes->saveCsv(path); };
    TLibraryFile& srv = libraryFile(QStringLiteral("Srv.csv"));
    srv.load = [this](const QString& path) { return m_srvClasses->SRV_LoadCsv(path); };
    srv.save = [this](const QString& path) { return m_srvClasses->saveCsv(path); };
    TLibraryFile& ofc = libraryFile(QStringLiteral("OFC.csv"));
    // The prefix grid is emptied before each load, so rows of the previous library cannot remain
    // below the new ones.
    ofc.load = [this](const QString& path) {
        m_prefixes->OFC_InitGrid();
        return m_prefixes->OFC_LoadCsv(path);
    };
    ofc.init = [this] { m_prefixes->OFC_InitGrid(); };
    ofc.save = [this](const QString& path) { return m_prefixes->OFC_save2Csv(path); };
    TLibraryFile& radr = libraryFile(QStringLiteral("RADR.csv"));
    radr.load = [this](const QString& path) { return m_radioRoutes->RADR_LoadCsv(path); };
    radr.init = [this] { m_radioRoutes->RADR_Init(); };
    radr.save = [this](const QString& path) { return m_radioRoutes->RADR_Save2Csv(path); };
    TLibraryFile& skip = libraryFile(QStringLiteral("Skip.csv"));
    skip.load = [this](const QString& path) { return m_skip->SKIP_LoadCsv(path); };
    skip.init = [this] { m_skip->SKIP_Init(); };
    skip.save = [this](const QString& path) { return m_skip->Skip_Save2Csv(path); };
}

#else

// Without the routing tables, all three steps are empty.
void TWorkspace::createRoutingTables() {}
void TWorkspace::initRoutingTables() {}
void TWorkspace::bindRoutingFiles() {}

#endif
