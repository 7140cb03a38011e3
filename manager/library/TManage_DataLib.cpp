/*
 * Loads and saves whole libraries by walking the catalogue's rows in order, each row naming a file
 * and the table that owns it. openFrom reads each file into its table, collects what the tables
 * reported into m_openNotes, and for a load that reported nothing keeps the file's size and digest
 * with a snapshot of its grids in m_loaded. saveLibtoDir runs the check, asks when it finds
 * errors, writes through saveTo and writeOne, and then reopens with reuse so tables whose grids
 * and file are unchanged are not read again. Export saves into the staging slot lib_ZipTemp and
 * archives from there. Import checks the archive, clears that folder, extracts into it and opens
 * it.
 */
#include "TManage_DataLib.h"

#include "CoreTexts.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "TForwardingUi.h"
#include "TLanguage_Pack.h"
#include "TLibArchive.h"
#include "TLibraryCatalogue.h"
#include "TLibraryChangeTracker.h"
#include "TSlotTexts.h"
#include "TStringGrid.h"
#include "TTableRegistry.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <string_view>

namespace {

// A file the save could not create: the platform's file-creation error names it.
QString cannotCreate(const QString& path) {
    return TextFill::fill(CoreTexts::text(Txt::CreateFile), path);
}

} // namespace

TManage_DataLib::TManage_DataLib(TLibraryManagerParts parts) : m_parts(std::move(parts)) {}

IUserInterface& TManage_DataLib::ui() {
    return *m_parts.ui;
}

QString TManage_DataLib::str(int key) const {
    return m_parts.lang->str(key);
}

QString TManage_DataLib::slotDir(const QString& vLibName) const {
    return FileNames::withSlash(m_parts.paths.dataPath(vLibName));
}
QString TManage_DataLib::stagingDir() const {
    return slotDir(QStringLiteral("lib_ZipTemp"));
}

QString TManage_DataLib::localLibFolder(int index) {
    // The index is clamped to 0..3: 5 gives "local_libD" and -1 gives "local_libA".
    return QStringLiteral("local_lib") + QChar(QLatin1Char('A' + qBound(0, index, 3)));
}

QStringList TManage_DataLib::libraryFileNames() const {
    return m_parts.tables->catalogue().libraryFiles();
}

QStringList TManage_DataLib::exportFileNames() const {
    return m_parts.tables->catalogue().archiveList();
}

void TManage_DataLib::refreshPos() {
    for (ITable* t : m_parts.tables->all())
        t->resetTablePositions();
}

void TManage_DataLib::setOpened(TOpenedLibrary::Source source, const QString& name) {
    m_opened.source = source;
    m_opened.name = name;
    (source == TOpenedLibrary::Source::Slot ? m_opened.slot : m_opened.folder) = name;
    if (onOpened) onOpened();
}

TManage_DataLib::LoadedGrid TManage_DataLib::loadedGrid(const TStringGrid& g) {
    // The contents are copied as shared data, not cell by cell; sameAsLoaded compares their data
    // pointers.
    LoadedGrid s{g.contents(), g.filter(), g.filterActive(), {}, g.fixedCols()};
    for (int c = 0; c < g.colCount(); ++c)
        s.widths << g.colWidth(c);
    return s;
}

bool TManage_DataLib::sameAsLoaded(ITable& table, const QString& path) const {
    // A table without an entry (never loaded, or its last load reported something) always reads
    // again.
    const auto it = m_loaded.constFind(&table);
    if (it == m_loaded.constEnd()) return false;
    const QList<TStringGrid*> grids = table.tableGrids();
    if (grids.size() != it->grids.size()) return false;
    for (qsizetype i = 0; i < grids.size(); ++i) {
        const LoadedGrid now = loadedGrid(*grids[i]);
        const LoadedGrid& then = it->grids[i];
        // Shared cell data is untouched cell data: any write since gave the grid its own.
        const bool same =
            now.contents.cols == then.contents.cols && now.contents.rows == then.contents.rows &&
            now.contents.cells.constData() == then.contents.cells.constData() &&
            now.contents.info.constData() == then.contents.info.constData() &&
            now.filterActive == then.filterActive && now.widths == then.widths &&
            now.fixedCols == then.fixedCols && now.filter.size() == then.filter.size() &&
            std::equal(now.filter.cbegin(), now.filter.cend(), then.filter.cbegin(),
                       [](const TStringGrid::FilterCondition& a, const TStringGrid::FilterCondition& b) {
                           // Filters match when each condition has the same column and condition
                           // text, in the same order.
                           return a.col == b.col && a.condition == b.condition;
                       });
        if (!same) return false;
    }
    qint64 size = 0;
    size_t digest = 0;
    // The grids alone are not enough: the file must also hold exactly the bytes read last time,
    // same size and same digest; an unreadable file counts as changed.
    return fileDigest(path, size, digest) && size == it->size && digest == it->digest;
}

bool TManage_DataLib::fileDigest(const QString& path, qint64& size, size_t& digest) {
    // Told apart from any other content the read-back could meet by size and a 64-bit hash; the
    // bytes themselves are not kept (a large library's files would stay in memory).
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    size = bytes.size();
    // Equal bytes always give an equal digest; the size is compared as well.
    digest = std::hash<std::string_view>{}(std::string_view(bytes.constData(), size_t(bytes.size())));
    return true;
}

bool TManage_DataLib::openFrom(const QString& dir, Mode mode, bool reuse) {
    using Missing = TLibraryFileRow::Missing;
    refreshPos();
    m_openNotes.clear();
    // What a table says while it reads its file is kept for the check, under the table's name,
    // and shown with the check's other findings in one list instead of one box each. A table
    // says an error for a line whose data the tables do not hold as the file has it (dropped,
    // cut, replaced), a warning for one it holds and writes back in another form.
    const auto load = [this, &reuse](ITable& table, const QString& path) {
        // `reuse` is captured by reference: the first table that is not skipped clears it, so
        // every later table in the catalogue reads its file too.
        if (reuse && sameAsLoaded(table, path)) return;
        reuse = false;
        // The old entry goes before reading, so a load that reports something or whose file cannot
        // be digested leaves no entry behind.
        m_loaded.remove(&table);
        // The message count before the load is the mark for problemsSince and for the check below;
        // holding is switched on only around loadTable.
        const int mark = m_parts.ui ? m_parts.ui->messageCount() : 0;
        if (m_parts.ui) m_parts.ui->setHolding(true);
        table.loadTable(path);
        // Without an interface there are no notes and no snapshot, so such a table is never
        // reused.
        if (!m_parts.ui) return;
        m_parts.ui->setHolding(false);
        for (const TForwardingUi::Shown& shown : m_parts.ui->problemsSince(mark))
            m_openNotes.append({table.tableName(), shown.text, shown.kind == IUserInterface::MsgKind::Error});
        // A load that told the user something reads again, and tells again.
        if (m_parts.ui->messageCount() != mark) return;
        Loaded loaded;
        // If the file cannot be read back for its digest, no entry is kept.
        if (!fileDigest(path, loaded.size, loaded.digest)) return;
        for (TStringGrid* g : table.tableGrids())
            loaded.grids.append(loadedGrid(*g));
        m_loaded.insert(&table, std::move(loaded));
    };
    for (const TLibraryFileRow& row : m_parts.tables->catalogue().rows()) {
        ITable& table = m_parts.tables->table(row.owner);
        const QString openName = QString::fromLatin1(row.openName);
        // Only in slot mode, and only when the dictionary is missing: the table is initialised
        // instead of reading its file.
        if (row.slotNeedsDictionary && mode == Mode::Slot && !m_parts.hasDictionary()) {
            reuse = false;
            m_loaded.remove(&table);
            table.initTable();
            continue;
        }
        const Missing missing = mode == Mode::Slot ? row.slotMissing : row.folderMissing;
        // The path is built even when no such file exists, and the table is asked to load it
        // anyway.
        if (missing == Missing::LoadAnyway) {
            load(table, FileNames::pathNoCase(dir, openName));
            continue;
        }
        // Found in any letter case; an empty result means no file matches.
        const QString path = FileNames::findNoCase(dir, openName);
        if (!path.isEmpty()) {
            load(table, path);
            continue;
        }
        // A missing file always ends reuse for the rest of the open, whatever its Missing kind.
        reuse = false;
        m_loaded.remove(&table);
        // Earlier rows are already loaded, later rows are not touched, and neither the tracker nor
        // onOpened hears of this open.
        if (missing == Missing::Mandatory) {
            ui().error(str(row.missingMsg));
            return false;
        }
        // Any other kind leaves the table as it was.
        if (missing == Missing::Init) table.initTable();
    }
    // The tracker hears of the open first, then onOpened, and onOpenNotes only when some table
    // reported something.
    m_parts.changes->libraryOpened();
    m_tablesHoldLibrary = true;
    if (onOpened) onOpened();
    if (!m_openNotes.isEmpty() && onOpenNotes) onOpenNotes();
    return true;
}

bool TManage_DataLib::openLib(const QString& vLibName) {
    openFrom(slotDir(vLibName), Mode::Slot);
    setOpened(TOpenedLibrary::Source::Slot, vLibName);
    return true;
}

bool TManage_DataLib::openLibFromDir(const QString& vDirName) {
    // On failure m_opened keeps the library it named before.
    if (!openFrom(vDirName, Mode::Folder)) return false;
    setOpened(TOpenedLibrary::Source::Folder, vDirName);
    return true;
}

bool TManage_DataLib::writeOne(const QString& dir, const QString& name,
                               const std::function<bool(const QString&)>& save) {
    // Replace the file that already carries this name in another letter case, and leave no twin.
    const QDir d(dir);
    // Example: if the folder holds "tp.CSV" and the name is "TP.csv", the save overwrites
    // "tp.CSV". If it holds both "TP.csv" and "tp.csv", it writes "TP.csv" and deletes "tp.csv"
    // afterwards.
    QString target = FileNames::join(dir, name);
    QStringList twins;
    for (const QString& e : d.entryList(QDir::Files | QDir::Hidden))
        if (e.compare(name, Qt::CaseInsensitive) == 0) twins << e;
    if (!twins.contains(name) && !twins.isEmpty()) target = d.filePath(twins.first());
    // Messages counted before the save tell whether the table has already reported its failure.
    const int shown = m_parts.ui->messageCount();
    if (!save || !save(target)) {
        // Name the file unless its table has already told the user.
        if (m_parts.ui->messageCount() == shown) ui().error(cannotCreate(QDir::toNativeSeparators(target)));
        return false;
    }
    const QString written = QFileInfo(target).fileName();
    for (const QString& t : twins)
        if (t != written) QFile::remove(d.filePath(t));
    return true;
}

bool TManage_DataLib::saveTo(const QString& dir) {
    // The segment check comes first, so a refused library writes no file.
    if (m_parts.wanLanInOneSegment()) {
        ui().error(str(Txt::SIPWANAndLAN));
        return false;
    }
    const QList<TLibraryFileRow>& rows = m_parts.tables->catalogue().rows();
    // The folder must already exist; the message names the first catalogue row's file inside it.
    if (!QFileInfo(dir).isDir()) {
        ui().error(cannotCreate(
            QDir::toNativeSeparators(FileNames::join(dir, QString::fromLatin1(rows.front().saveName)))));
        return false;
    }
    // Files are written in catalogue order. The first failure stops the save: files written before
    // it stay written and later ones are not written.
    for (const TLibraryFileRow& row : rows) {
        ITable& table = m_parts.tables->table(row.owner);
        const QString name = QString::fromLatin1(row.saveName);
        if (m_beforeWrite) m_beforeWrite(name);
        if (!writeOne(dir, name, [&table](const QString& path) { return table.saveTable(path); }))
            return false;
    }
    return true;
}

bool TManage_DataLib::saveLib(const QString& vLibName) {
    return saveTo(slotDir(vLibName));
}

bool TManage_DataLib::saveLibtoDir(const QString& vDirName, const QList<TLibraryProblem>* checked) {
    if (!isLibOpen()) {
        ui().warning(str(Txt::NoLibraryIsOpen));
        return false;
    }
    if (m_parts.wanLanInOneSegment()) {
        ui().error(str(Txt::SIPWANAndLAN));
        return false;
    }
    // Findings passed in are used as they are; otherwise the check runs here.
    const QList<TLibraryProblem> problems = checked ? *checked : m_parts.checkLibrary();
    if (!confirmDespiteCheck(Txt::SaveLeavesOutOr, problems)) return false;
    // Left-out rows are counted from the findings before the save, e.g. 2 gives the warning with
    // "2" in place of the info message.
    const auto leftOut = std::count_if(problems.cbegin(), problems.cend(),
                                       [](const TLibraryProblem& p) { return p.rowLeftOut; });
    if (!saveTo(vDirName)) return false;
    // The reload's open tells the tracker libraryOpened; librarySaved follows it, and then the
    // folder becomes the open library.
    reloadSaved(vDirName);
    m_parts.changes->librarySaved();
    setOpened(TOpenedLibrary::Source::Folder, vDirName);
    if (leftOut > 0)
        ui().warning(m_parts.lang->format(Txt::LibraryHasBeenSavedBut, {QString::number(leftOut)}));
    else
        ui().info(str(Txt::LibraryHasBeenSaved));
    return true;
}

void TManage_DataLib::reloadSaved(const QString& dir) {
    // The cursor of every grid stays where the user left it.
    QList<std::pair<TStringGrid*, QPoint>> cursors;
    // Cursors are taken before the reload, since the open may move them.
    for (ITable* t : m_parts.tables->all())
        for (TStringGrid* g : t->tableGrids())
            cursors.append({g, QPoint(g->curCol(), g->curRow())});
    // If the open fails, no cursor is put back.
    if (!openFrom(dir, Mode::Folder, true)) return;
    for (const auto& [grid, at] : cursors)
        if (at.y() < grid->rowCount() && at.x() < grid->colCount()) grid->setCursor(at.x(), at.y());
}

QStringList TManage_DataLib::checkErrors() const {
    return errorLines(m_parts.checkLibrary());
}

// Only errors are listed, and the table name is cut at its first ':': "X:Y" shows as "X".
QStringList TManage_DataLib::errorLines(const QList<TLibraryProblem>& problems) const {
    QStringList out;
    for (const TLibraryProblem& p : problems)
        if (p.severity == TLibraryProblem::Error)
            out << m_parts.lang->format(
                Txt::Row, {p.table.section(QLatin1Char(':'), 0, 0), QString::number(p.row), p.message});
    return out;
}

bool TManage_DataLib::confirmDespiteCheck(int questionKey) {
    return confirmDespiteCheck(questionKey, m_parts.checkLibrary());
}

// Example: 15 errors give the count line, the first 12 lines, "and 3 more", a blank line and the
// question. Only Yes returns true.
bool TManage_DataLib::confirmDespiteCheck(int questionKey, const QList<TLibraryProblem>& problems) {
    const QStringList errors = errorLines(problems);
    if (errors.isEmpty()) return true;
    constexpr int kListed = 12;
    QStringList text{m_parts.lang->format(Txt::CheckFoundErrorS, {QString::number(errors.size())})};
    text << errors.mid(0, kListed);
    if (errors.size() > kListed)
        text << m_parts.lang->format(Txt::AndMore, {QString::number(errors.size() - kListed)});
    text << QString() << str(questionKey);
    return ui().messageBox(IUserInterface::MsgKind::Warning, text.join(QLatin1Char('\n')), QString(),
                           IUserInterface::Yes | IUserInterface::No) == IUserInterface::Yes;
}

// A slot source with a slot name gives that slot's folder; otherwise the folder when one is set,
// else the slot's folder.
QString TManage_DataLib::openLibraryFolder() const {
    if (!isLibOpen()) return QString();
    // The caption names the library opened last: a folder, or a slot of the switch.
    if (m_opened.source == TOpenedLibrary::Source::Slot && !m_opened.slot.isEmpty())
        return slotDir(m_opened.slot);
    return !m_opened.folder.isEmpty() ? m_opened.folder : slotDir(m_opened.slot);
}

bool TManage_DataLib::saveOpenLibrary() {
    const QString dir = openLibraryFolder();
    if (dir.isEmpty()) {
        ui().warning(str(Txt::NoLibraryIsOpen));
        return false;
    }
    // saveTo refuses a folder that does not exist, so a slot folder is created first.
    QDir().mkpath(dir);
    return saveLibtoDir(dir);
}

bool TManage_DataLib::openLocalLib(int index) {
    if (!openLibFromDir(slotDir(localLibFolder(index)))) return false;
    // The message index is clamped the same way as the folder name.
    ui().info(str(SlotTexts::kLocalOpen[qBound(0, index, 3)]));
    return true;
}

bool TManage_DataLib::saveLocalLib(int index) {
    return saveLibtoDir(slotDir(localLibFolder(index)));
}

bool TManage_DataLib::archiveStaging(const QString& archive, const QStringList& names, bool showProgress) {
    const QString dir = stagingDir();
    QStringList present;
    // A name in brackets, e.g. "[X.csv]", is optional: it is archived as "X.csv" only when the
    // staging folder holds it.
    for (QString n : names) {
        const bool optional = n.startsWith(QLatin1Char('['));
        if (optional) n = n.mid(1, n.size() - 2);
        const QString found = FileNames::findNoCase(dir, n);
        // A file found is listed under its name as it is on disk, in any letter case.
        if (!found.isEmpty())
            present << QFileInfo(found).fileName();
        else if (!optional)
            present << n; // reported as missing by the archive writer
    }
    TLibArchive::Progress progress;
    if (showProgress) progress = [this](const QString&, int percent) { ui().progressSet(percent); };
    QString error;
    // On success the progress box stays open for the caller to close.
    if (!TLibArchive::addFiles(archive, dir, present, progress, &error)) {
        ui().progressClose();
        ui().error(error);
        return false;
    }
    return true;
}

// Example: a folder "/libs/office/" becomes "/libs/office" after cleaning, so the suggestion is
// "/libs/office.ipzip".
QString TManage_DataLib::exportSuggestion() const {
    // Beside the working library's folder, named after it; an imported library (in the staging
    // folder) goes to the user's documents.
    const QString lib = QDir::cleanPath(!m_opened.folder.isEmpty() ? m_opened.folder : slotDir(m_opened.slot));
    // Documents is also used when the library's folder no longer exists.
    if (lib == QDir::cleanPath(stagingDir()) || !QFileInfo(lib).isDir())
        return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("library.ipzip"));
    QDir dir(lib);
    const QString name = dir.dirName() + QStringLiteral(".ipzip");
    dir.cdUp();
    return dir.filePath(name);
}

bool TManage_DataLib::exportLib(const QString& archive, const QList<TLibraryProblem>* checked) {
    if (m_parts.wanLanInOneSegment()) {
        ui().error(str(Txt::SIPWANAndLAN));
        return false;
    }
    if (!isLibOpen()) {
        ui().warning(str(Txt::NoLibraryIsOpenNothingTo));
        return false;
    }
    if (!confirmDespiteCheck(Txt::ExportLeavesOutOr, checked ? *checked : m_parts.checkLibrary())) return false;
    QString target = archive;
    if (target.isEmpty())
        target = ui().saveFileDialog(str(Txt::ExportLibrary), str(Txt::ZIRARLibraryArchivesIpzip),
                                     QStringLiteral(".IPzip"), exportSuggestion());
    // A cancelled dialog gives an empty name and exports nothing.
    if (target.isEmpty()) return false;
    ui().progressShow(str(Txt::ExportLibrary636), str(Txt::ExportingLibraryPleaseWait));
    QDir().mkpath(stagingDir());
    // saveLib writes straight through saveTo: no second check, no reload, and the opened library
    // stays as it was.
    if (!saveLib(QStringLiteral("lib_ZipTemp"))) {
        ui().progressClose();
        return false;
    }
    const bool ok = archiveStaging(target, exportFileNames(), true);
    ui().progressClose();
    // Where the archive went: a dialog's folder is easily forgotten.
    if (ok)
        ui().statusWorded([lang = m_parts.lang,
                           path = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath())] {
            return lang->format(Txt::LibraryWasExportedTo, {path});
        });
    return ok;
}

bool TManage_DataLib::importLib(const QString& archive) {
    QString source = archive;
    if (source.isEmpty())
        source =
            ui().openFileDialog(str(Txt::ImportLibrary), str(Txt::ZIRARLibraryArchivesIpzipIpzip), QString());
    if (source.isEmpty()) return false;
    ui().progressShow(str(Txt::ImportLibrary639), str(Txt::ImportingLibraryPleaseWait));
    // Check the archive before the staging folder is touched: a bad one changes nothing.
    QString error;
    if (!TLibArchive::checkEntries(source, &error)) {
        ui().progressClose();
        ui().error(error);
        return false;
    }
    // Every library file goes, so nothing of an earlier library mixes into this one.
    const QString dir = stagingDir();
    QDir().mkpath(dir);
    // Only files the catalogue names are removed, in any letter case.
    FileNames::removeNoCase(dir, libraryFileNames());
    QThread::msleep(100);
    if (!TLibArchive::extractAll(source, dir, &error)) {
        ui().progressClose();
        ui().error(error);
        return false;
    }
    // Opened as a folder, the staging folder becomes m_opened.folder, which is what
    // exportSuggestion recognises to offer the documents folder instead.
    const bool ok = openLibFromDir(dir);
    ui().progressClose();
    return ok;
}
