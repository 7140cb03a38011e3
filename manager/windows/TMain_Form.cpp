// TMain_Form: the window's frame, the control and the session, the find bar, the first show and the
// title. The toolbar and the status bar are in TMain_FormToolBar.cpp, the library commands in
// TMain_FormLibrary.cpp, the language in TMain_FormLanguage.cpp.
#include "TMain_Form.h"

#include "TCompareCommands.h"
#include "TCompare_Form.h"
#include "TDeviceSession.h"
#include "TFindBar.h"
#include "TGridView.h"
#include "TLogin_Form.h"
#include "TMainPages.h"
#include "TManage_DataLib.h"
#include "TMessage_Form.h"
#include "TMusic_Form.h"
#include "TRoleRights.h"
#include "TWidgetUi.h"
#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"
#include "dudor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TMain_Form::TMain_Form(TWorkspace& ws, TWidgetUi& ui, QWidget* parent)
    : QMainWindow(parent), m_ws(ws), m_ui(ui) {
    setObjectName(QStringLiteral("TMain_Form"));
    setWindowTitle(m_ws.caption());
    m_ui.setMainWindow(this);

    auto* central = new QWidget(this);
    auto* lay = new QVBoxLayout(central);
    lay->setContentsMargins(4, 2, 4, 2);
    // The greeting is worded with the language, until the first status replaces it.
    m_statusLine = new QLabel(central);
    m_statusLine->setObjectName(QStringLiteral("StatusLine"));
    m_statusLine->setFrameShape(QFrame::StyledPanel);
    m_statusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusLine->setContextMenuPolicy(Qt::ActionsContextMenu);
    lay->addWidget(m_statusLine);
    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    m_tabs->hide(); // until a library is opened
    lay->addWidget(m_tabs, 1);
    m_findBar = new TFindBar(central);
    lay->addWidget(m_findBar);
    lay->addStretch(0);
    setCentralWidget(central);
    m_ui.setStatusSink([this](const QString& text) {
        m_greeting = false;
        m_statusLine->setText(text);
    });

    buildToolBar();
    buildStatus();
    m_pages = new TMainPages(m_ws, m_ui, m_tabs, this);
    buildShortcuts();
    m_findBar->searchesHiddenRows = [this](const TGridView* v) {
        return v == m_pages->view(QStringLiteral("AdvStringGrid1"));
    };
    m_findBar->liftFilter = [this](TGridView* v) {
        if (v == m_pages->view(QStringLiteral("AdvStringGrid1"))) m_pages->showAllPorts();
    };
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (m_findBar->isHidden()) return;
        if (TGridView* v = findTarget())
            m_findBar->openOn(v);
        else
            m_findBar->closeBar();
    });
    for (QAction* a : m_pages->statusLineActions())
        m_statusLine->addAction(a);

    buildSession();
    QToolButton* compareBtn = addTool(QStringLiteral("Compare"), m_compare->buildMenu(this));
    connect(compareBtn, &QToolButton::clicked, compareBtn, &QToolButton::showMenu);
    connect(addTool(QStringLiteral("Check")), &QToolButton::clicked, m_compare, &TCompareCommands::showCheck);
    buildEditMenu();

    // Role 0 while the window is created: every right until a login says otherwise.
    m_roleListener = m_ws.roles().addListener([this](const TRoleRights&) { roleChanged(); });
    m_ws.roles().refreshRoleRight(0);
    resize(1180, 760);
}

void TMain_Form::buildShortcuts() {
    // Ctrl+F finds in the grid of the page shown; the port page also searches the ports its type
    // filter hides.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &TMain_Form::openFindBar);
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, &TMain_Form::saveLibrary);
    // Ctrl+Tab / Ctrl+PgDn and Ctrl+Shift+Tab / Ctrl+PgUp go to the next and the previous page,
    // round the end, also while a grid has the focus (which would take them as cursor keys).
    for (const auto& [keys, step] :
         {std::pair{QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1},
          std::pair{QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                        QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
                    -1}}) {
        for (const QKeySequence& key : keys) {
            auto* page = new QShortcut(key, this);
            connect(page, &QShortcut::activated, this, [this, step = step] {
                if (m_tabs->isHidden() || m_tabs->count() == 0) return;
                m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + m_tabs->count()) % m_tabs->count());
            });
        }
    }
}

void TMain_Form::buildSession() {
    // The remote-maintenance control and the session that drives it.
    // The session words the control's warnings and shows them.
    m_mtc = new dudor(this);
    m_session = new TDeviceSession(m_ws.deviceSessionParts(), *m_mtc, this);
    m_pages->setSession(m_session);
    m_login = new TLogin_Form(m_ws, this);
    connect(m_login, &TLogin_Form::loginRequested, m_session,
            [this](const QString& host, int port, const QString& user, const QString& pwd) {
                m_mtc->setRemotePort(port);
                m_session->login(host, user, pwd);
            });
    connect(m_session, &TDeviceSession::loginWaitChanged, m_login, &TLogin_Form::showWait);
    connect(m_session, &TDeviceSession::loggedIn, m_login, &TLogin_Form::loginSucceeded);
    // A finished download opens the slot library, and says where it went.
    connect(m_session, &TDeviceSession::sequenceEnded, this, [this](int task, bool ok) {
        refreshPages();
        if (ok && task >= TDeviceSession::DownloadA && task < TDeviceSession::DownloadA + 4) {
            const TManage_DataLib& lib = m_ws.dataLib();
            const QString text = TextFill::fill(str(Txt::LibraryDownloadedTo), QChar('A' + task - TDeviceSession::DownloadA), QDir::toNativeSeparators(lib.slotDir(lib.opened().slot)));
            m_ui.statusWorded([this, task, dir = QDir::toNativeSeparators(lib.slotDir(lib.opened().slot))] {
                return TextFill::fill(str(Txt::LibraryDownloadedTo), QChar('A' + task - TDeviceSession::DownloadA), dir);
            });
            m_ui.info(text);
        }
    });
    // What the switch now holds is what the tables show: nothing of it is unsaved.
    connect(m_session, &TDeviceSession::tablesUploaded, this, [this] { m_ws.changes().librarySaved(); });
    m_music = new TMusic_Form(m_ws, this);
    m_music->setSession(m_session);
    m_compare = new TCompareCommands(m_ws, m_ui, *m_pages, *m_session, *m_mtc, this);
    // A running transfer can be stopped from its progress box: a sequence of the session, or the
    // download of a slot to compare it.
    TMessage_Form* box = m_ui.progressBox();
    const auto offerCancel = [this, box] {
        box->setCancelText(m_ws.str(Txt::Cancel1026));
        box->setCancelVisible(true);
    };
    const auto withdrawCancel = [box] { box->setCancelVisible(false); };
    connect(m_session, &TDeviceSession::transferStarted, box, offerCancel);
    connect(m_session, &TDeviceSession::sequenceEnded, box, withdrawCancel);
    connect(m_compare, &TCompareCommands::downloadStarted, box, offerCancel);
    connect(m_compare, &TCompareCommands::downloadEnded, box, withdrawCancel);
    connect(box, &TMessage_Form::cancelRequested, m_session, &TDeviceSession::cancel);
    connect(box, &TMessage_Form::cancelRequested, m_compare, &TCompareCommands::cancelDownload);
}

TMain_Form::~TMain_Form() {
    if (m_qtTranslator) QCoreApplication::removeTranslator(m_qtTranslator);
    m_ws.roles().removeListener(m_roleListener);
    m_ws.onLanguageApplied = nullptr;
    m_ws.onCaptionChanged = nullptr;
    m_ws.changes().onModifiedChanged = nullptr;
    m_ws.onTablesShown = nullptr;
    m_ws.dataLib().onOpenNotes = nullptr;
    m_ui.setStatusSink(nullptr);
    m_ui.setMainWindow(nullptr);
}

QString TMain_Form::str(int n) const {
    return m_ws.str(n);
}

void TMain_Form::roleChanged() {
    if (m_ws.lang()) m_panels[1]->setText(m_ws.roles().roleDisplayText(*m_ws.lang()));
    m_pages->applyRights();
}

void TMain_Form::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) QTimer::singleShot(0, this, &TMain_Form::firstShow);
}

void TMain_Form::firstShow() {
    if (m_shown) return;
    m_shown = true;
    m_ws.onLanguageApplied = [this] { applyLanguage(); };
    m_ws.onCaptionChanged = [this](const QString&) { updateTitle(); };
    m_ws.changes().onModifiedChanged = [this](bool) { updateTitle(); };
    m_ws.onTablesShown = [this] { showTables(); };
    // What the tables said while reading a library is one list, the check's, not a box each.
    m_ws.dataLib().onOpenNotes = [this] { m_compare->showCheck(); };
    m_ws.start();
    m_pages->bind();
    openLink(m_startLink);
    refreshPages();
}

TGridView* TMain_Form::findTarget() const {
    if (m_tabs->isHidden() || !m_tabs->currentWidget()) return nullptr;
    QList<TGridView*> views;
    for (TGridView* v : m_tabs->currentWidget()->findChildren<TGridView*>())
        if (v->isVisible()) views << v;
    if (views.isEmpty()) return nullptr;
    // The grid the user is in, else the one last searched, else the page's first.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* v = qobject_cast<TGridView*>(w); v && views.contains(v)) return v;
    if (views.contains(m_findBar->target())) return m_findBar->target();
    return views.first();
}

void TMain_Form::openFindBar() {
    if (TGridView* v = findTarget()) m_findBar->openOn(v);
}

void TMain_Form::showTables() {
    m_tabs->show();
    m_tabs->setCurrentIndex(0);
}

void TMain_Form::updateTitle() {
    // A leading "*" while the working library holds edits that are not saved.
    setWindowTitle((m_ws.changes().isModified() ? QStringLiteral("*") : QString()) + m_ws.caption());
}

void TMain_Form::refreshPages() {
    rememberLibrary();
    updateTitle();
    if (m_ws.tablesVisible() && m_tabs->isHidden()) showTables();
    m_pages->refresh();
}

void TMain_Form::closeEvent(QCloseEvent* event) {
    if (!m_closeConfirmed && !confirmClose()) {
        event->ignore();
        return;
    }
    m_closeConfirmed = true;
    m_ws.saveLanguageChoice();
    m_pages->logout();
    event->accept();
}
