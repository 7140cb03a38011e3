#pragma once
// The main window: toolbar with the library, transfer and language commands, the status line,
// the tab pages of the tables (hidden until a library is opened), the status bar with the clock
// and the role, and the progress box. Every decision is made by the workspace and its tables;
// this class only shows them and forwards the user's commands.
#include <QMainWindow>
#include <QStringList>

#include <functional>

class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class QToolButton;
class QTranslator;
class TFindBar;
class TGridUndo;
class TGridView;
class TMainPages;
class TWidgetUi;
class TWorkspace;
class TLogin_Form;
class TMusic_Form;
class TDeviceSession;
class TCompareCommands;
class dudor;

class TMain_Form : public QMainWindow {
    Q_OBJECT
public:
    TMain_Form(TWorkspace& ws, TWidgetUi& ui, QWidget* parent = nullptr);
    ~TMain_Form() override;

    // The folder named on the command line, opened when the window is first shown.
    void setStartLink(const QString& link) { m_startLink = link; }
    // Opens a link (a library folder) as the command line and the hand-off do.
    void openLink(const QString& link);
    // The link log of the hand-off: one line per link received from a later start, which also
    // brings the window to the front (restored when minimized).
    const QStringList& linkLog() const { return m_linkLog; }
    void receiveLink(const QString& link);

    // Runs what the first show does (the tables, the language, the start link); once.
    void firstShow();
    // Applies the active pack to every caption of the window and its dialogs.
    void applyLanguage();
    // Shows the workspace's current state in the pages (after a library open or a language change).
    void refreshPages();
    // The language menu.
    void setLanguage(int n);

    TWorkspace& workspace() { return m_ws; }
    TMainPages* pages() const { return m_pages; }
    QTabWidget* tabs() const { return m_tabs; }
    QLabel* statusLine() const { return m_statusLine; }
    TFindBar* findBar() const { return m_findBar; }
    // Ctrl+F: the find bar on the grid of the page shown (the one with the focus on two-grid pages).
    void openFindBar();
    QString statusPanelText(int panel) const;
    QToolButton* toolButton(const QString& name) const;
    TLogin_Form* loginForm() const { return m_login; }
    TMusic_Form* musicForm() const { return m_music; }
    TDeviceSession* session() const { return m_session; }
    dudor* control() const { return m_mtc; }
    TCompareCommands* compare() const { return m_compare; }
    TGridUndo* gridUndo() const { return m_undo; }

    // The close question is answered through the user interface; tests queue the answer.
    bool confirmClose();
    // Save (Ctrl+S, the save button): back to where the open library came from (a library
    // downloaded from a slot: into a folder the user picks, as Save as); Save as: a folder the
    // user picks (through `chooseFolder` when set, for tests), asked with `title`.
    bool saveLibrary();
    bool saveLibraryAs(const QString& title = QString());
    // Open library, "Open folder...": a folder the user picks (the same chooser as Save as).
    void openLibraryFolder();
    // The library folders opened or saved last, newest first (those that still exist).
    QStringList recentLibraries() const;
    void setFolderChooser(std::function<QString()> chooseFolder) { m_chooseFolder = std::move(chooseFolder); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolBar();
    void buildStatus();
    void buildEditMenu();
    void buildShortcuts();
    void buildSession();
    QToolButton* addTool(const QString& name, QMenu* menu = nullptr);
    QMenu* slotMenu(const QString& name, const std::function<void(int)>& action);
    void tick();
    void roleChanged();
    void showTables();
    void applyQtTranslation();
    void updateTitle();
    // Puts the folder library the tables hold at the top of the recent libraries.
    void rememberLibrary();
    // Before a library replaces the working one: asks when that would lose unsaved edits.
    bool mayReplaceLibrary();
    TGridView* findTarget() const;
    QString str(int n) const;

    TWorkspace& m_ws;
    TWidgetUi& m_ui;
    TMainPages* m_pages = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_statusLine = nullptr;
    TFindBar* m_findBar = nullptr;
    QLabel* m_panels[3] = {};
    QTimer* m_clock = nullptr;
    TLogin_Form* m_login = nullptr;
    TMusic_Form* m_music = nullptr;
    dudor* m_mtc = nullptr;
    TDeviceSession* m_session = nullptr;
    TCompareCommands* m_compare = nullptr;
    std::function<QString()> m_chooseFolder;
    QList<QMenu*> m_menus;
    TGridUndo* m_undo = nullptr;
    QString m_startLink;
    QStringList m_linkLog;
    bool m_shown = false;
    bool m_greeting = true; // the status line still shows the greeting
    bool m_closeConfirmed = false;
    int m_roleListener = 0;
    QTranslator* m_qtTranslator = nullptr; // Qt's own texts for the active pack
};
