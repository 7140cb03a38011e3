// TMain_Form: the library commands: open a folder or a link, the recent libraries, save and save
// as, and the question before unsaved edits would be lost.
#include "TMain_Form.h"

#include "FileNames.h"
#include "TMainPages.h"
#include "TManage_DataLib.h"
#include "TWidgetUi.h"
#include "TWindowTexts.h"
#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>

void TMain_Form::openLink(const QString& link) {
    QString path = link.trimmed();
    if (path.isEmpty()) return;
    if (!QDir(path).exists()) {
        m_ui.messageBox(IUserInterface::MsgKind::Error, str(Txt::LibraryFolderNotFound) + QLatin1Char(':') + path, QString(),
                        IUserInterface::Yes);
        return;
    }
    // The library manager reads "<folder>tp.csv": a folder named without its final separator
    // would send it next to the folder instead of into it.
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\'))) path += QLatin1Char('/');
    if (!mayReplaceLibrary()) return;
    m_ws.dataLib().openLibFromDir(path);
    refreshPages();
}

void TMain_Form::receiveLink(const QString& link) {
    m_linkLog << QStringLiteral("recev link Msg:") + link;
    // A later start is the user looking for this window: it comes to the front, from minimized too.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    openLink(link);
}

bool TMain_Form::mayReplaceLibrary() {
    return m_ws.changes().mayReplace(m_ui, WindowTexts::text(WindowTexts::ReplaceUnsaved, m_ws.lang()));
}

QStringList TMain_Form::recentLibraries() const {
    QSettings window(m_ws.iniPath(QStringLiteral("window.ini")), QSettings::IniFormat);
    QStringList dirs;
    for (const QString& dir : window.value(QStringLiteral("Recent/Libraries")).toStringList())
        if (QDir(dir).exists()) dirs << dir;
    return dirs;
}

void TMain_Form::rememberLibrary() {
    const TManage_DataLib& lib = m_ws.dataLib();
    if (lib.opened().source != TOpenedLibrary::Source::Folder) return;
    const QString dir = QDir::cleanPath(lib.opened().name);
    // The staging folder of archives and language changes is nobody's library.
    if (dir == QDir::cleanPath(lib.stagingDir())) return;
    QSettings window(m_ws.iniPath(QStringLiteral("window.ini")), QSettings::IniFormat);
    QStringList dirs = window.value(QStringLiteral("Recent/Libraries")).toStringList();
    if (!dirs.isEmpty() && dirs.first() == dir) return;
    dirs.removeAll(dir);
    dirs.prepend(dir);
    constexpr int kRecent = 8;
    window.setValue(QStringLiteral("Recent/Libraries"), dirs.mid(0, kRecent));
}

void TMain_Form::openLibraryFolder() {
    const QString dir = m_chooseFolder ? m_chooseFolder()
                                       : QFileDialog::getExistingDirectory(this, str(Txt::OpenLibraryFolder), m_ws.dataDir());
    if (!dir.isEmpty()) openLink(dir);
}

bool TMain_Form::saveLibrary() {
    const TOpenedLibrary& opened = m_ws.dataLib().opened();
    if (opened.source == TOpenedLibrary::Source::Slot) {
        // The slot folder mirrors the switch: a save goes where the user says, never into it.
        const int slot = QStringLiteral("abcd").indexOf(opened.name.right(1));
        return saveLibraryAs(TextFill::fill(str(Txt::SaveLibraryDownloadedFrom), QChar('A' + qMax(0, slot))));
    }
    m_pages->showAllServiceEntries();
    const bool ok = m_ws.dataLib().saveOpenLibrary();
    if (ok) m_ui.statusWorded([this] { return str(Txt::LibraryHasBeenSaved); });
    refreshPages();
    return ok;
}

bool TMain_Form::saveLibraryAs(const QString& title) {
    if (!m_ws.dataLib().isLibOpen()) {
        m_ui.warning(str(Txt::NoLibraryIsOpen));
        return false;
    }
    const QString dir = m_chooseFolder ? m_chooseFolder()
                                       : QFileDialog::getExistingDirectory(
                                             this, title.isEmpty() ? str(Txt::FolderToSaveLibraryIn) : title, m_ws.dataDir());
    if (dir.isEmpty()) return false;
    m_pages->showAllServiceEntries();
    const bool ok = m_ws.dataLib().saveLibtoDir(FileNames::withSlash(dir));
    if (ok) m_ui.statusWorded([this] { return str(Txt::LibraryHasBeenSaved); });
    refreshPages();
    return ok;
}

bool TMain_Form::confirmClose() {
    if (m_ws.changes().isModified()) {
        // Unsaved edits: save them, leave them, or stay (the default).
        switch (m_ui.messageBox(IUserInterface::MsgKind::Question, str(Txt::LibraryHasEditsThat), QString(),
                                IUserInterface::Save | IUserInterface::Discard | IUserInterface::Cancel)) {
        case IUserInterface::Save:
            return saveLibrary();
        case IUserInterface::Discard:
            return true;
        default:
            return false;
        }
    }
    // Nothing unsaved: the question warns of no loss.
    return m_ui.messageBox(IUserInterface::MsgKind::Question, str(Txt::ExitNow), QString(),
                           IUserInterface::Yes | IUserInterface::No) == IUserInterface::Yes;
}
