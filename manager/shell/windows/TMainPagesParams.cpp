// The parameter and access pages' bindings: SIP user types, SIP parameters, IP trust list,
// abbreviated dialling and portable passwords.
#include "TAbdTable.h"
#include "TAuthPwdTable.h"
#include "TCentCFG_Manage.h"
#include "TGridView.h"
#include "TMainPages.h"
#include "TSIPType_Manage.h"
#include "TTrustListTable.h"
#include "TWorkspace.h"

#include <QLabel>

void TMainPages::bindParamViews() {
    // A name with no view on the pages is skipped silently; a found view is pointed at the table's
    // own grid.
    auto bindView = [this](const char* name, TStringGrid& grid) {
        if (TGridView* v = view(QString::fromLatin1(name))) v->setGrid(&grid);
    };
    bindView("AdvStringGrid_SIPType", m_ws.sipTypes().AdvStringGrid_SIPType());
    bindView("AdvStringGrid_centCfg_Dir", m_ws.centCfg().AdvStringGrid_centCfg_Dir());
    bindView("AdvStringGrid_centCfg_List", m_ws.centCfg().AdvStringGrid_centCfg_List());
    bindView("AdvStringGrid_TrustList", m_ws.trustList().AdvStringGrid_TrustList());
    bindView("AdvStringGrid_ABD", m_ws.abd().AdvStringGrid_ABD());
    bindView("AdvStringGrid_AuthPwd", m_ws.authPwd().AdvStringGrid_AuthPwd());
    // The SIP parameter table calls this whenever its label texts change, so the three labels are
    // re-read. Assigning replaces any callback set earlier.
    m_ws.centCfg().labelsChanged = [this] { refreshParamLabels(); };
}

void TMainPages::refreshParamLabels() {
    // The labels take the data type, the range and the third text straight from the table.
    // m_sipLabels must already be built before the first call, since each entry is dereferenced.
    m_sipLabels[0]->setText(m_ws.centCfg().TeLabel_IAD_DataType());
    m_sipLabels[1]->setText(m_ws.centCfg().TeLabel_IAD_Range());
    m_sipLabels[2]->setText(m_ws.centCfg().Label5());
}
