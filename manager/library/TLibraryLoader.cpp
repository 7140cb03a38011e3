/*
 * Loads a library into a workspace from a folder or an .ipzip archive, and classifies arguments
 * that may also name a slot. openArchive extracts into a scratch folder and hands it to
 * openFolder, which lets the library manager read it and gathers the errors it showed.
 * workspaceLike builds a second workspace in the same language and variant, for reading another
 * library. makeProgramCopy builds a program folder with its ini and Template trees and the four
 * slot folders.
 */
#include "TLibraryLoader.h"

#include "CoreTexts.h"
#include "SystemError.h"
#include "TextFill.h"

#include "FileNames.h"
#include "TLibArchive.h"
#include "TManage_DataLib.h"
#include "TWorkspace.h"
#include "TextKeys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace TLibraryLoader {

namespace {

bool fail(QString* error, const QString& text) {
    // The error text is optional; with a null pointer the caller only gets false.
    if (error) *error = text;
    return false;
}

// Copies the tree at `from` to `to`; false with the reason, worded from the pack, in `error`.
bool copyTree(const QString& from, const QString& to, QString* error) {
    QString why;
    if (!SystemError::makePath(to, &why)) return fail(error, TextFill::fill(CoreTexts::text(Txt::CreateFolderWhy), to, why));
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            if (!SystemError::makePath(target, &why))
                return fail(error, TextFill::fill(CoreTexts::text(Txt::CreateFolderWhy), target, why));
            continue;
        }
        QFile source(path);
        // QFile::copy does not overwrite, so a target that already exists makes the copy fail.
        if (!source.copy(target))
            return fail(error, TextFill::fill(CoreTexts::text(Txt::CannotWrite), target) + QStringLiteral(": ") +
                                   SystemError::ofFile(target, source.errorString()));
    }
    return true;
}

} // namespace

Kind kindOf(const QString& arg, int* slot) {
    if (arg.startsWith(QLatin1String("slot:"), Qt::CaseInsensitive)) {
        const QString s = arg.mid(5);
        // Only one letter after "slot:" is accepted: "slot:b" gives 1 and "slot:D" gives 3, while
        // any other length or a letter outside A to D is Invalid.
        const int n = s.size() == 1 ? s.at(0).toUpper().unicode() - 'A' : -1;
        if (n < 0 || n > 3) return Kind::Invalid;
        if (slot) *slot = n;
        return Kind::Slot;
    }
    // The slot prefix is tested first; any other non-empty argument not ending in .ipzip is taken
    // as a folder.
    if (arg.isEmpty()) return Kind::Invalid;
    if (arg.endsWith(QLatin1String(".ipzip"), Qt::CaseInsensitive)) return Kind::Archive;
    return Kind::Folder;
}

std::unique_ptr<TWorkspace> workspaceLike(TWorkspace& like, IUserInterface& ui, const QString& programDir) {
    TWorkspace::Options options;
    // An empty programDir falls back to the model workspace's program folder.
    options.programDir = programDir.isEmpty() ? like.programDir() : programDir;
    options.langId = like.langId();
    options.k2400 = like.isK2400() ? 1 : 0;
    // A copy for reading libraries needs no password: the secret store stays unasked.
    options.readPasswordAtStart = false;
    auto ws = std::make_unique<TWorkspace>(ui, options);
    ws->start();
    return ws;
}

LoadReport reportSince(TWorkspace& ws, int mark) {
    LoadReport report;
    // A warning leaves the library whole (a line held, written back in another form).
    for (const TForwardingUi::Shown& s : ws.ui().problemsSince(mark))
        if (s.kind == IUserInterface::MsgKind::Error) report.problems << s.text;
    return report;
}

bool openFolder(TWorkspace& ws, const QString& dir, QString* error, LoadReport* report) {
    const QString folder = FileNames::withSlash(QDir(dir).absolutePath());
    if (!QFileInfo(folder).isDir())
        return fail(error, CoreTexts::text(Txt::LibraryFolderNotFound) + QStringLiteral(": ") + dir);
    // Messages shown before this mark are left out, so the report and the error cover only this
    // open.
    const int mark = ws.ui().messageCount();
    const bool opened = ws.dataLib().openLibFromDir(folder);
    if (report) *report = reportSince(ws, mark);
    // The library manager said why (a mandatory file missing); the first thing it said is the reason.
    if (!opened) {
        const QList<TForwardingUi::Shown> said = ws.ui().problemsSince(mark);
        // When the manager showed nothing, the missing folder is given as the reason.
        return fail(error, said.isEmpty() ? CoreTexts::text(Txt::LibraryFolderNotFound) + QStringLiteral(": ") + dir
                                          : said.first().text);
    }
    return true;
}

bool openArchive(TWorkspace& ws, const QString& archive, const QString& scratchDir, QString* error,
                 LoadReport* report) {
    if (!QFileInfo(archive).isFile())
        return fail(error, TextFill::fill(CoreTexts::text(Txt::FileNotFound), archive));
    QString why;
    if (!SystemError::makePath(scratchDir, &why))
        return fail(error, TextFill::fill(CoreTexts::text(Txt::CreateFolderWhy), scratchDir, why));
    if (!TLibArchive::extractAll(QFileInfo(archive).absoluteFilePath(), scratchDir, &why))
        return fail(error, TextFill::fill(CoreTexts::text(Txt::ArchiveRead), archive, why));
    // The extracted files are opened as a folder, so the report is that folder's.
    return openFolder(ws, scratchDir, error, report);
}

bool makeProgramCopy(const QString& programDir, const QString& target, QString* error) {
    for (const char* sub : {"ini", "Template"}) {
        // The subfolder is found without regard to case; one that is missing is skipped, not an
        // error.
        const QString from = FileNames::findDirNoCase(programDir, QLatin1String(sub));
        if (from.isEmpty()) continue;
        if (!copyTree(from, target + QLatin1Char('/') + QLatin1String(sub), error)) return false;
    }
    // A download writes into the slot folder, which must exist.
    QString why;
    for (const char* slot : {"lib_a", "lib_b", "lib_c", "lib_d"}) {
        const QString folder = target + QStringLiteral("/Data/") + QLatin1String(slot);
        if (!SystemError::makePath(folder, &why))
            return fail(error, TextFill::fill(CoreTexts::text(Txt::CreateFolderWhy), folder, why));
    }
    return true;
}

} // namespace TLibraryLoader
