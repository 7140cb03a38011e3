#include "TWorkspace.h"

#include "FileNames.h"
#include "IUserInterface.h"
#include "ProgramFolder.h"
#include "TManage_DataLib.h"

#ifdef ZV_HAVE_SHELL
#include "TLanguage_Pack.h"
#endif

#include <QDir>

struct TWorkspace::Tables {};

namespace {
const QString kMainCaption = QStringLiteral("ZIRAR MIS ver:9.3B 2020/03/05 For [3072端口]");
const QString kK2400Caption = QStringLiteral("K2400 ver:9.3B 2020/03/05");
} // namespace

TWorkspace::TWorkspace(IUserInterface& ui, const Options& options)
    : m_ui(&ui),
      m_programDir(FileNames::withSlash(
          options.programDir.isEmpty() ? ProgramFolder::path() : QDir(options.programDir).absolutePath())),
      m_tables(std::make_unique<Tables>()) {
    readSettings(options.k2400);
    m_requestedLang = options.langId;
#ifdef ZV_HAVE_SHELL
    if (options.lang) {
        m_lang = options.lang;
    } else {
        m_ownLang = std::make_unique<TLanguage_Pack>();
        m_lang = m_ownLang.get();
    }
#else
    m_lang = options.lang;
#endif
    m_context.lang = m_lang;
    m_context.ui = m_ui;
    m_context.rights = &m_rights;
    m_context.version = &m_version;
    m_context.programDir = m_programDir;
    m_context.isK2400 = m_loginParam.isK2400;
    m_caption = startCaption();
    createTables();
    m_dataLib = std::make_unique<TManage_DataLib>(*this);
    bindFileSet();
}

TWorkspace::~TWorkspace() = default;

void TWorkspace::readSettings(int k2400) {
    m_settings.load(FileNames::pathNoCase(FileNames::pathNoCase(m_programDir, QStringLiteral("ini")),
                                          QStringLiteral("sys.ini")));
    m_loginParam.longinName = m_settings.readString(QStringLiteral("loginParam"), QStringLiteral("loginName"),
                                                    QStringLiteral("admin"));
    m_loginParam.passWord = m_settings.readString(QStringLiteral("loginParam"), QStringLiteral("passWord"));
    m_loginParam.hostIP = m_settings.readString(QStringLiteral("loginParam"), QStringLiteral("hostIP"),
                                                QStringLiteral("192.168.0.235"));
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
#ifdef ZV_HAVE_SHELL
    if (m_lang) return m_lang->str(n);
#endif
    Q_UNUSED(n);
    return QStringLiteral("(Null)");
}

bool TWorkspace::loadLanguagePack(int n) {
    const int id = n == 0 ? 0 : n == 1 ? 1 : 2;
#ifdef ZV_HAVE_SHELL
    if (!m_lang) return false;
    static const char* const packs[] = {"lang_Chinese.lan", "lang_English.lan", "Lang_ChineseBig5.lan"};
    m_lang->load_LangFile(iniPath(QString::fromLatin1(packs[id])));
    m_lang->LangID = id;
#endif
    m_langId = id;
    return true;
}

void TWorkspace::start() {
    const int n = m_requestedLang >= 0
                      ? m_requestedLang
                      : m_settings.readInteger(QStringLiteral("Sys"), QStringLiteral("Lan"), 0);
    loadLanguagePack(n);
    if (onLanguageApplied) onLanguageApplied();
    initTables();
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

void TWorkspace::createTables() {}

void TWorkspace::initTables() {}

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
}
