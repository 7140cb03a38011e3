#include "TMain_Form.h"

#include "FileNames.h"
#include "TCompareCommands.h"
#include "TCompare_Form.h"
#include "TDeviceSession.h"
#include "TFindBar.h"
#include "TGridUndo.h"
#include "TGridView.h"
#include "TLanguage_Pack.h"
#include "TLogin_Form.h"
#include "TMainPages.h"
#include "TManage_DataLib.h"
#include "TMessage_Form.h"
#include "TMusic_Form.h"
#include "TPortTable.h"
#include "TRoleRights.h"
#include "TWidgetUi.h"
#include "TWindowTexts.h"
#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"
#include "dudor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QUndoStack>
#include <QVBoxLayout>

#include <array>

namespace {
// Toolbar buttons, left to right, with the language string of each caption.
struct ToolDef {
    const char* name;
    Txt::Key key;
};
} // namespace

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

    // The remote-maintenance control and the session that drives it.
    // The session words the control's warnings and shows them.
    m_mtc = new dudor(this);
    m_session = new TDeviceSession(m_ws, *m_mtc, this);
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
            const QString text =
                TextFill::fill(str(Txt::LibraryDownloadedTo), QChar('A' + task - TDeviceSession::DownloadA),
                               QDir::toNativeSeparators(lib.slotDir(lib.LibName)));
            m_ui.statusText(text);
            m_ui.info(text);
        }
    });
    // What the switch now holds is what the tables show: nothing of it is unsaved.
    connect(m_session, &TDeviceSession::tablesUploaded, this, [this] { m_ws.changes().librarySaved(); });
    // A running transfer can be stopped from its progress box.
    TMessage_Form* box = m_ui.progressBox();
    connect(m_session, &TDeviceSession::transferStarted, box, [this, box] {
        box->setCancelText(m_ws.str(Txt::Cancel1026));
        box->setCancelVisible(true);
    });
    connect(m_session, &TDeviceSession::sequenceEnded, box, [box] { box->setCancelVisible(false); });
    connect(box, &TMessage_Form::cancelRequested, m_session, &TDeviceSession::cancel);
    m_music = new TMusic_Form(m_ws, this);
    m_music->setSession(m_session);
    m_compare = new TCompareCommands(m_ws, m_ui, *m_pages, *m_session, *m_mtc, this);
    QToolButton* compareBtn = addTool(QStringLiteral("Compare"), m_compare->buildMenu(this));
    connect(compareBtn, &QToolButton::clicked, compareBtn, &QToolButton::showMenu);
    connect(addTool(QStringLiteral("Check")), &QToolButton::clicked, m_compare, &TCompareCommands::showCheck);
    buildEditMenu();

    // Role 0 while the window is created: every right until a login says otherwise.
    m_roleListener = m_ws.roles().addListener([this](const TRoleRights&) { roleChanged(); });
    m_ws.roles().refreshRoleRight(0);
    resize(1180, 760);
}

TMain_Form::~TMain_Form() {
    if (m_qtTranslator) QCoreApplication::removeTranslator(m_qtTranslator);
    m_ws.roles().removeListener(m_roleListener);
    m_ws.onLanguageApplied = nullptr;
    m_ws.onCaptionChanged = nullptr;
    m_ws.changes().onModifiedChanged = nullptr;
    m_ws.onTablesShown = nullptr;
    m_ui.setStatusSink(nullptr);
    m_ui.setMainWindow(nullptr);
}

QString TMain_Form::str(int n) const {
    return m_ws.str(n);
}

QToolButton* TMain_Form::addTool(const QString& name, QMenu* menu) {
    // The language pass words the button, as every caption of the window.
    QToolBar* bar = findChild<QToolBar*>(QStringLiteral("ToolBar"));
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    if (menu) {
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    bar->addWidget(b);
    return b;
}

QMenu* TMain_Form::slotMenu(const QString& name, const std::function<void(int)>& action) {
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    for (int i = 0; i < 4; ++i) {
        QAction* a = menu->addAction(QString(QChar('A' + i)));
        connect(a, &QAction::triggered, this, [action, i] { action(i); });
    }
    m_menus << menu;
    return menu;
}

void TMain_Form::buildToolBar() {
    auto* bar = addToolBar(QStringLiteral("tools"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    TManage_DataLib& lib = m_ws.dataLib();

    bar->addSeparator();
    connect(addTool(QStringLiteral("Login")), &QToolButton::clicked, this, [this] { m_login->showLogin(); });
    connect(addTool(QStringLiteral("Reboot")), &QToolButton::clicked, this,
            [this] { m_pages->rebootCommand(); });
    bar->addSeparator();
    QMenu* open = slotMenu(QStringLiteral("OpenMenu"), [this, &lib](int i) {
        if (!mayReplaceLibrary()) return;
        lib.openLocalLib(i);
        refreshPages();
    });
    // Any folder, and the folders opened or saved last.
    open->addSeparator();
    QAction* openFolder = open->addAction(QString());
    openFolder->setObjectName(QStringLiteral("OpenFolder"));
    connect(openFolder, &QAction::triggered, this, &TMain_Form::openLibraryFolder);
    QMenu* recent = open->addMenu(QString());
    recent->setObjectName(QStringLiteral("RecentMenu"));
    connect(recent, &QMenu::aboutToShow, this, [this, recent] {
        recent->clear();
        for (const QString& dir : recentLibraries())
            connect(recent->addAction(QDir::toNativeSeparators(dir)), &QAction::triggered, this,
                    [this, dir] { openLink(dir); });
    });
    QToolButton* openBtn = addTool(QStringLiteral("OpenLib"), open);
    connect(openBtn, &QToolButton::clicked, openBtn, &QToolButton::showMenu);
    QMenu* save = slotMenu(QStringLiteral("SaveMenu"), [&lib](int i) { lib.saveLocalLib(i); });
    save->addSeparator();
    QAction* saveAs = save->addAction(QString());
    saveAs->setObjectName(QStringLiteral("SaveAs"));
    connect(saveAs, &QAction::triggered, this, [this] { saveLibraryAs(); });
    // The button itself saves back to where the open library came from (Ctrl+S too); the local
    // libraries and another folder are in its menu.
    connect(addTool(QStringLiteral("SaveLib"), save), &QToolButton::clicked, this, &TMain_Form::saveLibrary);
    // A download ends by opening the slot library: the question comes before the transfer, and
    // after the check that there is a login to download with.
    QMenu* down = slotMenu(QStringLiteral("DownloadMenu"), [this](int i) {
        if (!m_session->isLoggedIn() || mayReplaceLibrary()) m_pages->downloadCommand(i);
    });
    QToolButton* downBtn = addTool(QStringLiteral("Download"), down);
    connect(downBtn, &QToolButton::clicked, downBtn, &QToolButton::showMenu);
    // An upload shows what it changes on the switch first (see TCompareCommands).
    QMenu* up = slotMenu(QStringLiteral("UploadMenu"), [this](int i) { m_compare->uploadWithPreview(i); });
    QToolButton* upBtn = addTool(QStringLiteral("Upload"), up);
    connect(upBtn, &QToolButton::clicked, upBtn, &QToolButton::showMenu);
    connect(addTool(QStringLiteral("Export")), &QToolButton::clicked, this, [&lib] { lib.exportLib(); });
    connect(addTool(QStringLiteral("Import")), &QToolButton::clicked, this, [this, &lib] {
        if (!mayReplaceLibrary()) return;
        lib.importLib();
        refreshPages();
    });
    bar->addSeparator();
    connect(addTool(QStringLiteral("Music")), &QToolButton::clicked, this,
            [this] { m_music->startCommand(); });
    connect(addTool(QStringLiteral("Exit")), &QToolButton::clicked, this, &QWidget::close);
    auto* lang = new QMenu(this);
    lang->setObjectName(QStringLiteral("LangMenu"));
    const char* const langNames[] = {"N7", "N8", "N_Lan_Big5"};
    for (int i = 0; i < 3; ++i) {
        QAction* a = lang->addAction(QString());
        a->setObjectName(QString::fromLatin1(langNames[i]));
        connect(a, &QAction::triggered, this, [this, i] { setLanguage(i); });
    }
    QToolButton* langBtn = addTool(QStringLiteral("Language"), lang);
    connect(langBtn, &QToolButton::clicked, langBtn, &QToolButton::showMenu);
}

void TMain_Form::buildEditMenu() {
    m_undo = new TGridUndo(m_ws.changes(), this);
    // A record paste stores the copied port's passwords for the ports it fills.
    TPortPasswordStore& passwords = m_ws.ports().passwordStore();
    m_undo->steps().watchState({[&passwords] { return passwords.values(); },
                                [&passwords](const QVector<QString>& v) { passwords.setValues(v); }});
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("EditMenu"));
    QAction* undo = menu->addAction(QString());
    undo->setObjectName(QStringLiteral("Undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = menu->addAction(QString());
    redo->setObjectName(QStringLiteral("Redo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The shortcuts work wherever the window has the focus, not only while the menu is open; an
    // open cell editor keeps Ctrl+Z for its own text.
    addAction(undo);
    addAction(redo);
    connect(undo, &QAction::triggered, m_undo, &TGridUndo::undo);
    connect(redo, &QAction::triggered, m_undo, &TGridUndo::redo);
    // Greyed while there is nothing to undo or redo. An action still under way (a cell just
    // typed) is not on the stack yet: undo stays offered while the tables have unsaved edits.
    auto update = [this, undo, redo] {
        undo->setEnabled(m_undo->stack()->canUndo() || m_undo->steps().hasPending());
        redo->setEnabled(m_undo->stack()->canRedo());
    };
    connect(m_undo->stack(), &QUndoStack::indexChanged, this, update);
    connect(m_undo->stack(), &QUndoStack::cleanChanged, this, update);
    connect(menu, &QMenu::aboutToShow, this, update);
    update();
    QToolButton* edit = addTool(QStringLiteral("Edit"), menu);
    connect(edit, &QToolButton::clicked, edit, &QToolButton::showMenu);
}

void TMain_Form::buildStatus() {
    const int widths[3] = {200, 200, 50};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        m_panels[i]->setFixedWidth(widths[i]);
        statusBar()->addWidget(m_panels[i]);
    }
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TMain_Form::tick);
    m_clock->start();
    tick();
}

void TMain_Form::tick() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale loc;
    m_panels[0]->setText(loc.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         loc.toString(now.time(), QLocale::LongFormat));
}

QString TMain_Form::statusPanelText(int panel) const {
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

QToolButton* TMain_Form::toolButton(const QString& name) const {
    return findChild<QToolButton*>(name);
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

void TMain_Form::openLink(const QString& link) {
    QString path = link.trimmed();
    if (path.isEmpty()) return;
    if (!QDir(path).exists()) {
        m_ui.messageBox(IUserInterface::MsgKind::Error,
                        str(Txt::LibraryFolderNotFound) + QLatin1Char(':') + path, QString(),
                        IUserInterface::Yes);
        return;
    }
    // The library manager reads "<folder>tp.csv": a folder named without its final separator
    // would send it next to the folder instead of into it.
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\'))) path += QLatin1Char('/');
    if (!mayReplaceLibrary()) return;
    m_ws.dataLib().openLibFromDir(path);
    refreshPages();
}

void TMain_Form::receiveLink(const QString& link) {
    m_linkLog << QStringLiteral("recev link Msg:") + link;
    // A later start is the user looking for this window: it comes to the front, from minimized too.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    openLink(link);
}

void TMain_Form::updateTitle() {
    // A leading "*" while the working library holds edits that are not saved.
    setWindowTitle((m_ws.changes().isModified() ? QStringLiteral("*") : QString()) + m_ws.caption());
}

bool TMain_Form::mayReplaceLibrary() {
    return m_ws.changes().mayReplace(m_ui, WindowTexts::text(WindowTexts::ReplaceUnsaved, m_ws.lang()));
}

QStringList TMain_Form::recentLibraries() const {
    QSettings window(m_ws.iniPath(QStringLiteral("window.ini")), QSettings::IniFormat);
    QStringList dirs;
    for (const QString& dir : window.value(QStringLiteral("Recent/Libraries")).toStringList())
        if (QDir(dir).exists()) dirs << dir;
    return dirs;
}

void TMain_Form::rememberLibrary() {
    const TManage_DataLib& lib = m_ws.dataLib();
    if (lib.opened().source != TOpenedLibrary::Source::Folder) return;
    const QString dir = QDir::cleanPath(lib.opened().name);
    // The staging folder of archives and language changes is nobody's library.
    if (dir == QDir::cleanPath(lib.stagingDir())) return;
    QSettings window(m_ws.iniPath(QStringLiteral("window.ini")), QSettings::IniFormat);
    QStringList dirs = window.value(QStringLiteral("Recent/Libraries")).toStringList();
    if (!dirs.isEmpty() && dirs.first() == dir) return;
    dirs.removeAll(dir);
    dirs.prepend(dir);
    constexpr int kRecent = 8;
    window.setValue(QStringLiteral("Recent/Libraries"), dirs.mid(0, kRecent));
}

void TMain_Form::openLibraryFolder() {
    const QString dir =
        m_chooseFolder ? m_chooseFolder()
                       : QFileDialog::getExistingDirectory(this, str(Txt::OpenLibraryFolder), m_ws.dataDir());
    if (!dir.isEmpty()) openLink(dir);
}

void TMain_Form::refreshPages() {
    rememberLibrary();
    updateTitle();
    if (m_ws.tablesVisible() && m_tabs->isHidden()) showTables();
    m_pages->refresh();
}

void TMain_Form::setLanguage(int n) {
    if (m_ws.setLanguage(n)) refreshPages();
}

void TMain_Form::applyQtTranslation() {
    // Qt's own texts (message-box buttons, file dialogs) in the language of the active pack.
    const int id = m_ws.langId();
    const QString locale = id == 0 ? QStringLiteral("zh_CN") : id == 2 ? QStringLiteral("zh_TW") : QString();
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator);
        delete m_qtTranslator;
        m_qtTranslator = nullptr;
    }
    if (locale.isEmpty()) return;
    auto* t = new QTranslator(this);
    if (t->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(t);
        m_qtTranslator = t;
    } else {
        delete t;
    }
}

void TMain_Form::applyLanguage() {
    applyQtTranslation();
    if (m_greeting) m_statusLine->setText(str(Txt::Welcome));
    // Toolbar: str_77 .. str_87 are exit, login, download, upload, open, save, reboot, export,
    // import, music, language.
    static const ToolDef tools[] = {
        {"Exit", Txt::Exit},         {"Login", Txt::Login},          {"Download", Txt::Download},
        {"Upload", Txt::Upload},     {"OpenLib", Txt::OpenLibrary},  {"SaveLib", Txt::SaveLibrary},
        {"Reboot", Txt::Reboot},     {"Export", Txt::ExportLibrary}, {"Import", Txt::ImportLibrary},
        {"Music", Txt::UploadMusic}, {"Language", Txt::Language}};
    for (const ToolDef& t : tools)
        if (QToolButton* b = toolButton(QString::fromLatin1(t.name))) b->setText(str(t.key));
    // The compare and check commands, added after the first wave of the packs.
    if (QToolButton* b = toolButton(QStringLiteral("Compare"))) b->setText(m_ws.str(Txt::Compare1218));
    if (QToolButton* b = toolButton(QStringLiteral("Check"))) b->setText(m_ws.str(Txt::Check));
    if (QToolButton* b = toolButton(QStringLiteral("Edit")))
        b->setText(WindowTexts::text(WindowTexts::EditMenu, m_ws.lang()));
    for (const auto& [name, id] :
         {std::pair{"Undo", WindowTexts::Undo}, std::pair{"Redo", WindowTexts::Redo}})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name)))
            a->setText(WindowTexts::text(id, m_ws.lang()));
    using SlotKeys = std::array<Txt::Key, 4>; // the slots A to D
    auto relabel = [this](const QString& menu, const SlotKeys& keys) {
        if (auto* m = findChild<QMenu*>(menu)) {
            const QList<QAction*> acts = m->actions();
            for (int i = 0; i < acts.size() && i < 4; ++i)
                acts[i]->setText(str(keys[i]));
        }
    };
    relabel(QStringLiteral("DownloadMenu"),
            {Txt::DownloadLibraryA, Txt::DownloadLibraryB, Txt::DownloadLibraryC, Txt::DownloadLibraryD});
    relabel(QStringLiteral("UploadMenu"),
            {Txt::UploadToLibraryA, Txt::UploadToLibraryB, Txt::UploadToLibraryC, Txt::UploadToLibraryD});
    relabel(QStringLiteral("OpenMenu"),
            {Txt::OpenLocalLibraryA, Txt::OpenLocalLibraryB, Txt::OpenLocalLibraryC, Txt::OpenLocalLibraryD});
    relabel(QStringLiteral("SaveMenu"), {Txt::SaveToLocalLibraryA, Txt::SaveToLocalLibraryB,
                                         Txt::SaveToLocalLibraryC, Txt::SaveToLocalLibraryD});
    if (auto* a = findChild<QAction*>(QStringLiteral("SaveAs"))) a->setText(str(Txt::SaveAs1030));
    if (auto* a = findChild<QAction*>(QStringLiteral("OpenFolder"))) a->setText(str(Txt::OpenFolder));
    if (auto* m = findChild<QMenu*>(QStringLiteral("RecentMenu"))) m->setTitle(str(Txt::RecentLibraries));
    if (auto* m = findChild<QMenu*>(QStringLiteral("LangMenu"))) {
        const int keys[] = {Txt::SimplifiedChinese, Txt::English117, Txt::TraditionalChinese};
        const QList<QAction*> acts = m->actions();
        for (int i = 0; i < acts.size() && i < 3; ++i)
            acts[i]->setText(str(keys[i]));
    }
    m_pages->applyLanguage();
    m_findBar->applyLanguage(m_ws.lang());
    m_login->applyLanguage();
    m_music->applyLanguage();
    roleChanged();
}

bool TMain_Form::saveLibrary() {
    const TOpenedLibrary& opened = m_ws.dataLib().opened();
    if (opened.source == TOpenedLibrary::Source::Slot) {
        // The slot folder mirrors the switch: a save goes where the user says, never into it.
        const int slot = QStringLiteral("abcd").indexOf(opened.name.right(1));
        return saveLibraryAs(TextFill::fill(str(Txt::SaveLibraryDownloadedFrom), QChar('A' + qMax(0, slot))));
    }
    m_pages->showAllServiceEntries();
    const bool ok = m_ws.dataLib().saveOpenLibrary();
    if (ok) m_ui.statusText(str(Txt::LibraryHasBeenSaved));
    refreshPages();
    return ok;
}

bool TMain_Form::saveLibraryAs(const QString& title) {
    if (!m_ws.dataLib().isLibOpen()) {
        m_ui.warning(str(Txt::NoLibraryIsOpen));
        return false;
    }
    const QString dir =
        m_chooseFolder ? m_chooseFolder()
                       : QFileDialog::getExistingDirectory(
                             this, title.isEmpty() ? str(Txt::FolderToSaveLibraryIn) : title, m_ws.dataDir());
    if (dir.isEmpty()) return false;
    m_pages->showAllServiceEntries();
    const bool ok = m_ws.dataLib().saveLibtoDir(FileNames::withSlash(dir));
    if (ok) m_ui.statusText(str(Txt::LibraryHasBeenSaved));
    refreshPages();
    return ok;
}

bool TMain_Form::confirmClose() {
    if (m_ws.changes().isModified()) {
        // Unsaved edits: save them, leave them, or stay (the default).
        switch (m_ui.messageBox(IUserInterface::MsgKind::Question, str(Txt::LibraryHasEditsThat), QString(),
                                IUserInterface::Save | IUserInterface::Discard | IUserInterface::Cancel)) {
        case IUserInterface::Save:
            return saveLibrary();
        case IUserInterface::Discard:
            return true;
        default:
            return false;
        }
    }
    // Nothing unsaved: the question warns of no loss.
    return m_ui.messageBox(IUserInterface::MsgKind::Question, str(Txt::ExitNow), QString(),
                           IUserInterface::Yes | IUserInterface::No) == IUserInterface::Yes;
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
