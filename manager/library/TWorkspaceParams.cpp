// The parameter tables' part of the workspace: SIP user types and parameters, abbreviated
// dialling, portable passwords, IP trust list and VPN heads.
#include "TWorkspace.h"

#ifdef ZV_HAVE_PARAMS
#include "TAbdTable.h"
#include "TAuthPwdTable.h"
#include "TCentCFG_Manage.h"
#include "TSIPType_Manage.h"
#include "TTrustListTable.h"
#include "TVpnHeadTable.h"

// Creates the six parameter tables on the shared context. It also publishes two hooks that the
// sys.cfg part calls: one feeds the VPN caps text into the VPN heads, and one turns their grid
// back into text before sys.cfg is saved.
void TWorkspace::createParamTables() {
    m_sipTypes = std::make_shared<TSIPType_Manage>(m_context);
    m_centCfg = std::make_shared<TCentCFG_Manage>(m_context);
    m_abd = std::make_shared<TAbdTable>(m_context);
    m_authPwd = std::make_shared<TAuthPwdTable>(m_context);
    m_trustList = std::make_shared<TTrustListTable>(m_context);
    m_vpnHeads = std::make_shared<TVpnHeadTable>(m_context);
    // The centcfg dictionary is looked up among the ini files of the program folder.
    m_centCfg->setDictFile(iniPath(QStringLiteral("centcfgDict.dat")));

    // The abbreviated-dialling table receives a function rather than a list, so the port numbers
    // are read at the moment of each check. Without the port group the hook is empty, the list
    // comes back empty, and no code can clash with a port.
    m_abd->setPortNumbers([this] {
        QList<TPortNumber> numbers;
        if (m_portNumbers)
            for (const auto& [port, number] : m_portNumbers())
                numbers.append({port, number});
        return numbers;
    });
    m_setVpnCaps = [this](const QString& text) { m_vpnHeads->setVpnCaps(text); };
    m_vpnGridToText = [this] { m_vpnHeads->Button_VPNCaps_GirdToTextClick(); };

    // One language hook reloads the strings of five tables in this order; the centcfg table is not
    // among them.
    m_languageHooks.push_back([this] {
        m_sipTypes->loadLangStrs();
        m_abd->loadLangStrs();
        m_authPwd->loadLangStrs();
        m_trustList->loadLangStrs();
        m_vpnHeads->loadLangStrs();
    });
    // Each table's findings are tagged with the name the check lists them under: a trust-list
    // finding shows as "IPMAC.csv", and a VPN-heads finding shows as "VPN_CAPS" rather than a
    // file.
    m_validators.push_back([this](QList<TLibraryProblem>& out) {
        appendProblems(out, QStringLiteral("siptp.csv"), m_sipTypes->validateAll());
        appendProblems(out, QStringLiteral("centcfg.csv"), m_centCfg->validateAll());
        appendProblems(out, QStringLiteral("ABD.csv"), m_abd->validateAll());
        appendProblems(out, QStringLiteral("Pwd.csv"), m_authPwd->validateAll());
        appendProblems(out, QStringLiteral("IPMAC.csv"), m_trustList->validateAll());
        appendProblems(out, QStringLiteral("VPN_CAPS"), m_vpnHeads->validateAll());
    });
}

// Start-up empties each parameter table; the VPN heads go first and the SIP types last.
void TWorkspace::initParamTables() {
    m_vpnHeads->init_VPNGridClick();
    m_abd->ABD_Init();
    m_authPwd->Button_AuthPwd_InitClick();
    m_trustList->TrustList_Init();
    m_centCfg->Init();
    m_sipTypes->Init();
}

// Joins each parameter file to its table's load, init and save. The init is what the library
// manager calls to empty a table whose file is not part of the library.
void TWorkspace::bindParamFiles() {
    TLibraryFile& pwd = libraryFile(QStringLiteral("Pwd.csv"));
    pwd.load = [this](const QString& path) { return m_authPwd->Auth_LoadCsv(path); };
    pwd.init = [this] { m_authPwd->Button_AuthPwd_InitClick(); };
    // The password table's export step runs before the CSV is written. Its result is not looked
    // at: only the write's result reaches the library manager.
    pwd.save = [this](const QString& path) {
        m_authPwd->Button_AuthPwd_ExportClick();
        return m_authPwd->Auth_Save2CSV(path);
    };
    TLibraryFile& abd = libraryFile(QStringLiteral("ABD.csv"));
    abd.load = [this](const QString& path) { return m_abd->ABD_LoadCsv(path); };
    abd.init = [this] { m_abd->ABD_Init(); };
    abd.save = [this](const QString& path) { return m_abd->ABD_Save2Csv(path); };
    TLibraryFile& sip = libraryFile(QStringLiteral("siptp.csv"));
    sip.load = [this](const QString& path) { return m_sipTypes->LoadFromCsv(path); };
    sip.init = [this] { m_sipTypes->Init(); };
    sip.save = [this](const QString& path) { return m_sipTypes->save2Csv(path); };
    TLibraryFile& cent = libraryFile(QStringLiteral("centcfg.csv"));
    cent.load = [this](const QString& path) { return m_centCfg->LoadFromCsv(path); };
    cent.init = [this] { m_centCfg->Init(); };
    cent.save = [this](const QString& path) { return m_centCfg->save2Csv(path); };
    // The trust list is not looked up by file name; it fills a slot of its own in the file set.
    TLibraryFile& trust = m_fileSet.trustList;
    trust.load = [this](const QString& path) { return m_trustList->TrustList_LoadCsv(path); };
    trust.init = [this] { m_trustList->TrustList_Init(); };
    trust.save = [this](const QString& path) { return m_trustList->TrustList_Save2Csv(path); };
    // The WAN/LAN test is handed over as a function, so it reads the centcfg grid as it stands
    // whenever the file set asks.
    m_fileSet.isValidWanLanIP = [this] { return m_centCfg->isValidWanLanIP(); };
    // After an open or a save, the centcfg list's cursor returns to the top-left cell.
    m_fileSet.refreshPos.push_back([this] { m_centCfg->AdvStringGrid_centCfg_List().setCursor(0, 0); });
}

#else

// Without the parameter tables, all three steps are empty.
void TWorkspace::createParamTables() {}
void TWorkspace::initParamTables() {}
void TWorkspace::bindParamFiles() {}

#endif
