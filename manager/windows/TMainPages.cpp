/*
 * Builds and keeps up the main window's pages, one for each table whose descriptor names a page.
 * Shown pages go in the tab bar and hidden ones in a hidden stacked widget. The constructor
 * creates every page, then lays out each one either through its table's build function from
 * pageBindings or with one grid view per described grid. bind attaches the grids to the views by
 * name, sets m_bound and then words and fills the widgets; refresh and several commands do nothing
 * before that. While m_refreshing is true the voice editor's handler does not write back, and
 * refresh, applyLanguage and applyRights reach controls by the members the build functions set.
 */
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

#include <algorithm>

TMainPages::TMainPages(TWorkspace& ws, TWidgetUi& ui, QTabWidget* tabs, QWidget* window)
    : QObject(window), m_ws(ws), m_ui(ui), m_tabs(tabs), m_window(window) {
    // The window's own settings (column widths) live beside the program's other settings.
    m_settings = new QSettings(m_ws.iniPath(QStringLiteral("window.ini")), QSettings::IniFormat, this);
    // The pages that are never shown live outside the tab bar: hidden tabs at its end break the
    // bar's scrolling, and later tabs could no longer be reached.
    m_hiddenPages = new QStackedWidget(m_tabs);
    // A fixed object name lets the hidden pages' holder be found by name.
    m_hiddenPages->setObjectName(QStringLiteral("HiddenPages"));
    m_hiddenPages->hide();
    // A page per table that describes one, in the places the descriptions give, the shown ones
    // first; then each page's binding: its table's own, else a view per described grid.
    for (ITable* t : m_ws.tables()) {
        // Each table is asked for its descriptor, and one without a page name gets no page.
        const TTableDescriptor d = t->describe();
        if (!d.page.name.isEmpty()) m_pageDefs.append({d.id, d.page});
    }
    // Shown pages come before hidden ones, each group ordered by place, and the stable sort keeps
    // table order on ties. For example, (hidden, 0), (shown, 2) and (shown, 1) end as (shown, 1),
    // (shown, 2), (hidden, 0).
    std::stable_sort(m_pageDefs.begin(), m_pageDefs.end(), [](const PageDef& a, const PageDef& b) {
        return a.page.shown != b.page.shown ? a.page.shown : a.page.place < b.page.place;
    });
    // Every page exists before any binding runs, since the build functions look pages up by table
    // id through page().
    for (const PageDef& def : m_pageDefs)
        newPage(def);
    const QHash<QString, void (TMainPages::*)()> bindings = pageBindings();
    for (const PageDef& def : m_pageDefs) {
        // A table with a build function gets only that function, and no automatic views.
        if (const auto bindPage = bindings.value(def.table)) {
            (this->*bindPage)();
            continue;
        }
        // Grids whose descriptor carries no grid get no view.
        for (const TGridDescriptor& g : m_ws.table(def.table).describe().grids)
            if (g.grid) newView(page(def.table), g.name);
    }
    buildStatusActions();
}

void TMainPages::buildStatusActions() {
    // The status line's context menu acts on the grids' editing directly; the rights stay.
    auto addStatus = [this](const char* text, std::function<void()> f) {
        auto* a = new QAction(QString::fromLatin1(text), this);
        connect(a, &QAction::triggered, this, f);
        m_statusActions << a;
    };
    addStatus("setTPEditProperty_1", [this] { m_ws.table<TPortTable>().setGridEditable(false); });
    addStatus("setTPEditProperty_0", [this] { m_ws.table<TPortTable>().setGridEditable(true); });
    // The classic host-settings page is never shown; its groups have nothing to enable here.
    addStatus("setMainConfigEditProperty1", [] {});
    addStatus("setMainConfigEditProperty0", [] {});
    // The action named "test" makes the function table's grid not editable.
    addStatus("test", [this] { m_ws.table<TFunctionTable>().setGridEditable(false); });
}

// Table ids missing from this map give a null member pointer through value(), and the constructor
// then makes one view per grid.
QHash<QString, void (TMainPages::*)()> TMainPages::pageBindings() {
    // By table id: the pages that show more than a view per grid.
    return {
        {QStringLiteral("ports"), &TMainPages::buildPortPage},
        {QStringLiteral("functions"), &TMainPages::buildFunctionPage},
        {QStringLiteral("routes"), &TMainPages::buildRoutePage},
        {QStringLiteral("srvClasses"), &TMainPages::buildServicePage},
        {QStringLiteral("skip"), &TMainPages::buildSkipPage},
        {QStringLiteral("prefixes"), &TMainPages::buildPrefixPage},
        {QStringLiteral("centCfg"), &TMainPages::buildSipParamPage},
        {QStringLiteral("hivr"), &TMainPages::buildVoicePage},
        {QStringLiteral("hostParams"), &TMainPages::buildHostPage},
        {QStringLiteral("authPwd"), &TMainPages::buildPasswordPage},
        {QStringLiteral("sysCfg"), &TMainPages::buildSafetyPage},
        {QStringLiteral("radioRoutes"), &TMainPages::buildRadioRoutePage},
        {QStringLiteral("vpnHeads"), &TMainPages::buildVpnPage},
    };
}

void TMainPages::buildFunctionPage() {
    QWidget* fun = page(QStringLiteral("functions"));
    auto* row = new QHBoxLayout;
    m_funOpen = new QPushButton(fun);
    m_funSaveAs = new QPushButton(fun);
    m_funRestore = new QPushButton(fun);
    m_funRestore->setObjectName(QStringLiteral("Button16"));
    row->addWidget(m_funOpen);
    row->addWidget(m_funSaveAs);
    row->addWidget(m_funRestore);
    row->addStretch(1);
    // The cast holds because newPage gives every page a QVBoxLayout. The button row goes in before
    // the view, so it sits above the grid.
    static_cast<QVBoxLayout*>(fun->layout())->addLayout(row);
    connect(m_funOpen, &QPushButton::clicked, this, [this] { m_ws.table<TFunctionTable>().tefxButton1Click(); });
    connect(m_funSaveAs, &QPushButton::clicked, this, [this] { m_ws.table<TFunctionTable>().tefxButton5Click(); });
    connect(m_funRestore, &QPushButton::clicked, this, [this] { m_ws.table<TFunctionTable>().Button16Click(); });
    newView(fun, QStringLiteral("Fun_AdvStringGrid"));
}

void TMainPages::buildSkipPage() {
    QWidget* skip = page(QStringLiteral("skip"));
    newView(skip, QStringLiteral("AdvStringGrid_Skip"));
    auto* hints = new QWidget(skip);
    auto* hl = new QVBoxLayout(hints);
    hl->setContentsMargins(0, 0, 0, 0);
    // The hint labels sit below the grid; applyLanguage words five of them.
    for (QLabel*& l : m_skipHints)
        hl->addWidget(l = new QLabel(hints));
    skip->layout()->addWidget(hints);
}

void TMainPages::buildPrefixPage() {
    // OFC_PopupMenu: its delete empties the prefix code under the cursor.
    TGridView* ofc = newView(page(QStringLiteral("prefixes")), QStringLiteral("OFC_AdvStringGrid"));
    // ActionsContextMenu makes the view's own actions its context menu. The name N6 lets
    // applyLanguage and applyRights find the action with findChild on m_tabs.
    ofc->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* del = new QAction(ofc);
    del->setObjectName(QStringLiteral("N6"));
    connect(del, &QAction::triggered, this, [this] { m_ws.table<TPrefixTable>().N6Click(); });
    ofc->addAction(del);
}

// The three labels below the split grids are stored in m_sipLabels.
void TMainPages::buildSipParamPage() {
    buildSplitPage(page(QStringLiteral("centCfg")), QStringLiteral("AdvStringGrid_centCfg_Dir"),
                   QStringLiteral("AdvStringGrid_centCfg_List"), m_sipLabels);
}

// The host parameters page has the same split of two grids but no labels.
void TMainPages::buildHostPage() {
    buildSplitPage(page(QStringLiteral("hostParams")), QStringLiteral("AdvStringGrid_SysCfg_Dir"),
                   QStringLiteral("AdvStringGrid_SysCfg"));
}

void TMainPages::buildPasswordPage() {
    QWidget* pwd = page(QStringLiteral("authPwd"));
    m_pwdWarning = new QLabel(pwd);
    m_pwdWarning->setWordWrap(true);
    pwd->layout()->addWidget(m_pwdWarning);
    m_showPasswords = new QCheckBox(pwd);
    m_showPasswords->setObjectName(QStringLiteral("ShowPasswords"));
    pwd->layout()->addWidget(m_showPasswords);
    TGridView* pwdView = newView(pwd, QStringLiteral("AdvStringGrid_AuthPwd"));
    // The lambda's context is pwdView, so the connection ends with the view. The box switches the
    // model between stars and passwords.
    connect(m_showPasswords, &QCheckBox::toggled, pwdView,
            [pwdView](bool on) { pwdView->gridModel()->setPasswordsShown(on); });
}

QString TMainPages::str(int n) const {
    return m_ws.str(n);
}

void TMainPages::newPage(const PageDef& def) {
    // Every page starts as a child of m_tabs, and m_hiddenPages is one too, so findChild on m_tabs
    // reaches views and actions on hidden pages as well.
    auto* w = new QWidget(m_tabs);
    w->setObjectName(def.page.name);
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(4, 4, 4, 4);
    // The caption is worded with the other texts when the language is applied.
    if (def.page.shown)
        m_tabs->addTab(w, QString());
    else
        m_hiddenPages->addWidget(w);
    // Pages are keyed by table id, and page() returns null for an id with no page.
    m_pages.insert(def.table, w);
}

QWidget* TMainPages::page(const QString& table) const {
    return m_pages.value(table);
}

QList<QWidget*> TMainPages::pages() const {
    QList<QWidget*> out;
    // The list follows the sorted definitions, shown pages first.
    for (const PageDef& def : m_pageDefs)
        out << m_pages.value(def.table);
    return out;
}

int TMainPages::shownPageCount() const {
    return int(std::count_if(m_pageDefs.begin(), m_pageDefs.end(), [](const PageDef& d) { return d.page.shown; }));
}

QString TMainPages::pageCaption(const QString& table) const {
    QWidget* p = page(table);
    const int i = m_tabs->indexOf(p);
    // A hidden page has no tab, so its caption is the window title, which setPageCaption sets for
    // every page.
    return i >= 0 ? m_tabs->tabText(i) : p->windowTitle();
}

void TMainPages::setPageCaption(QWidget* p, const QString& caption) {
    p->setWindowTitle(caption);
    const int i = m_tabs->indexOf(p);
    if (i >= 0) m_tabs->setTabText(i, caption);
}

TGridView* TMainPages::newView(QWidget* page, const QString& name) {
    auto* v = new TGridView(page);
    v->setObjectName(name);
    v->setUi(&m_ui);
    // The language pack is asked for at each call, so a view always uses the workspace's current
    // language.
    v->language = [this] { return m_ws.lang(); };
    v->setSettings(m_settings);
    // A view is added to the page's layout only if the page has one. buildSplitPage makes the
    // splitter the parent and adds its views itself.
    if (page->layout()) page->layout()->addWidget(v);
    return v;
}

TGridView* TMainPages::view(const QString& name) const {
    // Returns the first view of that object name under the tabs, or null if there is none.
    return m_tabs->findChild<TGridView*>(name);
}

void TMainPages::showGridCursor(TGridView* v) {
    // Moves the view's cursor to the grid's current cell; a view with no grid is left alone.
    if (TStringGrid* g = v->grid()) v->setCurrentGridCell(g->curCol(), g->curRow());
}

void TMainPages::buildSplitPage(QWidget* page, const QString& left, const QString& right, QLabel** labels) {
    auto* split = new QSplitter(page);
    // The grids take the page's height; the labels keep one line below them.
    static_cast<QVBoxLayout*>(page->layout())->addWidget(split, 1);
    split->addWidget(newView(split, left));
    split->addWidget(newView(split, right));
    // Only the right pane has a stretch factor, so when the splitter widens the right grid takes
    // the extra width.
    split->setStretchFactor(1, 3);
    if (labels) {
        auto* row = new QHBoxLayout;
        // labels must point to at least three entries. The third label takes the row's spare
        // width.
        for (int i = 0; i < 3; ++i) {
            labels[i] = new QLabel(page);
            labels[i]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            row->addWidget(labels[i], i == 2 ? 1 : 0);
        }
        static_cast<QVBoxLayout*>(page->layout())->addLayout(row, 0);
    }
}

void TMainPages::buildVoicePage() {
    m_voice = new QPlainTextEdit(page(QStringLiteral("hivr")));
    m_voice->setObjectName(QStringLiteral("Memo_HIVR"));
    page(QStringLiteral("hivr"))->layout()->addWidget(m_voice);
    connect(m_voice, &QPlainTextEdit::textChanged, this, [this] {
        // Writes done by refresh itself are not sent back to the table or marked as changes.
        if (m_refreshing) return;
        m_ws.table<TSysCfgFile>().setHivrText(m_voice->toPlainText());
        m_ws.changes().markModified();
    });
}

void TMainPages::buildSafetyPage() {
    QWidget* page = this->page(QStringLiteral("sysCfg"));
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
        // textEdited fires only for the user's edits, not for setText in refresh, so these
        // handlers need no m_refreshing check. Each captures its group number i by value.
        connect(m_safetyNames[i], &QLineEdit::textEdited, this, [this, i](const QString& t) {
            m_ws.table<TSysCfgFile>().setUserName(i, t);
            m_ws.changes().markModified();
        });
        connect(m_safetyPwds[i], &QLineEdit::textEdited, this, [this, i](const QString& t) {
            m_ws.table<TSysCfgFile>().setPasswordField(i, t);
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
    // applyLanguage already ends with refresh, so refresh runs twice on binding.
    refresh();
}

void TMainPages::refresh() {
    // Before bind the grids are not attached, so nothing is filled.
    if (!m_bound) return;
    // The guard puts m_refreshing back to its earlier value when refresh returns.
    QScopedValueRollback<bool> guard(m_refreshing, true);
    TPortTable& ports = m_ws.table<TPortTable>();
    m_portFilter->clear();
    m_portFilter->addItems(ports.portTypeFilterItems());
    // qMax turns an index of -1, as for no match, into the first item.
    m_portFilter->setCurrentIndex(qMax(0, ports.portTypeFilterIndex()));
    fillPortLabels();
    refreshParamLabels();
    refreshRadioRoutePage();
    refreshVpnPage();
    TSysCfgFile& cfg = m_ws.table<TSysCfgFile>();
    // Setting the text only when it differs keeps an unchanged editor's cursor and undo history,
    // which setPlainText would reset.
    if (m_voice->toPlainText() != cfg.hivrText()) m_voice->setPlainText(cfg.hivrText());
    for (int i = 0; i < 4; ++i) {
        m_safetyNames[i]->setText(cfg.userNames[i]);
        m_safetyPwds[i]->setText(cfg.passwordFields[i]);
    }
    updatePortMenu();
    // Rights are applied last, after every widget has its content.
    applyRights();
}

void TMainPages::applyLanguage() {
    for (const PageDef& def : m_pageDefs)
        setPageCaption(page(def.table), str(def.page.captionKey));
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
    // One key for each of the five skip hint labels, in order.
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
    // Safety page: super user, then administrator, maintenance and ordinary with the shared
    // "user name" / "password" labels.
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
    // Actions that are not found are skipped.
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

// Route button 2 (show all routes) is left out of the loop, so it stays enabled without the
// configuration right. The safety page follows the safety right only.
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
    page(QStringLiteral("sysCfg"))->setEnabled(r.hasSafetyEditRight());
    applyRadioRouteRights();
    applyVpnRights();
}

void TMainPages::showAllServiceEntries() {
    // Does nothing before bind.
    if (m_bound) m_ws.table<TSrvClassTable>().entryGrid().clearFilter();
}

void TMainPages::showAllPorts() {
    if (!m_bound) return;
    // m_refreshing is held true while the filter goes back to its first item, so handlers that
    // check it ignore this change.
    QScopedValueRollback<bool> guard(m_refreshing, true);
    m_ws.table<TPortTable>().portType_TeSComboBoxChange(0);
    m_portFilter->setCurrentIndex(0);
}

void TMainPages::downloadCommand(int slot) {
    // Each device command is ignored while there is no session.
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
