// The host parameter page's binding.
#include "TGridView.h"
#include "TMainPages.h"
#include "TSYSCFG_Manage.h"
#include "TWorkspace.h"

// Each view is looked up by object name and skipped if the page lacks it; otherwise it is given
// the address of the host parameter table's grid.
void TMainPages::bindHostViews() {
    if (TGridView* v = view(QStringLiteral("AdvStringGrid_SysCfg_Dir")))
        v->setGrid(&m_ws.hostParams().AdvStringGrid_SysCfg_Dir());
    if (TGridView* v = view(QStringLiteral("AdvStringGrid_SysCfg")))
        v->setGrid(&m_ws.hostParams().AdvStringGrid_SysCfg());
}
