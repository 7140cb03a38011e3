#pragma once
// The headless workspace: everything the configuration manager holds for one run without a window.
// It owns the language pack (or uses the program's), the three edit rights, the library version
// pair, the login parameters, the settings file, every table and the library manager. The window
// program and zvctl create one workspace each and show its effects through the user interface.
#include "TForwardingUi.h"
#include "TLibraryFileSet.h"
#include "TLibraryProblem.h"
#include "TProfile.h"
#include "TTableContext.h"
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
class TPortTable;
class TRouteTable;
class TSrvClassTable;
class TSkipTable;
class TPrefixTable;
class TRadioRouteTable;
class TFunctionTable;
class TSIPType_Manage;
class TCentCFG_Manage;
class TAbdTable;
class TAuthPwdTable;
class TTrustListTable;
class TVpnHeadTable;
class TSysCfgFile;
class TSYSCFG_Manage;

class TWorkspace {
public:
    struct Options {
        QString programDir;             // empty: the program folder of the running executable
        TLanguage_Pack* lang = nullptr; // the program's pack; nullptr: the workspace loads its own
        int langId = -1;                // -1: "Sys"/"Lan" of ini/sys.ini
        int k2400 = -1;                 // -1: "sys"/"isK2400" of ini/sys.ini; 0 or 1 overrides it
    };

    TWorkspace(IUserInterface& ui, const Options& options);
    explicit TWorkspace(IUserInterface& ui) : TWorkspace(ui, Options{}) {}
    ~TWorkspace();
    TWorkspace(const TWorkspace&) = delete;
    TWorkspace& operator=(const TWorkspace&) = delete;

    // Start-up, as the main window does when it is first shown: the language pack of "Sys"/"Lan"
    // (or the one asked for), then every table initialised empty, then the library manager.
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

    // Caption of the main window and whether the tables are shown (both change on a library open).
    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool tablesVisible() const { return m_tablesVisible; }
    void showTables();
    std::function<void(const QString&)> onCaptionChanged;
    std::function<void()> onTablesShown;
    // The caption before any library is opened.
    QString startCaption() const;

    // Writes "loginParam"/"hostIP" and "loginName" of ini/sys.ini (after a successful login).
    bool saveLoginParam();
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
    const QString& programDir() const { return m_programDir; }
    bool isK2400() const { return m_loginParam.isK2400; }

    // Paths below the program folder; "Data" and "data" are one folder.
    QString dataDir() const;                         // with a trailing "/"
    QString dataPath(const QString& relative) const; // dataDir() + relative
    QString iniPath(const QString& name) const;

    TManage_DataLib& dataLib() { return *m_dataLib; }
    const TLibraryFileSet& fileSet() const { return m_fileSet; }
    TLibraryFileSet& fileSet() { return m_fileSet; }

    // Every cell of every table through its own rule, and the clashes between tables
    // (port numbers, function codes, abbreviated-dialling codes). Nothing is shown.
    QList<TLibraryProblem> validateLibrary() const;

    // The tables (present when their libraries are built into the program).
    TPortTable& ports();
    TRouteTable& routes();
    TSrvClassTable& srvClasses();
    TSkipTable& skip();
    TPrefixTable& prefixes();
    TRadioRouteTable& radioRoutes();
    TFunctionTable& functions();
    TSIPType_Manage& sipTypes();
    TCentCFG_Manage& centCfg();
    TAbdTable& abd();
    TAuthPwdTable& authPwd();
    TTrustListTable& trustList();
    TVpnHeadTable& vpnHeads();
    TSysCfgFile& sysCfg();
    TSYSCFG_Manage& hostParams();

private:
    void readSettings(int k2400);
    bool loadLanguagePack(int n);
    void bindFileSet();
    TLibraryFile& libraryFile(const QString& saveName);
    // One group per table library, each in its own source file.
    void createPortTables();
    void createRoutingTables();
    void createParamTables();
    void createConfigTables();
    void initPortTables();
    void initRoutingTables();
    void initParamTables();
    void initConfigTables();
    void bindPortFiles();
    void bindRoutingFiles();
    void bindParamFiles();
    void bindConfigFiles();
    void validateClashes(QList<TLibraryProblem>& out) const;

    // Filled by each table library's source file: what a language load refreshes, what a whole
    // library check asks, and the numbers that must not clash across tables.
    struct Number {
        QString table;
        int row = 0;
        int col = 0;
        QString number;
        QString label; // what a message calls the row
    };
    enum class NumberKind { Port, Function, Abd };
    std::vector<std::function<void()>> m_languageHooks;
    std::vector<std::function<void(QList<TLibraryProblem>&)>> m_validators;
    std::vector<std::pair<NumberKind, std::function<QList<Number>()>>> m_numberSources;
    // Hand-overs between tables of different libraries (VPN heads and radio-route service classes
    // travel in sys.cfg).
    std::function<void(const QString&)> m_setVpnCaps;
    std::function<void(const QString&)> m_setRadioSrvClasses;
    std::function<QList<std::pair<QString, QString>>()> m_portNumbers; // (port, number)
    std::function<void()> m_vpnGridToText;

    IUserInterface* m_ui;
    TForwardingUi m_forwardUi;
    QString m_programDir;
    TProfile m_settings;
    TloginParam m_loginParam;
    TEditRights m_rights;
    TVersionPair m_version;
    TTableContext m_context;
    std::unique_ptr<TLanguage_Pack> m_ownLang;
    TLanguage_Pack* m_lang = nullptr;
    int m_langId = 0;
    int m_requestedLang = -1;
    QString m_caption;
    bool m_tablesVisible = false;
    TLibraryFileSet m_fileSet;

    std::unique_ptr<TRoleRights> m_roles;
    int m_rolesListener = 0;

    // Shared pointers, so each table library's source file creates and deletes its own tables.
    std::shared_ptr<TPortTable> m_ports;
    std::shared_ptr<TRouteTable> m_routes;
    std::shared_ptr<TSrvClassTable> m_srvClasses;
    std::shared_ptr<TSkipTable> m_skip;
    std::shared_ptr<TPrefixTable> m_prefixes;
    std::shared_ptr<TRadioRouteTable> m_radioRoutes;
    std::shared_ptr<TFunctionTable> m_functions;
    std::shared_ptr<TSIPType_Manage> m_sipTypes;
    std::shared_ptr<TCentCFG_Manage> m_centCfg;
    std::shared_ptr<TAbdTable> m_abd;
    std::shared_ptr<TAuthPwdTable> m_authPwd;
    std::shared_ptr<TTrustListTable> m_trustList;
    std::shared_ptr<TVpnHeadTable> m_vpnHeads;
    std::shared_ptr<TSysCfgFile> m_sysCfg;
    std::shared_ptr<TSYSCFG_Manage> m_hostParams;
    std::unique_ptr<TManage_DataLib> m_dataLib;
};
