#pragma once
// The headless workspace: everything the configuration manager holds for one run without a window.
// It owns the language pack (or uses the program's), the three edit rights, the library version
// pair, the login parameters, the settings file, every table and the library manager. The window
// program and zvctl create one workspace each and show its effects through the user interface.
//
// Every table keeps one contract (ITable) and is registered once (TWorkspaceTables.cpp); start-up,
// the language switch, the library check and the library manager walk the registered tables, and
// the library manager reads and writes them in the order of the file catalogue (TLibraryCatalogue).
#include "ITable.h"
#include "TForwardingUi.h"
#include "TLibraryCatalogue.h"
#include "TLibraryChangeTracker.h"
#include "TLibraryProblem.h"
#include "TProfile.h"
#include "TProgramPaths.h"
#include "TTableContext.h"
#include "TTableRegistry.h"
#include "TloginParam.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class IUserInterface;
class TLanguage_Pack;
class TRoleRights;
class TManage_DataLib;
class ISecretBackend;
struct TDeviceSessionParts;

class TWorkspace {
public:
    struct Options {
        QString programDir;                // empty: the program folder of the running executable
        TLanguage_Pack* lang = nullptr;    // the program's pack; nullptr: the workspace loads its own
        int langId = -1;                   // -1: "Sys"/"Lan" of ini/sys.ini
        int k2400 = -1;                    // -1: "sys"/"isK2400" of ini/sys.ini; 0 or 1 overrides it
        ISecretBackend* secrets = nullptr; // the switch password's store; nullptr: the desktop's
        // Whether start() reads the switch password (the window fills its login dialog with it);
        // a program that may never talk to the switch calls readPassword() when it needs it.
        bool readPasswordAtStart = true;
    };

    TWorkspace(IUserInterface& ui, const Options& options);
    explicit TWorkspace(IUserInterface& ui) : TWorkspace(ui, Options{}) {}
    ~TWorkspace();
    TWorkspace(const TWorkspace&) = delete;
    TWorkspace& operator=(const TWorkspace&) = delete;

    // Start-up, as the main window does when it is first shown: the language pack of "Sys"/"Lan"
    // (or the one asked for), the switch password from its store (the status line says which),
    // then every table initialised empty, then the library manager.
    void start();

    // The language menu: snapshot of the working library, the new pack, the restore.
    // Answers false when n is already the active pack (nothing happens then).
    bool setLanguage(int n);
    int langId() const { return m_langId; }
    // Entry N of the active pack; "(Null)" for a missing key.
    QString str(int n) const;

    // Called after a language pack was loaded, before the snapshot is restored: the window
    // applies the strings to its captions here.
    std::function<void()> onLanguageApplied;

    // Caption of the main window and whether the tables are shown, from what the library manager
    // says the tables hold (both change on a library open, the caption also on a save into another
    // folder and on a language change).
    QString caption() const;
    bool tablesVisible() const;
    std::function<void(const QString&)> onCaptionChanged;
    std::function<void()> onTablesShown;
    // The caption before any library is opened.
    QString startCaption() const;

    // Writes "loginParam"/"hostIP" and "loginName" of ini/sys.ini (after a successful login), and
    // keeps the password in the desktop's secret store where one runs (TPasswordStore).
    bool saveLoginParam();
    // Where the switch password is kept, for the login dialog and zvctl -v: str_1042 (the
    // desktop's secret store) or str_1043 (none runs: ini/sys.ini, not remembered).
    QString passwordStoreText() const;
    // Reads the switch password of "loginParam" from its store into loginParam() once, when start()
    // did not (Options::readPasswordAtStart); the status line tells when it was moved there.
    void ensurePasswordRead() {
        if (!m_passwordRead) readPassword();
    }
    // Writes "Sys"/"Lan" (when the main window closes).
    bool saveLanguageChoice();

    // The interface the workspace and its tables talk through (it counts the message boxes).
    TForwardingUi& ui() { return m_forwardUi; }
    const TLanguage_Pack* lang() const { return m_lang; }
    TLanguage_Pack* lang() { return m_lang; }
    TTableContext& context() { return m_context; }
    TEditRights& rights() { return m_rights; }
    TRoleRights& roles() { return *m_roles; }
    TVersionPair& version() { return m_version; }
    TloginParam& loginParam() { return m_loginParam; }
    const TloginParam& loginParam() const { return m_loginParam; }
    TProfile& settings() { return m_settings; }
    const QString& programDir() const { return m_paths.programDir(); }
    bool isK2400() const { return m_loginParam.isK2400; }

    // Paths below the program folder; "Data" and "data" are one folder.
    QString dataDir() const { return m_paths.dataDir(); }
    QString dataPath(const QString& relative) const { return m_paths.dataPath(relative); }
    QString iniPath(const QString& name) const { return m_paths.iniPath(name); }

    TManage_DataLib& dataLib() { return *m_dataLib; }
    // What a device session on this workspace works with.
    TDeviceSessionParts deviceSessionParts();
    // Whether the working library holds edits that are not saved (the library manager reports
    // opens and saves; the language switch is no edit).
    TLibraryChangeTracker& changes() { return *m_changes; }

    // Every cell of every table through its own rule, what a save of each table would leave out,
    // and the clashes between tables (port numbers, function codes, abbreviated-dialling codes).
    // Nothing is shown.
    QList<TLibraryProblem> validateLibrary() const;
    // Names the row and value of every finding in its message, and words one that has no words.
    void describeCells(QList<TLibraryProblem>& problems) const;
    // The library check: the problems above, then the findings of the audit across tables
    // (TLibraryAudit), each with its severity, table, grid and cell. The Check dialog lists it.
    QList<TLibraryProblem> checkLibrary();
    // Its errors as the library manager lists them before a write, one line each
    // ("TP.csv, row 180: ...").
    QStringList checkErrors();

    // The registered tables, in the order they are initialised, checked and given the language.
    const std::vector<ITable*>& tables() const { return m_registry.all(); }
    ITable& table(const QString& id) const { return m_registry.table(id); }
    // A table by its own type: `table<TPortTable>()`.
    template <class T>
    T& table() const {
        return m_registry.table<T>();
    }
    const TTableRegistry& registry() const { return m_registry; }
    // Answers true when the WAN and LAN addresses of the SIP parameters share one segment (a
    // library like that is neither saved nor uploaded).
    bool wanLanInOneSegment() const;

private:
    void readSettings(int k2400);
    // The switch password from its store; the status line tells when it was moved there.
    void readPassword();
    bool loadLanguagePack(int n);
    // Creates every table, joins the hand-overs between them and registers each once.
    void createTables();
    // Registers a table; `initAtStart`: start-up initialises it empty (the tables a library must
    // fill are left to the open).
    template <class T>
    T& registerTable(std::unique_ptr<T> table, bool initAtStart = true) {
        T& t = m_registry.add(std::move(table));
        if (initAtStart) m_initAtStart.push_back(&t);
        return t;
    }
    // Tells the window what the library manager's last open or save changed.
    void libraryChanged();

    IUserInterface* m_ui;
    TForwardingUi m_forwardUi;
    TProgramPaths m_paths;
    TProfile m_settings;
    TloginParam m_loginParam;
    std::unique_ptr<ISecretBackend> m_ownSecrets;
    ISecretBackend* m_secrets = nullptr;
    bool m_passwordInSecretStore = false;
    bool m_readPasswordAtStart = true;
    bool m_passwordRead = false;
    TEditRights m_rights;
    TVersionPair m_version;
    TTableContext m_context;
    std::unique_ptr<TLanguage_Pack> m_ownLang;
    TLanguage_Pack* m_lang = nullptr;
    int m_langId = 0;
    int m_requestedLang = -1;

    std::unique_ptr<TRoleRights> m_roles;
    int m_rolesListener = 0;

    TTableRegistry m_registry;
    std::vector<ITable*> m_initAtStart;
    std::unique_ptr<TManage_DataLib> m_dataLib;
    std::unique_ptr<TLibraryChangeTracker> m_changes; // destroyed first: it listens to the grids
};
