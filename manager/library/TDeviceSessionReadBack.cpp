// TDeviceSession: the read-back check after an upload to slot A. The library is downloaded again
// into a folder of its own, each file is compared by size with the one sent, and only then is the
// database activated.
#include "FileNames.h"
#include "IUserInterface.h"
#include "TDeviceSession.h"
#include "TDeviceSessionDetail.h"
#include "TFileSizes.h"
#include "TManage_DataLib.h"
#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"
#include "dudor.h"

using namespace DeviceSessionDetail;

// With removeFirst every file of that name, in any letter case, is deleted first, so the plain
// joined path is enough; otherwise FileNames::writePath picks the path the fetch overwrites.
QString TDeviceSession::fetchTarget(const QString& dir, const QString& name, bool removeFirst) {
    if (removeFirst) {
        FileNames::removeNoCase(dir, {name});
        return FileNames::join(dir, name);
    }
    return FileNames::writePath(FileNames::join(dir, name));
}

QString TDeviceSession::readBackDir() const {
    return FileNames::withSlash(m_parts.paths.dataPath(m_checkFolder));
}

// The list gives the remote names and the catalogue's download order gives the local names, both
// taken by the same position, so the two must keep one order; begin() marks the sequence running
// before the first fetch.
void TDeviceSession::downloadLibPro(const QString& vLibName, const QString& vLocalPath) {
    m_downloadName = vLibName;
    m_checkFolder = vLocalPath;
    m_list.build(*m_parts.catalogue, vLibName, TTransferList::Use::Download);
    m_checkNames = m_parts.catalogue->downloadOrder();
    begin();
    fetch(m_list.current().remoteName, fetchTarget(readBackDir(), m_checkNames.first(), true), 0);
}

void TDeviceSession::checkNext() {
    // Called after each file of the check arrives: the next entry is fetched, and after the last
    // one the sizes are compared.
    if (!m_list.atLast()) {
        m_list.advance();
        const int pos = m_list.cursor();
        const TTransferEntry& e = m_list.current();
        const QString local = fetchTarget(readBackDir(), m_checkNames.at(pos), true);
        ui().statusWorded([this, remote = e.remoteName] { return TextFill::fill(str(Txt::ReadingBackToCheckIt), remote); });
        fetch(e.remoteName, local, pos);
        return;
    }
    // No download is under way any more, so downloadName() goes back to empty before the
    // comparison.
    m_downloadName.clear();
    ui().progressSet(100);
    ui().progressClose();
    compareSizes();
}

void TDeviceSession::compareSizes() {
    const QString libDir = slotDir(m_parts.library->opened().slot);
    const QString backDir = readBackDir();
    // Each name must be readable on both sides (size not negative) and of equal size; the first
    // failure ends the sequence, so the database is activated only after all files match.
    for (const QString& name : m_checkNames) {
        const QString sent = FileNames::pathNoCase(libDir, name);
        const QString back = FileNames::pathNoCase(backDir, name);
        ui().statusWorded([this, sent = shown(sent), back = shown(back)] { return TextFill::fill(str(Txt::ComparingSizesOfAnd), sent, back); });
        for (const QString& path : {sent, back}) {
            if (FileSizes::getFileSize(path) < 0) {
                ui().error(TextFill::fill(str(Txt::CannotOpenFile), shown(path)));
                end(false);
                return;
            }
        }
        if (!FileSizes::isSameSize(sent, back)) {
            ui().error(TextFill::fill(str(Txt::WarningSizeOfFileIsWrong), name));
            end(false);
            return;
        }
    }
    ui().statusWorded([this] { return str(Txt::FileSizesMatchOK); });
    // Cleared just before the call, so that only a warning raised while activating keeps the
    // lastError box from being shown as well.
    m_warned = false;
    if (!m_mtc.activeDataBase()) {
        // Not sent: the switch keeps its old database, so no success is shown.
        if (!m_warned) ui().error(m_mtc.lastError());
        end(false);
        return;
    }
    const bool restored = m_restoring;
    tellSuccess([this, restored] { return restored ? TextFill::fill(str(Txt::SlotOfSwitchIs), QStringLiteral("A")) : str(Txt::LibraryUploadedAndDatabaseActivated); });
}
