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
#include <QFileInfo>
#include <QPoint>
#include <QStandardPaths>
#include <QThread>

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
    return QStringLiteral("local_lib") + QChar(QLatin1Char('A' + qBound(0, index, 3)));
}

QStringList TManage_DataLib::libraryFileNames() {
    return TLibraryCatalogue::libraryFiles();
}

QStringList TManage_DataLib::exportFileNames() {
    return TLibraryCatalogue::archiveList();
}

void TManage_DataLib::refreshPos() {
    for (ITable* t : m_parts.tables->all())
        t->resetTablePositions();
}

void TManage_DataLib::setOpened(TOpenedLibrary::Source source, const QString& name) {
    m_opened = {source, name};
    if (onOpened) onOpened();
}

bool TManage_DataLib::openFrom(const QString& dir, Mode mode) {
    using Missing = TLibraryFileRow::Missing;
    refreshPos();
    m_openNotes.clear();
    // What a table says while it reads its file is kept for the check, under the table's name.
    const auto load = [this](ITable& table, const QString& path) {
        const int mark = m_parts.ui ? m_parts.ui->messageCount() : 0;
        table.loadTable(path);
        if (m_parts.ui)
            for (const TForwardingUi::Shown& shown : m_parts.ui->problemsSince(mark))
                m_openNotes.append({table.tableName(), shown.text});
    };
    for (const TLibraryFileRow& row : TLibraryCatalogue::rows()) {
        ITable& table = m_parts.tables->table(row.owner);
        const QString openName = QString::fromLatin1(row.openName);
        if (row.slotNeedsDictionary && mode == Mode::Slot && !m_parts.hasDictionary()) {
            table.initTable();
            continue;
        }
        const Missing missing = mode == Mode::Slot ? row.slotMissing : row.folderMissing;
        if (missing == Missing::LoadAnyway) {
            load(table, FileNames::pathNoCase(dir, openName));
            continue;
        }
        const QString path = FileNames::findNoCase(dir, openName);
        if (!path.isEmpty()) {
            load(table, path);
            continue;
        }
        if (missing == Missing::Mandatory) {
            ui().error(str(row.missingMsg));
            return false;
        }
        if (missing == Missing::Init) table.initTable();
    }
    m_parts.changes->libraryOpened();
    m_tablesHoldLibrary = true;
    if (onOpened) onOpened();
    return true;
}

bool TManage_DataLib::openLib(const QString& vLibName) {
    openFrom(slotDir(vLibName), Mode::Slot);
    LibName = vLibName;
    setOpened(TOpenedLibrary::Source::Slot, vLibName);
    return true;
}

bool TManage_DataLib::openLibFromDir(const QString& vDirName) {
    if (!openFrom(vDirName, Mode::Folder)) return false;
    LocalLibName = vDirName;
    setOpened(TOpenedLibrary::Source::Folder, vDirName);
    return true;
}

bool TManage_DataLib::writeOne(const QString& dir, const QString& name,
                               const std::function<bool(const QString&)>& save) {
    // Replace the file that already carries this name in another letter case, and leave no twin.
    const QDir d(dir);
    QString target = FileNames::join(dir, name);
    QStringList twins;
    for (const QString& e : d.entryList(QDir::Files | QDir::Hidden))
        if (e.compare(name, Qt::CaseInsensitive) == 0) twins << e;
    if (!twins.contains(name) && !twins.isEmpty()) target = d.filePath(twins.first());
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
    if (m_parts.wanLanInOneSegment()) {
        ui().error(str(Txt::SIPWANAndLAN));
        return false;
    }
    const QList<TLibraryFileRow>& rows = TLibraryCatalogue::rows();
    if (!QFileInfo(dir).isDir()) {
        ui().error(cannotCreate(
            QDir::toNativeSeparators(FileNames::join(dir, QString::fromLatin1(rows.front().saveName)))));
        return false;
    }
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

bool TManage_DataLib::saveLibtoDir(const QString& vDirName) {
    if (!isLibOpen()) {
        ui().warning(str(Txt::NoLibraryIsOpen));
        return false;
    }
    if (m_parts.wanLanInOneSegment()) {
        ui().error(str(Txt::SIPWANAndLAN));
        return false;
    }
    if (!confirmDespiteCheck(Txt::SaveLeavesOutOr)) return false;
    int leftOut = 0;
    for (const ITable* t : m_parts.tables->all())
        leftOut += int(t->unsavedRows().size());
    if (!saveTo(vDirName)) return false;
    reloadSaved(vDirName);
    m_parts.changes->librarySaved();
    LocalLibName = vDirName;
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
    for (ITable* t : m_parts.tables->all())
        for (TStringGrid* g : t->tableGrids())
            cursors.append({g, QPoint(g->curCol(), g->curRow())});
    if (!openFrom(dir, Mode::Folder)) return;
    for (const auto& [grid, at] : cursors)
        if (at.y() < grid->rowCount() && at.x() < grid->colCount()) grid->setCursor(at.x(), at.y());
}

QStringList TManage_DataLib::checkErrors() const {
    return m_parts.checkErrors();
}

bool TManage_DataLib::confirmDespiteCheck(int questionKey) {
    const QStringList errors = checkErrors();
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

QString TManage_DataLib::openLibraryFolder() const {
    if (!isLibOpen()) return QString();
    // The caption names the library opened last: a folder, or a slot of the switch.
    if (m_opened.source == TOpenedLibrary::Source::Slot && !LibName.isEmpty()) return slotDir(LibName);
    return !LocalLibName.isEmpty() ? LocalLibName : slotDir(LibName);
}

bool TManage_DataLib::saveOpenLibrary() {
    const QString dir = openLibraryFolder();
    if (dir.isEmpty()) {
        ui().warning(str(Txt::NoLibraryIsOpen));
        return false;
    }
    QDir().mkpath(dir);
    return saveLibtoDir(dir);
}

bool TManage_DataLib::openLocalLib(int index) {
    if (!openLibFromDir(slotDir(localLibFolder(index)))) return false;
    ui().info(str(SlotTexts::kLocalOpen[qBound(0, index, 3)]));
    return true;
}

bool TManage_DataLib::saveLocalLib(int index) {
    return saveLibtoDir(slotDir(localLibFolder(index)));
}

bool TManage_DataLib::archiveStaging(const QString& archive, const QStringList& names, bool showProgress) {
    const QString dir = stagingDir();
    QStringList present;
    for (QString n : names) {
        const bool optional = n.startsWith(QLatin1Char('['));
        if (optional) n = n.mid(1, n.size() - 2);
        const QString found = FileNames::findNoCase(dir, n);
        if (!found.isEmpty())
            present << QFileInfo(found).fileName();
        else if (!optional)
            present << n; // reported as missing by the archive writer
    }
    TLibArchive::Progress progress;
    if (showProgress) progress = [this](const QString&, int percent) { ui().progressSet(percent); };
    QString error;
    if (!TLibArchive::addFiles(archive, dir, present, progress, &error)) {
        ui().progressClose();
        ui().error(error);
        return false;
    }
    return true;
}

QString TManage_DataLib::exportSuggestion() const {
    // Beside the working library's folder, named after it; an imported library (in the staging
    // folder) goes to the user's documents.
    const QString lib = QDir::cleanPath(!LocalLibName.isEmpty() ? LocalLibName : slotDir(LibName));
    if (lib == QDir::cleanPath(stagingDir()) || !QFileInfo(lib).isDir())
        return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("library.ipzip"));
    QDir dir(lib);
    const QString name = dir.dirName() + QStringLiteral(".ipzip");
    dir.cdUp();
    return dir.filePath(name);
}

bool TManage_DataLib::exportLib(const QString& archive) {
    if (m_parts.wanLanInOneSegment()) {
        ui().error(str(Txt::SIPWANAndLAN));
        return false;
    }
    if (!isLibOpen()) {
        ui().warning(str(Txt::NoLibraryIsOpenNothingTo));
        return false;
    }
    if (!confirmDespiteCheck(Txt::ExportLeavesOutOr)) return false;
    QString target = archive;
    if (target.isEmpty())
        target = ui().saveFileDialog(str(Txt::ExportLibrary), str(Txt::ZIRARLibraryArchivesIpzip),
                                     QStringLiteral(".IPzip"), exportSuggestion());
    if (target.isEmpty()) return false;
    ui().progressShow(str(Txt::ExportLibrary636), str(Txt::ExportingLibraryPleaseWait));
    QDir().mkpath(stagingDir());
    if (!saveLib(QStringLiteral("lib_ZipTemp"))) {
        ui().progressClose();
        return false;
    }
    const bool ok = archiveStaging(target, exportFileNames(), true);
    ui().progressClose();
    // Where the archive went: a dialog's folder is easily forgotten.
    if (ok)
        ui().statusText(m_parts.lang->format(
            Txt::LibraryWasExportedTo, {QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath())}));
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
    FileNames::removeNoCase(dir, libraryFileNames());
    QThread::msleep(100);
    if (!TLibArchive::extractAll(source, dir, &error)) {
        ui().progressClose();
        ui().error(error);
        return false;
    }
    const bool ok = openLibFromDir(dir);
    ui().progressClose();
    return ok;
}
