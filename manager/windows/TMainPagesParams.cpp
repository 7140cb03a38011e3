// The parameter and access pages' bindings: SIP user types, SIP parameters, IP trust list,
// abbreviated dialling, portable passwords, host parameters and the VPN heads (a page that is never
// shown; the heads travel in the system configuration file).
#include "TAbdTable.h"
#include "TAuthPwdTable.h"
#include "TCentCFG_Manage.h"
#include "TGridView.h"
#include "TMainPages.h"
#include "TRoleRights.h"
#include "TSIPType_Manage.h"
#include "TSYSCFG_Manage.h"
#include "TTrustListTable.h"
#include "TVpnHeadTable.h"
#include "TWorkspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

void TMainPages::bindParamViews() {
    auto bindView = [this](const char* name, TStringGrid& grid) {
        if (TGridView* v = view(QString::fromLatin1(name))) v->setGrid(&grid);
    };
    // The dictionaries' directory grids go beside their tables' grids.
    bindView("AdvStringGrid_centCfg_Dir", m_ws.table<TCentCFG_Manage>().AdvStringGrid_centCfg_Dir());
    bindView("AdvStringGrid_SysCfg_Dir", m_ws.table<TSYSCFG_Manage>().AdvStringGrid_SysCfg_Dir());
    m_ws.table<TCentCFG_Manage>().labelsChanged = [this] { refreshParamLabels(); };
}

void TMainPages::refreshParamLabels() {
    m_sipLabels[0]->setText(m_ws.table<TCentCFG_Manage>().TeLabel_IAD_DataType());
    m_sipLabels[1]->setText(m_ws.table<TCentCFG_Manage>().TeLabel_IAD_Range());
    m_sipLabels[2]->setText(m_ws.table<TCentCFG_Manage>().Label5());
}

void TMainPages::buildVpnPage() {
    QWidget* page = this->page(QStringLiteral("vpnHeads"));
    newView(page, QStringLiteral("AdvStringGrid_VPNHead"));
    auto* row = new QHBoxLayout;
    m_vpnText = new QLineEdit(page);
    m_vpnText->setObjectName(QStringLiteral("Edit_VPNCaps"));
    row->addWidget(m_vpnText, 1);
    const char* names[2] = {"Button_VPNCaps_TextToGrid", "Button_VPNCaps_GirdToText"};
    for (int i = 0; i < 2; ++i) {
        m_vpnButtons[i] = new QPushButton(page);
        m_vpnButtons[i]->setObjectName(QString::fromLatin1(names[i]));
        row->addWidget(m_vpnButtons[i]);
    }
    static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
    connect(m_vpnText, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_ws.table<TVpnHeadTable>().Edit_VPNCaps = text;
        m_ws.changes().markModified();
    });
    connect(m_vpnButtons[0], &QPushButton::clicked, this,
            [this] { m_ws.table<TVpnHeadTable>().Button_VPNCaps_TextToGridClick(); });
    connect(m_vpnButtons[1], &QPushButton::clicked, this, [this] {
        m_ws.table<TVpnHeadTable>().Button_VPNCaps_GirdToTextClick();
        refreshVpnPage();
    });
}

void TMainPages::refreshVpnPage() {
    const QString& text = m_ws.table<TVpnHeadTable>().Edit_VPNCaps;
    if (m_vpnText->text() != text) m_vpnText->setText(text);
}

void TMainPages::applyVpnRights() {
    // The grid's cells need the configuration-edit right; so does filling them from the text.
    const bool config = m_ws.roles().hasConfigEditRight();
    m_vpnText->setReadOnly(!config);
    m_vpnButtons[0]->setEnabled(config);
}
