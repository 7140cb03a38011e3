// TMain_Form: the toolbar with its slot menus and the edit menu, and the status bar with the clock.
#include "TMain_Form.h"

#include "TCompareCommands.h"
#include "TDeviceSession.h"
#include "TGridUndo.h"
#include "TLogin_Form.h"
#include "TMainPages.h"
#include "TManage_DataLib.h"
#include "TMusic_Form.h"
#include "TPortTable.h"
#include "TWorkspace.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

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
    TPortPasswordStore& passwords = m_ws.table<TPortTable>().passwordStore();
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
