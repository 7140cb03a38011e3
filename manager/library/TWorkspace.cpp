#include "TWorkspace.h"

#include "TFixedTexts.h"
#include "TListWording.h"
#include "TextFill.h"
#include "TextKeys.h"

#include "Checks.h"
#include "TDeviceSession.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "ProgramFolder.h"
#include "TLibraryAudit.h"
#include "TManage_DataLib.h"
#include "TStringGrid.h"
#include "TTableDescriptor.h"

#include "TKeychainBackend.h"
#include "TLanguage_Pack.h"
#include "TPasswordStore.h"
#include "TRoleRights.h"
#include "TextFile.h"

// The host parameters tell whether their dictionary is installed.
#include "TSYSCFG_Manage.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>

namespace {
const QString kMainCaption = TFixedTexts::text(TFixedTexts::MainCaption);
const QString kK2400Caption = TFixedTexts::text(TFixedTexts::K2400Caption);
} // namespace

TWorkspace::TWorkspace(IUserInterface& ui, const Options& options)
    : m_ui(&ui), m_forwardUi(ui),
      m_paths(FileNames::withSlash(options.programDir.isEmpty() ? ProgramFolder::path()
                                                                : QDir(options.programDir).absolutePath())),
      m_roles(std::make_unique<TRoleRights>()) {
    readSettings(options.k2400);
    m_requestedLang = options.langId;
    m_readPasswordAtStart = options.readPasswordAtStart;
    if (options.lang) {
        m_lang = options.lang;
    } else {
        m_ownLang = std::make_unique<TLanguage_Pack>(programDir(), &m_forwardUi);
        m_lang = m_ownLang.get();
    }
    if (options.secrets) {
        m_secrets = options.secrets;
    } else {
        m_ownSecrets = std::make_unique<TKeychainBackend>();
        m_secrets = m_ownSecrets.get();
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
    m_context.programDir = programDir();
    m_context.isK2400 = m_loginParam.isK2400;
    createTables();
    m_changes = std::make_unique<TLibraryChangeTracker>();
    QList<TStringGrid*> grids;
    for (ITable* t : tables())
        grids << t->tableGrids();
    m_changes->watch(grids);

    TLibraryManagerParts parts;
    parts.tables = &m_registry;
    parts.ui = &m_forwardUi;
    parts.lang = m_lang;
    parts.changes = m_changes.get();
    parts.paths = m_paths;
    parts.checkLibrary = [this] { return checkLibrary(); };
    parts.wanLanInOneSegment = [this] { return wanLanInOneSegment(); };
    parts.hasDictionary = [this] { return QFileInfo(table<TSYSCFG_Manage>().dictionaryFile()).isFile(); };
    m_dataLib = std::make_unique<TManage_DataLib>(std::move(parts));
    m_dataLib->onOpened = [this] { libraryChanged(); };
}

TDeviceSessionParts TWorkspace::deviceSessionParts() {
    TDeviceSessionParts parts;
    parts.ui = &m_forwardUi;
    parts.lang = m_lang;
    parts.library = m_dataLib.get();
    parts.catalogue = &m_registry.catalogue();
    parts.paths = m_paths;
    parts.login = &m_loginParam;
    parts.saveLogin = [this] { return saveLoginParam(); };
    parts.roles = m_roles.get();
    parts.wanLanInOneSegment = [this] { return wanLanInOneSegment(); };
    return parts;
}

TWorkspace::~TWorkspace() {
    if (m_roles) m_roles->removeListener(m_rolesListener);
}

void TWorkspace::readSettings(int k2400) {
    m_settings.load(FileNames::pathNoCase(FileNames::pathNoCase(programDir(), QStringLiteral("ini")),
                                          QStringLiteral("sys.ini")));
    m_loginParam.longinName = m_settings.readString(QStringLiteral("loginParam"), QStringLiteral("loginName"),
                                                    QStringLiteral("admin"));
    m_loginParam.hostIP = m_settings.readString(QStringLiteral("loginParam"), QStringLiteral("hostIP"),
                                                QStringLiteral("192.168.0.235"));
    const int port = m_settings.readInteger(QStringLiteral("loginParam"), QStringLiteral("hostPort"), 5003);
    m_loginParam.hostPort = port >= 1 && port <= 65535 ? port : 5003;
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

QString TWorkspace::str(int n) const {
    return m_lang->str(n);
}

bool TWorkspace::loadLanguagePack(int n) {
    const int id = TLanguage_Pack::packForStoredChoice(n);
    const bool ok = m_lang->loadPack(id);
    m_langId = id;
    m_roles->applyLanguage(*m_lang);
    for (ITable* t : tables())
        t->applyTableLanguage();
    return ok;
}

void TWorkspace::start() {
    const int n = m_requestedLang >= 0
                      ? m_requestedLang
                      : m_settings.readInteger(QStringLiteral("Sys"), QStringLiteral("Lan"), 0);
    loadLanguagePack(n);
    if (onLanguageApplied) onLanguageApplied();
    // Only a program that may talk to the switch asks the secret store (it may be slow or locked).
    if (m_readPasswordAtStart) readPassword();
    for (ITable* t : m_initAtStart)
        t->initTable();
    m_changes->libraryOpened(); // the empty tables of the start hold nothing to lose
}

bool TWorkspace::setLanguage(int n) {
    if (n == m_langId) return false;
    // The tables are reworded where they are, not saved and read back: what the files cannot hold
    // (a port still without its number, say) stays, and so do the library's folder and the cursor.
    m_changes->beginReload();
    const TListWording lists = TListWording::capture(QList<ITable*>(tables().begin(), tables().end()));
    loadLanguagePack(n);
    if (onLanguageApplied) onLanguageApplied();
    lists.reword();
    if (onCaptionChanged) onCaptionChanged(caption());
    m_changes->endReload();
    return true;
}

QString TWorkspace::caption() const {
    const TOpenedLibrary& opened = m_dataLib->opened();
    switch (opened.source) {
    case TOpenedLibrary::Source::None:
        return startCaption();
    case TOpenedLibrary::Source::Slot:
        return startCaption() + str(Txt::SwitchLibrary) + opened.name;
    case TOpenedLibrary::Source::Folder:
        break;
    }
    return kMainCaption + str(Txt::LocalLibrary) + opened.name; // a folder has no K2400 variant
}

bool TWorkspace::tablesVisible() const {
    return m_dataLib->tablesHoldLibrary();
}

void TWorkspace::libraryChanged() {
    if (onCaptionChanged) onCaptionChanged(caption());
    if (tablesVisible() && onTablesShown) onTablesShown();
}

bool TWorkspace::saveLoginParam() {
    m_settings.writeString(QStringLiteral("loginParam"), QStringLiteral("hostIP"), m_loginParam.hostIP);
    m_settings.writeInteger(QStringLiteral("loginParam"), QStringLiteral("hostPort"), m_loginParam.hostPort);
    m_settings.writeString(QStringLiteral("loginParam"), QStringLiteral("loginName"),
                           m_loginParam.longinName);
    if (!m_loginParam.passWord.isEmpty()) {
        TPasswordStore store(m_settings, *m_secrets);
        store.remember(m_loginParam.hostIP, quint16(m_loginParam.hostPort), m_loginParam.longinName,
                       m_loginParam.passWord);
        m_passwordInSecretStore = store.place() == TPasswordStore::Place::SecretStore;
    }
    return m_settings.save();
}

QString TWorkspace::passwordStoreText() const {
    return str(m_passwordInSecretStore ? Txt::SwitchPasswordIsKept : Txt::NoSecretStoreIs);
}

void TWorkspace::readPassword() {
    TPasswordStore store(m_settings, *m_secrets);
    m_loginParam.passWord = store.read(m_loginParam.hostIP, quint16(m_loginParam.hostPort), m_loginParam.longinName);
    m_passwordRead = true;
    m_passwordInSecretStore = store.place() == TPasswordStore::Place::SecretStore;
    if (store.moved()) // once, on the first start after an upgrade
        m_forwardUi.statusWorded([this] { return str(Txt::SwitchPasswordWasMoved); });
}

bool TWorkspace::saveLanguageChoice() {
    m_settings.writeInteger(QStringLiteral("Sys"), QStringLiteral("Lan"), m_langId);
    return m_settings.save();
}

namespace {

// Whether a cell's text can be written into its table's file as it is: a line break ends the
// line, and a comma in a file written without quoting shifts every later field.
bool fileCanHold(const QString& table, const QString& text) {
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) return false;
    const bool csv = table.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    const bool quoted = table.compare(QLatin1String("Fun.csv"), Qt::CaseInsensitive) == 0;
    return !(csv && !quoted && text.contains(QLatin1Char(',')));
}

// A message that says nothing, or a text the pack did not have.
bool unworded(const QString& message) {
    return message.trimmed().isEmpty() || message.contains(TLanguage_Pack::nullStr()) ||
           message.contains(QLatin1String("%1"));
}

} // namespace

void TWorkspace::describeCells(QList<TLibraryProblem>& problems) const {
    // Each table describes itself once for all its findings.
    QHash<QString, QList<TGridDescriptor>> shapes;
    for (TLibraryProblem& p : problems) {
        if (p.table.isEmpty() || p.row <= 0) continue;
        auto it = shapes.find(p.table);
        if (it == shapes.end()) {
            QList<TGridDescriptor> grids;
            for (ITable* t : tables())
                if (t->tableName() == p.table) grids += t->describe().grids;
            it = shapes.insert(p.table, grids);
        }
        const TGridDescriptor* shape = nullptr;
        for (const TGridDescriptor& g : *it)
            if (!shape && g.grid && (p.grid.isEmpty() || g.name == p.grid)) shape = &g;
        if (!shape || p.row >= shape->grid->rowCount()) continue;
        const TStringGrid& grid = *shape->grid;
        QStringList key;
        for (int c : shape->key)
            if (!grid.cell(c, p.row).trimmed().isEmpty()) key << grid.cell(c, p.row).trimmed();
        if (key.isEmpty()) key << QString::number(p.row);
        QStringList label;
        for (int c : shape->label)
            if (!grid.cell(c, p.row).trimmed().isEmpty()) label << grid.cell(c, p.row).trimmed();
        p.key = key.join(QLatin1Char(' ')) +
                (label.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(label.join(QLatin1Char(' '))));
        const bool inGrid = p.col >= 0 && p.col < grid.colCount();
        p.value = inGrid ? grid.cell(p.col, p.row) : QString();
        const QString column = inGrid ? grid.cell(p.col, 0).trimmed() : QString();
        // A password is not printed where a finding goes (terminals, CI logs); whether the file
        // can hold it is decided on the cell itself.
        const bool secret = shape->secret.contains(p.col) && !p.value.isEmpty();
        if (secret && p.rule == QLatin1String("cell-refused") && !fileCanHold(p.table, p.value))
            p.rule = QStringLiteral("cell-unwritable");
        const QString shown = secret ? QStringLiteral("******") : p.value;
        p.value = shown;
        // A rule that refuses without a word still gets one: what the column does not take.
        if (unworded(p.message))
            p.message = TextFill::fill(m_lang->str(Txt::NotValueColumnTakes),
                                       column.isEmpty() ? QString::number(p.col) : column);
        p.message = TextFill::fill(m_lang->str(Txt::Text1701), p.key, column, shown, p.message);
    }
}

QList<TLibraryProblem> TWorkspace::validateLibrary() const {
    QList<TLibraryProblem> out;
    for (const ITable* t : tables()) {
        appendProblems(out, t->tableName(), t->tableFindings(), QStringLiteral("cell-refused"));
        const qsizetype from = out.size();
        appendProblems(out, t->tableName(), t->unsavedRows(), QStringLiteral("row-not-saved"));
        for (qsizetype i = from; i < out.size(); ++i)
            out[i].rowLeftOut = true;
    }
    describeCells(out);
    // A value the file holds and the grid would refuse if typed is for the user to mend; it goes
    // to the switch as it came from it. What the file cannot hold is an error.
    for (TLibraryProblem& p : out) {
        if (p.rule == QLatin1String("cell-refused") && !fileCanHold(p.table, p.value))
            p.rule = QStringLiteral("cell-unwritable");
        // A line twice is what the file holds and the switch takes; the user may tidy it.
        if (p.rule == QLatin1String("cell-refused") || p.rule == QLatin1String("duplicate-line"))
            p.severity = TLibraryProblem::Warning;
    }
    return out;
}

QList<TLibraryProblem> TWorkspace::checkLibrary() {
    // What the open reported first: a line dropped or changed means the tables are not the
    // files, and a save would lose it; a line only written back in another form is a warning.
    QList<TLibraryProblem> out;
    for (const TManage_DataLib::OpenNote& n : m_dataLib->openNotes())
        out.append({n.table, 0, 0, n.text, n.error ? TLibraryProblem::Error : TLibraryProblem::Warning,
                    n.error ? QStringLiteral("load-incomplete") : QStringLiteral("read-repaired")});
    out += validateLibrary();
    QList<TLibraryProblem> audit;
    for (const TAuditFinding& f : TLibraryAudit::run(*this))
        audit.append({f.table, f.row, f.col, f.message,
                      f.severity == TAuditFinding::Error ? TLibraryProblem::Error : TLibraryProblem::Warning,
                      f.rule, f.grid});
    describeCells(audit);
    return out + audit;
}

QStringList TWorkspace::checkErrors() {
    return m_dataLib->errorLines(checkLibrary());
}
