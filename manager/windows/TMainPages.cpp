#include "TMainPages.h"

#include "Form_TPRecordPaste.h"
#include "ITable.h"
#include "TDeviceSession.h"
#include "TFunctionTable.h"
#include "TGridModel.h"
#include "TGridView.h"
#include "TPortTable.h"
#include "TPrefixTable.h"
#include "TRadioRouteTable.h"
#include "TRoleRights.h"
#include "TRouteTable.h"
#include "TSkipTable.h"
#include "TSrvClassTable.h"
#include "TSysCfgFile.h"
#include "TWidgetUi.h"
#include "TWindowTexts.h"
#include "TWorkspace.h"
#include "TextKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Tab captions: the pack entry that words each (0: the VPN page, "VPN" in every language).
struct PageDef {
    const char* name;
    int key;
};
const PageDef kPages[TMainPages::PageCount] = {
    {"TabSheet_Port", Txt::Ports},
    {"TabSheet_Fun", Txt::FeatureCodes},
    {"TabSheet_Rtn", Txt::Routes},
    {"TabSheet_Srv", Txt::ServiceClasses},
    {"TabSheet_Skip", Txt::ServiceClassSkipTable},
    {"TabSheet_OFC", Txt::PrefixCodes},
    {"TabSheet_SIPType", Txt::SIPUserTypes},
    {"TabSheet_CentCfg", Txt::SIPParameters},
    {"TabSheet_TrustList", Txt::IPTrustList},
    {"TabSheet_HIVR", Txt::VoiceNavigation},
    {"TabSheet_SysCfg", Txt::HostSettings},
    {"TabSheet_ABD", Txt::AbbreviatedDialling},
    {"TabSheet_AuthPwd", Txt::PortablePasswords},
    {"TabSheet_Safety", Txt::Security},
    {"TabSheet_RadioRoute", Txt::RadioRoutes},
    {"TabSheet_VPN", 0},
};
} // namespace

TMainPages::TMainPages(TWorkspace& ws, TWidgetUi& ui, QTabWidget* tabs, QWidget* window)
    : QObject(window), m_ws(ws), m_ui(ui), m_tabs(tabs), m_window(window) {
    // The window's own settings (column widths) live beside the program's other settings.
    m_settings = new QSettings(m_ws.iniPath(QStringLiteral("window.ini")), QSettings::IniFormat, this);
    // The pages that are never shown live outside the tab bar: hidden tabs at its end break the
    // bar's scrolling, and later tabs could no longer be reached.
    m_hiddenPages = new QStackedWidget(m_tabs);
    m_hiddenPages->setObjectName(QStringLiteral("HiddenPages"));
    m_hiddenPages->hide();
    for (int p = 0; p < PageCount; ++p)
        newPage(Page(p), QString::fromLatin1(kPages[p].name),
                kPages[p].key ? QString() : QStringLiteral("VPN"));
    buildPortPage();
    {
        auto* row = new QHBoxLayout;
        m_funOpen = new QPushButton(m_pages[FunctionPage]);
        m_funSaveAs = new QPushButton(m_pages[FunctionPage]);
        m_funRestore = new QPushButton(m_pages[FunctionPage]);
        m_funRestore->setObjectName(QStringLiteral("Button16"));
        row->addWidget(m_funOpen);
        row->addWidget(m_funSaveAs);
        row->addWidget(m_funRestore);
        row->addStretch(1);
        static_cast<QVBoxLayout*>(m_pages[FunctionPage]->layout())->addLayout(row);
        connect(m_funOpen, &QPushButton::clicked, this, [this] { m_ws.functions().tefxButton1Click(); });
        connect(m_funSaveAs, &QPushButton::clicked, this, [this] { m_ws.functions().tefxButton5Click(); });
        connect(m_funRestore, &QPushButton::clicked, this, [this] { m_ws.functions().Button16Click(); });
    }
    newView(m_pages[FunctionPage], QStringLiteral("Fun_AdvStringGrid"));
    buildRoutePage();
    buildServicePage();
    newView(m_pages[SkipPage], QStringLiteral("AdvStringGrid_Skip"));
    {
        auto* hints = new QWidget(m_pages[SkipPage]);
        auto* hl = new QVBoxLayout(hints);
        hl->setContentsMargins(0, 0, 0, 0);
        for (QLabel*& l : m_skipHints)
            hl->addWidget(l = new QLabel(hints));
        m_pages[SkipPage]->layout()->addWidget(hints);
    }
    {
        // OFC_PopupMenu: its delete empties the prefix code under the cursor.
        TGridView* ofc = newView(m_pages[PrefixPage], QStringLiteral("OFC_AdvStringGrid"));
        ofc->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto* del = new QAction(ofc);
        del->setObjectName(QStringLiteral("N6"));
        connect(del, &QAction::triggered, this, [this] { m_ws.prefixes().N6Click(); });
        ofc->addAction(del);
    }
    newView(m_pages[SipTypePage], QStringLiteral("AdvStringGrid_SIPType"));
    buildSplitPage(SipParamPage, QStringLiteral("AdvStringGrid_centCfg_Dir"),
                   QStringLiteral("AdvStringGrid_centCfg_List"), m_sipLabels);
    newView(m_pages[TrustPage], QStringLiteral("AdvStringGrid_TrustList"));
    buildVoicePage();
    buildSplitPage(HostPage, QStringLiteral("AdvStringGrid_SysCfg_Dir"),
                   QStringLiteral("AdvStringGrid_SysCfg"));
    newView(m_pages[AbdPage], QStringLiteral("AdvStringGrid_ABD"));
    m_pwdWarning = new QLabel(m_pages[PasswordPage]);
    m_pwdWarning->setWordWrap(true);
    m_pages[PasswordPage]->layout()->addWidget(m_pwdWarning);
    m_showPasswords = new QCheckBox(m_pages[PasswordPage]);
    m_showPasswords->setObjectName(QStringLiteral("ShowPasswords"));
    m_pages[PasswordPage]->layout()->addWidget(m_showPasswords);
    TGridView* pwdView = newView(m_pages[PasswordPage], QStringLiteral("AdvStringGrid_AuthPwd"));
    connect(m_showPasswords, &QCheckBox::toggled, pwdView,
            [pwdView](bool on) { pwdView->gridModel()->setPasswordsShown(on); });
    buildSafetyPage();
    buildRadioRoutePage();
    buildVpnPage();

    // The status line's context menu acts on the grids' editing directly; the rights stay.
    auto addStatus = [this](const char* text, std::function<void()> f) {
        auto* a = new QAction(QString::fromLatin1(text), this);
        connect(a, &QAction::triggered, this, f);
        m_statusActions << a;
    };
    addStatus("setTPEditProperty_1", [this] { m_ws.ports().setGridEditable(false); });
    addStatus("setTPEditProperty_0", [this] { m_ws.ports().setGridEditable(true); });
    // The classic host-settings page is never shown; its groups have nothing to enable here.
    addStatus("setMainConfigEditProperty1", [] {});
    addStatus("setMainConfigEditProperty0", [] {});
    addStatus("test", [this] { m_ws.functions().setGridEditable(false); });
}

QString TMainPages::str(int n) const {
    return m_ws.str(n);
}

QWidget* TMainPages::newPage(Page p, const QString& name, const QString& caption) {
    auto* w = new QWidget(m_tabs);
    w->setObjectName(name);
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(4, 4, 4, 4);
    if (p < FirstHiddenPage)
        m_tabs->addTab(w, caption);
    else
        m_hiddenPages->addWidget(w);
    w->setWindowTitle(caption);
    m_pages[p] = w;
    return w;
}

QString TMainPages::pageCaption(Page p) const {
    const int i = m_tabs->indexOf(m_pages[p]);
    return i >= 0 ? m_tabs->tabText(i) : m_pages[p]->windowTitle();
}

void TMainPages::setPageCaption(Page p, const QString& caption) {
    m_pages[p]->setWindowTitle(caption);
    const int i = m_tabs->indexOf(m_pages[p]);
    if (i >= 0) m_tabs->setTabText(i, caption);
}

TGridView* TMainPages::newView(QWidget* page, const QString& name) {
    auto* v = new TGridView(page);
    v->setObjectName(name);
    v->setUi(&m_ui);
    v->language = [this] { return m_ws.lang(); };
    v->setSettings(m_settings);
    if (page->layout()) page->layout()->addWidget(v);
    return v;
}

TGridView* TMainPages::view(const QString& name) const {
    return m_tabs->findChild<TGridView*>(name);
}

void TMainPages::showGridCursor(TGridView* v) {
    if (TStringGrid* g = v->grid()) v->setCurrentGridCell(g->curCol(), g->curRow());
}

void TMainPages::buildSplitPage(Page p, const QString& left, const QString& right, QLabel** labels) {
    QWidget* page = m_pages[p];
    auto* split = new QSplitter(page);
    // The grids take the page's height; the labels keep one line below them.
    static_cast<QVBoxLayout*>(page->layout())->addWidget(split, 1);
    split->addWidget(newView(split, left));
    split->addWidget(newView(split, right));
    split->setStretchFactor(1, 3);
    if (labels) {
        auto* row = new QHBoxLayout;
        for (int i = 0; i < 3; ++i) {
            labels[i] = new QLabel(page);
            labels[i]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            row->addWidget(labels[i], i == 2 ? 1 : 0);
        }
        static_cast<QVBoxLayout*>(page->layout())->addLayout(row, 0);
    }
}

void TMainPages::buildVoicePage() {
    m_voice = new QPlainTextEdit(m_pages[VoicePage]);
    m_voice->setObjectName(QStringLiteral("Memo_HIVR"));
    m_pages[VoicePage]->layout()->addWidget(m_voice);
    connect(m_voice, &QPlainTextEdit::textChanged, this, [this] {
        if (m_refreshing) return;
        m_ws.sysCfg().setHivrText(m_voice->toPlainText());
        m_ws.changes().markModified();
    });
}

void TMainPages::buildSafetyPage() {
    QWidget* page = m_pages[SafetyPage];
    auto* grid = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* g = m_safetyGroups[i] = new QGroupBox(page);
        g->setObjectName(QStringLiteral("SafetyGroup%1").arg(i));
        auto* form = new QFormLayout(g);
        m_safetyNames[i] = new QLineEdit(g);
        m_safetyPwds[i] = new QLineEdit(g);
        m_safetyPwds[i]->setEchoMode(QLineEdit::Password);
        m_safetyNameLabels[i] = new QLabel(g);
        m_safetyPwdLabels[i] = new QLabel(g);
        form->addRow(m_safetyNameLabels[i], m_safetyNames[i]);
        form->addRow(m_safetyPwdLabels[i], m_safetyPwds[i]);
        grid->addWidget(g);
        connect(m_safetyNames[i], &QLineEdit::textEdited, this, [this, i](const QString& t) {
            m_ws.sysCfg().setUserName(i, t);
            m_ws.changes().markModified();
        });
        connect(m_safetyPwds[i], &QLineEdit::textEdited, this, [this, i](const QString& t) {
            m_ws.sysCfg().setPasswordField(i, t);
            m_ws.changes().markModified();
        });
    }
    static_cast<QVBoxLayout*>(page->layout())->addLayout(grid);
    static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

void TMainPages::bind() {
    // Every described grid of its own goes into the view of its name.
    for (ITable* t : m_ws.tables())
        for (const TGridDescriptor& g : t->describe().grids)
            if (TGridView* v = g.grid ? view(g.name) : nullptr) v->setGrid(g.grid);
    bindParamViews();
    m_bound = true;
    applyLanguage();
    refresh();
}

void TMainPages::refresh() {
    if (!m_bound) return;
    QScopedValueRollback<bool> guard(m_refreshing, true);
    TPortTable& ports = m_ws.ports();
    m_portFilter->clear();
    m_portFilter->addItems(ports.portTypeFilterItems());
    m_portFilter->setCurrentIndex(qMax(0, ports.portTypeFilterIndex()));
    fillPortLabels();
    refreshParamLabels();
    refreshRadioRoutePage();
    refreshVpnPage();
    TSysCfgFile& cfg = m_ws.sysCfg();
    if (m_voice->toPlainText() != cfg.hivrText()) m_voice->setPlainText(cfg.hivrText());
    for (int i = 0; i < 4; ++i) {
        m_safetyNames[i]->setText(cfg.userNames[i]);
        m_safetyPwds[i]->setText(cfg.passwordFields[i]);
    }
    updatePortMenu();
    applyRights();
}

void TMainPages::applyLanguage() {
    for (int p = 0; p < PageCount; ++p)
        if (kPages[p].key) setPageCaption(Page(p), str(kPages[p].key));
    m_portFilterLabel->setText(str(Txt::PortType));
    m_portGroup->setTitle(str(Txt::CurrentPort));
    m_portOpen->setText(str(Txt::OpenPortFile));
    m_portSaveAs->setText(str(Txt::SaveAs));
    m_funSaveAs->setText(str(Txt::SaveAs8));
    m_funOpen->setText(str(Txt::OpenFeatureFile));
    m_routeButtons[0]->setToolTip(str(Txt::AddRoute));
    m_routeButtons[1]->setToolTip(str(Txt::DeleteRoute));
    m_routeButtons[2]->setToolTip(str(Txt::ShowAllRoutes));
    m_routeButtons[3]->setText(str(Txt::RestoreDefaultRoutes));
    m_serviceRestore->setText(str(Txt::RestoreDefaultServiceClasses));
    const Txt::Key skipHints[] = {Txt::Row1TimeWindow, Txt::Row2WeekdaysOf, Txt::FromRow3Service,
                                  Txt::ReplacementClassesAre1, Txt::UpTo6TimeSlots};
    for (int i = 0; i < 5; ++i)
        m_skipHints[i]->setText(str(skipHints[i]));
    m_pwdWarning->setText(str(Txt::NoteChangedPortablePasswords));
    m_showPasswords->setText(str(Txt::ShowPasswords));
    m_radioLabels[0]->setText(str(Txt::LocalNumber));
    m_radioLabels[1]->setText(str(Txt::DirectRouteClasses));
    m_radioLabels[2]->setText(str(Txt::NoteDirectRouteClasses));
    m_radioButtons[0]->setText(str(Txt::Add));
    m_radioButtons[1]->setText(str(Txt::Delete863));
    // Safety page: super user (str_27, str_28, str_29), then administrator, maintenance and
    // ordinary (str_869 .. str_871) with the shared "user name" / "password" labels.
    m_safetyGroups[0]->setTitle(str(Txt::SuperUser));
    m_safetyNameLabels[0]->setText(str(Txt::UserName));
    m_safetyPwdLabels[0]->setText(str(Txt::Password));
    const Txt::Key safetyGroups[] = {Txt::SuperUser, Txt::Administrator, Txt::Maintenance, Txt::OrdinaryUser};
    for (int i = 1; i < 4; ++i) {
        m_safetyGroups[i]->setTitle(str(safetyGroups[i]));
        m_safetyNameLabels[i]->setText(str(Txt::UserName872));
        m_safetyPwdLabels[i]->setText(str(Txt::Password873));
    }
    m_actCopy->setText(str(Txt::CopyRecord));
    m_actPaste->setText(str(Txt::PasteRecord));
    m_actPasteNum->setText(str(Txt::PasteRecordsWithNumbering));
    m_actDelete->setText(str(Txt::DeleteRecords));
    for (const char* name : {"N5", "N_SrvClass_Delete"})
        if (auto* del = m_tabs->findChild<QAction*>(QString::fromLatin1(name)))
            del->setText(str(Txt::Delete));
    if (auto* del = m_tabs->findChild<QAction*>(QStringLiteral("N6"))) del->setText(str(Txt::Delete115));
    m_funRestore->setText(WindowTexts::text(WindowTexts::RestoreFunctions, m_ws.lang()));
    m_vpnButtons[0]->setText(str(Txt::TextGrid));
    m_vpnButtons[1]->setText(str(Txt::GridText));
    m_numbering->applyLanguage();
    refresh();
}

void TMainPages::applyRights() {
    const TRoleRights& r = m_ws.roles();
    const bool config = r.hasConfigEditRight();
    for (QPushButton* b : m_routeButtons)
        if (b != m_routeButtons[2]) b->setEnabled(config);
    m_serviceRestore->setEnabled(config);
    m_funRestore->setEnabled(config);
    for (const char* name : {"N5", "N_SrvClass_Delete", "N6"})
        if (auto* del = m_tabs->findChild<QAction*>(QString::fromLatin1(name))) del->setEnabled(config);
    m_voice->setReadOnly(!config);
    m_pages[SafetyPage]->setEnabled(r.hasSafetyEditRight());
    applyRadioRouteRights();
    applyVpnRights();
}

void TMainPages::showAllServiceEntries() {
    if (m_bound) m_ws.srvClasses().entryGrid().clearFilter();
}

void TMainPages::showAllPorts() {
    if (!m_bound) return;
    QScopedValueRollback<bool> guard(m_refreshing, true);
    m_ws.ports().portType_TeSComboBoxChange(0);
    m_portFilter->setCurrentIndex(0);
}

void TMainPages::downloadCommand(int slot) {
    if (m_session) m_session->downloadSlot(slot);
}

void TMainPages::uploadCommand(int slot) {
    if (m_session) m_session->uploadSlot(slot);
}

void TMainPages::rebootCommand() {
    if (m_session) m_session->rebootSwitch();
}

void TMainPages::logout() {
    if (m_session) m_session->logout();
}
