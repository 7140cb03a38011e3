// The routing tables' part of the workspace: routes, service classes and skip table, prefix codes,
// radio routes and the function table.
#include "TWorkspace.h"

#ifdef ZV_HAVE_ROUTING
#include "TRouteTable.h"

namespace {
void appendProblems(QList<TLibraryProblem>& out, const QString& table, const TGridProblems& problems) {
    for (const TGridProblem& p : problems)
        out.append({table, p.row, p.col, p.message});
}
} // namespace

void TWorkspace::createRoutingTables() {
    m_routes = std::make_shared<TRouteTable>(m_context);
    m_languageHooks.push_back([this] { m_routes->applyLanguage(); });
    m_validators.push_back([this](QList<TLibraryProblem>& out) {
        appendProblems(out, QStringLiteral("Rtn.csv"), m_routes->checkAll());
    });
}

void TWorkspace::initRoutingTables() {
    m_routes->RtnInit_TeButtonClick();
}

void TWorkspace::bindRoutingFiles() {
    TLibraryFile& rtn = libraryFile(QStringLiteral("Rtn.csv"));
    rtn.load = [this](const QString& path) { return m_routes->RTN_LoadCsv(path); };
    rtn.save = [this](const QString& path) { return m_routes->saveCsv(path); };
}

#else

void TWorkspace::createRoutingTables() {}
void TWorkspace::initRoutingTables() {}
void TWorkspace::bindRoutingFiles() {}

#endif
