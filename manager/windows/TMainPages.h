#pragma once
// The tab pages of the main window and what binds them to the workspace's tables: one TGridView
// per grid (master and detail grids side by side), the page controls that call the tables'
// commands, the safety and voice-navigation pages, and the port grid's context menu.
// Every table that describes a page gets one, in its place, with its caption; a table whose page
// shows more than a view per grid has a page binding (pageBindings()).
// Sources by page group: TMainPages.cpp (the tab frame, bindings, language, rights, the function,
// skip, prefix, voice-navigation and safety pages), TMainPagesPorts.cpp, TMainPagesRouting.cpp
// (routes, service classes, radio routes) and TMainPagesParams.cpp (SIP, trust list, ABD,
// passwords, host parameters, VPN heads).
#include "TTableDescriptor.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSettings;
class QStackedWidget;
class QTabWidget;
class QWidget;
class TGridView;
class TWidgetUi;
class TWorkspace;
class Form_TPRecordPaste;
class TDeviceSession;

class TMainPages : public QObject {
    Q_OBJECT
public:
    TMainPages(TWorkspace& ws, TWidgetUi& ui, QTabWidget* tabs, QWidget* window);

    // Points every view at its table's grid (after the workspace has created its tables).
    void bind();
    // Shows what is not a grid: labels, the port-type filter, the safety fields, the voice text.
    void refresh();
    void applyLanguage();
    void applyRights();

    // The page of the table with id `table` ("ports"); nullptr for a table without a page.
    QWidget* page(const QString& table) const;
    // Every page in its place: the tab bar's pages first, then the never-shown ones.
    QList<QWidget*> pages() const;
    int shownPageCount() const;
    // The caption of a page: its tab text, or the title a never-shown page carries.
    QString pageCaption(const QString& table) const;
    TGridView* view(const QString& name) const;
    QList<QAction*> statusLineActions() const { return m_statusActions; }
    QMenu* portMenu() const { return m_portMenu; }
    Form_TPRecordPaste* numberingDialog() const { return m_numbering; }
    QComboBox* portTypeFilter() const { return m_portFilter; }
    QStringList currentPortLabels() const;
    QPlainTextEdit* voiceText() const { return m_voice; }
    QGroupBox* safetyGroup(int account) const { return m_safetyGroups[account]; }
    QLineEdit* radioRouteClassEdit(int i) const { return m_radioClasses[i]; }
    QLineEdit* vpnCapsEdit() const { return m_vpnText; }

    void setSession(TDeviceSession* session) { m_session = session; }
    // Toolbar commands that belong to the pages or to the device session.
    void showAllServiceEntries();
    // Lifts the port-type filter (the chooser shows "all").
    void showAllPorts();
    void downloadCommand(int slot);
    void uploadCommand(int slot);
    void rebootCommand();
    void logout();

    // The port grid's context menu commands, on the view's selection.
    void copyPortRow();
    void pastePortRows();
    void batchPastePorts();
    void deletePortRows();

private:
    // A page as a table describes it (TTableDescriptor::page).
    struct PageDef {
        QString table;
        TPageDescriptor page;
    };
    // The page bindings of the tables whose pages show more than a view per described grid, by
    // table id.
    static QHash<QString, void (TMainPages::*)()> pageBindings();
    void newPage(const PageDef& def);
    void setPageCaption(QWidget* page, const QString& caption);
    TGridView* newView(QWidget* page, const QString& name);
    // Moves the view's cursor to its grid's cursor (after a table command moved it).
    static void showGridCursor(TGridView* v);
    void buildPortPage();
    void buildFunctionPage();
    void buildRoutePage();
    void buildServicePage();
    void buildSkipPage();
    void buildPrefixPage();
    void buildSipParamPage();
    void buildHostPage();
    void buildPasswordPage();
    void buildSplitPage(QWidget* page, const QString& left, const QString& right, QLabel** labels = nullptr);
    void buildSafetyPage();
    void buildVoicePage();
    void buildRadioRoutePage();
    void buildVpnPage();
    void buildStatusActions();
    void bindParamViews();
    void refreshParamLabels();
    void refreshRadioRoutePage();
    void refreshVpnPage();
    void applyRadioRouteRights();
    void applyVpnRights();
    void fillPortLabels();
    void updatePortLabels();
    void updatePortMenu();
    QString str(int n) const;

    TWorkspace& m_ws;
    TWidgetUi& m_ui;
    TDeviceSession* m_session = nullptr;
    QTabWidget* m_tabs;
    QWidget* m_window;
    QSettings* m_settings = nullptr; // ini/window.ini: what the user set in the window
    QList<PageDef> m_pageDefs;      // in their places
    QHash<QString, QWidget*> m_pages; // by table id
    QStackedWidget* m_hiddenPages = nullptr; // the never-shown pages
    QList<QAction*> m_statusActions;
    QMenu* m_portMenu = nullptr;
    QAction* m_actCopy = nullptr;
    QAction* m_actPaste = nullptr;
    QAction* m_actPasteNum = nullptr;
    QAction* m_actDelete = nullptr;
    Form_TPRecordPaste* m_numbering = nullptr;
    QComboBox* m_portFilter = nullptr;
    QLabel* m_portFilterLabel = nullptr;
    QGroupBox* m_portGroup = nullptr;
    QLabel* m_portLabels[4] = {};
    QPushButton* m_portOpen = nullptr;
    QPushButton* m_portSaveAs = nullptr;
    QPushButton* m_funOpen = nullptr;
    QPushButton* m_funSaveAs = nullptr;
    QPushButton* m_funRestore = nullptr; // restore the default function table
    QPushButton* m_routeButtons[4] = {}; // add, delete, show all, restore defaults
    QPushButton* m_serviceRestore = nullptr;
    QLabel* m_sipLabels[3] = {}; // data type, range, filter
    QLabel* m_skipHints[5] = {};
    QLabel* m_pwdWarning = nullptr;
    QCheckBox* m_showPasswords = nullptr;
    QPlainTextEdit* m_voice = nullptr;
    QLabel* m_radioLabels[3] = {};          // local number, direct route classes, note
    QPushButton* m_radioButtons[2] = {};    // add, delete
    QLineEdit* m_radioClasses[8] = {};      // TeEdit_RadioRouteClass0 .. 7
    QLineEdit* m_radioClassValue = nullptr; // the stored form of the eight classes
    QLineEdit* m_vpnText = nullptr;         // Edit_VPNCaps
    QPushButton* m_vpnButtons[2] = {};      // text to grid, grid to text
    QGroupBox* m_safetyGroups[4] = {};
    QLabel* m_safetyNameLabels[4] = {};
    QLabel* m_safetyPwdLabels[4] = {};
    QLineEdit* m_safetyNames[4] = {};
    QLineEdit* m_safetyPwds[4] = {};
    bool m_bound = false;
    bool m_refreshing = false;
};
