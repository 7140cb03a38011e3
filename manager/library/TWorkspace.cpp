#include "TWorkspace.h"

#include "Checks.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "ProgramFolder.h"
#include "TManage_DataLib.h"

#include "TLanguage_Pack.h"
#include "TRoleRights.h"
#include "TextFile.h"

#include <QDir>

namespace {
const QString kMainCaption = QStringLiteral("ZIRAR MIS ver:9.3B 2020/03/05 For [3072端口]");
const QString kK2400Caption = QStringLiteral("K2400 ver:9.3B 2020/03/05");
} // namespace

TWorkspace::TWorkspace(IUserInterface& ui, const Options& options)
    : m_ui(&ui), m_forwardUi(ui),
      m_programDir(FileNames::withSlash(
          options.programDir.isEmpty() ? ProgramFolder::path() : QDir(options.programDir).absolutePath())),
      m_roles(std::make_unique<TRoleRights>()) {
    readSettings(options.k2400);
    m_requestedLang = options.langId;
    if (options.lang) {
        m_lang = options.lang;
    } else {
        m_ownLang = std::make_unique<TLanguage_Pack>(m_programDir, &m_forwardUi);
        m_lang = m_ownLang.get();
    }
    m_langId = m_lang->LangID;
    // The tables read the rights through the context; the roles object decides them.
    m_rolesListener = m_roles->addListener([this](const TRoleRights& r) {
        m_rights.portEdit = r.hasPortEditRight();
        m_rights.safetyEdit = r.hasSafetyEditRight();
        m_rights.configEdit = r.hasConfigEditRight();
    });
    m_context.lang = m_lang;
    m_context.ui = &m_forwardUi;
    m_context.rights = &m_rights;
    m_context.version = &m_version;
    m_context.programDir = m_programDir;
    m_context.isK2400 = m_loginParam.isK2400;
    m_caption = startCaption();
    createPortTables();
    createRoutingTables();
    createParamTables();
    createConfigTables();
    m_dataLib = std::make_unique<TManage_DataLib>(*this);
    bindFileSet();
}

TWorkspace::~TWorkspace() {
    if (m_roles) m_roles->removeListener(m_rolesListener);
}

void TWorkspace::readSettings(int k2400) {
    m_settings.load(FileNames::pathNoCase(FileNames::pathNoCase(m_programDir, QStringLiteral("ini")),
                                          QStringLiteral("sys.ini")));
    m_loginParam.longinName = m_settings.readString(QStringLiteral("loginParam"), QStringLiteral("loginName"),
                                                    QStringLiteral("admin"));
    m_loginParam.passWord = m_settings.readString(QStringLiteral("loginParam"), QStringLiteral("passWord"));
    m_loginParam.hostIP = m_settings.readString(QStringLiteral("loginParam"), QStringLiteral("hostIP"),
                                                QStringLiteral("192.168.0.235"));
    // Library files are in the workstation's code page ("Sys"/"CodePage", GBK unless set).
    const QString codePage = m_settings.readString(QStringLiteral("Sys"), QStringLiteral("CodePage"));
    if (!codePage.isEmpty()) {
        if (TextFile::isKnownCodePage(codePage))
            TextFile::setLibraryCodePage(codePage);
        else
            m_forwardUi.error(TextFile::unknownCodePageMessage(codePage));
    }
    m_loginParam.isK2400 = k2400 >= 0
                               ? k2400 != 0
                               : m_settings.readBool(QStringLiteral("sys"), QStringLiteral("isK2400"), false);
}

QString TWorkspace::startCaption() const {
    return m_loginParam.isK2400 ? kK2400Caption : kMainCaption;
}

QString TWorkspace::dataDir() const {
    const QString found = FileNames::findDirNoCase(m_programDir, QStringLiteral("Data"));
    return FileNames::withSlash(found.isEmpty() ? m_programDir + QStringLiteral("Data") : found);
}

QString TWorkspace::dataPath(const QString& relative) const {
    const QString dir = dataDir();
    const QString found = FileNames::findNoCase(dir, relative);
    if (!found.isEmpty()) return found;
    const QString foundDir = FileNames::findDirNoCase(dir, relative);
    return foundDir.isEmpty() ? dir + relative : foundDir;
}

QString TWorkspace::iniPath(const QString& name) const {
    const QString found = FileNames::findDirNoCase(m_programDir, QStringLiteral("ini"));
    const QString dir = FileNames::withSlash(found.isEmpty() ? m_programDir + QStringLiteral("ini") : found);
    return FileNames::pathNoCase(dir, name);
}

QString TWorkspace::str(int n) const {
    return m_lang->str(n);
}

bool TWorkspace::loadLanguagePack(int n) {
    const int id = TLanguage_Pack::packForStoredChoice(n);
    const bool ok = m_lang->loadPack(id);
    m_langId = id;
    m_roles->applyLanguage(*m_lang);
    for (const auto& refresh : m_languageHooks)
        refresh();
    return ok;
}

void TWorkspace::start() {
    const int n = m_requestedLang >= 0
                      ? m_requestedLang
                      : m_settings.readInteger(QStringLiteral("Sys"), QStringLiteral("Lan"), 0);
    loadLanguagePack(n);
    if (onLanguageApplied) onLanguageApplied();
    initPortTables();
    initRoutingTables();
    initParamTables();
    initConfigTables();
}

bool TWorkspace::setLanguage(int n) {
    if (n == m_langId) return false;
    const bool snapshot = m_dataLib->takeLangSnapshot();
    loadLanguagePack(n);
    if (onLanguageApplied) onLanguageApplied();
    if (snapshot) m_dataLib->restoreLangSnapshot();
    return true;
}

void TWorkspace::setCaption(const QString& caption) {
    m_caption = caption;
    if (onCaptionChanged) onCaptionChanged(caption);
}

void TWorkspace::showTables() {
    m_tablesVisible = true;
    if (onTablesShown) onTablesShown();
}

bool TWorkspace::saveLoginParam() {
    m_settings.writeString(QStringLiteral("loginParam"), QStringLiteral("hostIP"), m_loginParam.hostIP);
    m_settings.writeString(QStringLiteral("loginParam"), QStringLiteral("loginName"),
                           m_loginParam.longinName);
    return m_settings.save();
}

bool TWorkspace::saveLanguageChoice() {
    m_settings.writeInteger(QStringLiteral("Sys"), QStringLiteral("Lan"), m_langId);
    return m_settings.save();
}

void TWorkspace::bindFileSet() {
    auto file = [](const char* saveName, const char* openName, TLibraryFile::Missing slot,
                   TLibraryFile::Missing folder, int msg) {
        TLibraryFile f;
        f.saveName = QString::fromLatin1(saveName);
        f.openName = QString::fromLatin1(openName);
        f.slotMissing = slot;
        f.folderMissing = folder;
        f.missingMsg = msg;
        return f;
    };
    using M = TLibraryFile::Missing;
    auto& files = m_fileSet.files;
    files.clear();
    files.push_back(file("TP.csv", "tp.csv", M::Keep, M::Mandatory, 577));
    files.push_back(file("Fun.csv", "fun.csv", M::Keep, M::Mandatory, 578));
    files.push_back(file("Rtn.csv", "rtn.csv", M::Keep, M::Mandatory, 579));
    files.push_back(file("Srv.csv", "srv.csv", M::Keep, M::Mandatory, 580));
    files.push_back(file("OFC.csv", "ofc.csv", M::Keep, M::Init, 0));
    files.push_back(file("Sys.cfg", "sys.cfg", M::Keep, M::Mandatory, 581));
    files.push_back(file("hivr.cfg", "hivr.cfg", M::Init, M::Init, 0));
    files.push_back(file("Pwd.csv", "Pwd.csv", M::Init, M::Init, 0));
    files.push_back(file("RADR.csv", "radr.csv", M::Init, M::Init, 0));
    files.push_back(file("Skip.csv", "Skip.csv", M::Init, M::Init, 0));
    files.push_back(file("ABD.csv", "ABD.csv", M::Init, M::Init, 0));
    files.push_back(file("siptp.csv", "siptp.csv", M::Init, M::Init, 0));
    files.push_back(file("centcfg.csv", "centcfg.csv", M::Init, M::Init, 0));
    m_fileSet.trustList = file("IPMAC.csv", "IPMAC.csv", M::Init, M::Init, 0);
    bindPortFiles();
    bindRoutingFiles();
    bindParamFiles();
    bindConfigFiles();
}

QList<TLibraryProblem> TWorkspace::validateLibrary() const {
    QList<TLibraryProblem> out;
    for (const auto& validate : m_validators)
        validate(out);
    validateClashes(out);
    return out;
}

// Entry n of the file set, by its save name.
TLibraryFile& TWorkspace::libraryFile(const QString& saveName) {
    for (TLibraryFile& f : m_fileSet.files)
        if (f.saveName == saveName) return f;
    return m_fileSet.trustList;
}

TPortTable& TWorkspace::ports() {
    return *m_ports;
}
TRouteTable& TWorkspace::routes() {
    return *m_routes;
}
TSrvClassTable& TWorkspace::srvClasses() {
    return *m_srvClasses;
}
TSkipTable& TWorkspace::skip() {
    return *m_skip;
}
TPrefixTable& TWorkspace::prefixes() {
    return *m_prefixes;
}
TRadioRouteTable& TWorkspace::radioRoutes() {
    return *m_radioRoutes;
}
TFunctionTable& TWorkspace::functions() {
    return *m_functions;
}
TSIPType_Manage& TWorkspace::sipTypes() {
    return *m_sipTypes;
}
TCentCFG_Manage& TWorkspace::centCfg() {
    return *m_centCfg;
}
TAbdTable& TWorkspace::abd() {
    return *m_abd;
}
TAuthPwdTable& TWorkspace::authPwd() {
    return *m_authPwd;
}
TTrustListTable& TWorkspace::trustList() {
    return *m_trustList;
}
TVpnHeadTable& TWorkspace::vpnHeads() {
    return *m_vpnHeads;
}
TSysCfgFile& TWorkspace::sysCfg() {
    return *m_sysCfg;
}
TSYSCFG_Manage& TWorkspace::hostParams() {
    return *m_hostParams;
}

void TWorkspace::validateClashes(QList<TLibraryProblem>& out) const {
    QList<Number> ports;
    QList<Number> others;
    for (const auto& [kind, source] : m_numberSources) {
        if (kind == NumberKind::Port)
            ports += source();
        else if (kind == NumberKind::Function)
            others += source();
    }
    // Function codes against port numbers; port numbers among themselves and abbreviated-dialling
    // codes against port numbers are checked by their own tables.
    for (const Number& o : others)
        for (const Number& p : ports)
            if (Checks::numbersClash(o.number, p.number)) {
                out.append({o.table, o.row, o.col,
                            QStringLiteral("%1 clashes with the number %2 of port %3")
                                .arg(o.number, p.number, p.label)});
                break;
            }
}
