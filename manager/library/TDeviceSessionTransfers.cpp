// TDeviceSession: the transfer sequences (library download and upload, music upload) and the
// reaction of the four transfer events by taskID. The read-back check after an upload to slot A is
// in TDeviceSessionReadBack.cpp, the words of the messages in TDeviceSessionTexts.cpp.
#include "FileNames.h"
#include "IUserInterface.h"
#include "TDeviceSession.h"
#include "TSlotTexts.h"
#include "TDeviceSessionDetail.h"
#include "TLanguage_Pack.h"
#include "TManage_DataLib.h"
#include "TLibraryCatalogue.h"
#include "TextFill.h"
#include "TextKeys.h"
#include "dudor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTime>

#include <filesystem>

using namespace DeviceSessionDetail;

// ---------------------------------------------------------------- calls to the control

bool TDeviceSession::fetch(const QString& remoteName, const QString& localPath, int position) {
    // The call kind is set before calling the control so that an Err event raised inside getFile,
    // which clears m_call through takeCall, can be told apart from a plain refusal. m_warned is
    // cleared so refusedCall shows the control's error unless something sets it during the call.
    m_call = Call::Get;
    m_warned = false;
    showTransfer(remoteName, position, m_list.size());
    emit transferStarted(remoteName, localPath, position, m_list.size(), false);
    // When the control accepts, only the reply timer starts; onGetFileOK or onGetFileErr later
    // finishes this step through takeCall(Call::Get).
    if (m_mtc.getFile(remoteName, localPath)) {
        watchReply();
        return true;
    }
    // If m_call is no longer Get, an event has already handled the failure and ended the sequence,
    // so refusedCall is not run a second time.
    if (m_call == Call::Get) refusedCall();
    return false;
}

// The count is passed in rather than taken from m_list because a music upload counts only its
// checked entries.
bool TDeviceSession::send(const QString& localPath, const QString& remoteName, int position, int count) {
    m_call = Call::Put;
    m_warned = false;
    showTransfer(remoteName, position, count);
    emit transferStarted(remoteName, localPath, position, count, true);
    m_mtc.putFile(localPath, remoteName);
    // An Err event raised inside putFile has already ended the sequence; no event and no transfer
    // under way means the control refused the call.
    if (m_call == Call::Put && !m_mtc.isTransferRunning()) {
        refusedCall();
        return false;
    }
    if (m_call != Call::Put) return false;
    watchReply();
    return true;
}

void TDeviceSession::showTransfer(const QString& remoteName, int position, int count) {
    // The box title follows the task; any task other than download, upload, read-back or music
    // shows no box at all.
    const int task = taskID();
    QString title;
    if (isDownload(task))
        title = str(SlotTexts::kDownloading[task - DownloadA]);
    else if (isUpload(task))
        title = str(SlotTexts::kUploading[task - UploadA]);
    else if (task == ReadBack)
        title = str(Txt::ReadingLibraryABack);
    else if (task == Music)
        title = str(Txt::UploadMusic);
    else
        return;
    // One box for the whole sequence: the bar follows the list and reaches 100 (which closes the
    // box) only when the sequence ends.
    ui().progressShow(title, TextFill::fill(str(Txt::FileOf), remoteName, position + 1, count));
    // For example, position 3 of 10 gives 30; position 0 gives 0, raised to 5; position 19 of 20
    // gives 95. An empty count shows 5.
    ui().progressSet(count > 0 ? qBound(5, 100 * position / count, 99) : 5);
}

void TDeviceSession::tellSuccess(const std::function<QString()>& word) {
    // The progress box closes before the info box, so the user sees the success message alone; the
    // sequence then ends as successful.
    ui().progressClose();
    ui().statusWorded(word);
    ui().info(word());
    end(true);
}

void TDeviceSession::watchReply() {
    // The timer runs only while a call waits for its reply; takeCall, failCall and end all stop
    // it.
    m_replyTimer.start();
}

void TDeviceSession::refusedCall() {
    // The call kind is saved before m_call is cleared because it chooses the fallback text: a
    // download says not logged in, an upload says not logged in to the switch. The control's own
    // lastError wins when it has one.
    const Call call = m_call;
    m_call = Call::None;
    if (!m_warned) {
        QString text = m_mtc.lastError();
        if (text.isEmpty()) text = str(call == Call::Get ? Txt::NotLoggedInTo : Txt::NotLoggedInToSwitch);
        ui().error(text);
    }
    ui().progressClose();
    end(false);
}

bool TDeviceSession::takeCall(Call kind) {
    // An event that does not match the call under way (a stale or repeated one) is ignored, so
    // each reply is consumed exactly once.
    if (m_call != kind) return false;
    m_call = Call::None;
    m_replyTimer.stop();
    return true;
}

QString TDeviceSession::currentFileName() const {
    // For music the cursor is range-checked and an empty name is returned outside the list;
    // otherwise the name is the transfer list's current remote name, or empty when the list is
    // empty.
    if (taskID() == Music)
        return m_music.cursor >= 0 && m_music.cursor < m_music.entries.size()
                   ? shown(m_music.entries.at(m_music.cursor).path)
                   : QString();
    return m_list.size() > 0 ? m_list.current().remoteName : QString();
}

void TDeviceSession::failCall(const QString& lead, const QString& file, const QString& what, bool warning) {
    m_call = Call::None;
    m_replyTimer.stop();
    ui().progressClose();
    // The message reads "lead", a new line, then "file: what", with any replaced text on a further
    // line.
    QString text = lead + QLatin1Char('\n') + file + QStringLiteral(": ") + what;
    if (const QString replaced = replacedText(); !replaced.isEmpty()) text += QLatin1Char('\n') + replaced;
    if (warning)
        ui().warning(text);
    else
        ui().error(text);
    end(false);
}

void TDeviceSession::begin() {
    m_running = true;
}

void TDeviceSession::end(bool ok) {
    const int task = taskID();
    // Both flags are worked out before m_running is cleared. brokeOff needs an upload that had got
    // past its first file, or a failed read-back. uploaded leaves out restores. The read-back
    // counts as slot 0, so a failed upload to slot C (UploadA + 2) at cursor 3 emits
    // uploadBrokeOff(2).
    const bool brokeOff = !ok && m_running && ((isUpload(task) && m_list.cursor() > 0) || task == ReadBack);
    const bool uploaded = ok && m_running && !m_restoring && (isUpload(task) || task == ReadBack);
    m_running = false;
    m_restoring = false;
    m_call = Call::None;
    m_replyTimer.stop();
    // Any staged part files of an unfinished download are deleted here, whatever the outcome.
    discardDownload();
    ui().progressClose();
    emit sequenceEnded(task, ok);
    if (brokeOff) emit uploadBrokeOff(task == ReadBack ? 0 : task - UploadA);
    if (uploaded) emit tablesUploaded(task == ReadBack ? 0 : task - UploadA);
}

void TDeviceSession::cancel() {
    // The file name is read before logout because failCall needs it for the message. m_loggedIn is
    // cleared so restoreSlot logs in again.
    if (!m_running) return;
    const QString file = currentFileName();
    // The control has no way to stop one transfer: the connection goes, as after a silent switch.
    m_mtc.logout();
    m_loggedIn = false;
    if (taskID() == Music) addMusicLog(timeOfDay() + str(Txt::UploadFailed));
    failCall(failureLead(), file, str(Txt::CancelledByUser), true);
}

bool TDeviceSession::restoreSlot(int slot, const QString& copyDir) {
    const QString folder = TTransferList::slotFolder(slot);
    if (folder.isEmpty() || refuseWhileBusy()) return false;
    const QString dir = slotDir(folder);
    QDir().mkpath(dir);
    // Each file from copyDir replaces any copy whose name differs only in letter case. The first
    // copy that fails shows an error and returns without starting any upload.
    for (const QString& name : QDir(copyDir).entryList(QDir::Files)) {
        FileNames::removeNoCase(dir, {name});
        if (!QFile::copy(FileNames::join(copyDir, name), FileNames::join(dir, name))) {
            ui().error(fmt(str(Txt::CannotWrite), {shown(FileNames::join(dir, name))}));
            return false;
        }
    }
    // The slot stays pending in m_restoreSlot; startRestore takes it either at once or after the
    // login below.
    m_restoreSlot = slot;
    if (m_mtc.isConnected() && m_loggedIn) {
        startRestore();
        return true;
    }
    // The connection went with the failed upload: the same switch, user and password again.
    login(m_mtc.remoteHostIP(), m_mtc.userName(), m_mtc.password(), false);
    return true;
}

void TDeviceSession::startRestore() {
    // The pending slot is taken and cleared so a second call does nothing; -1 means no restore is
    // pending.
    const int slot = m_restoreSlot;
    m_restoreSlot = -1;
    if (slot < 0) return;
    ui().progressShow(str(SlotTexts::kUploading[slot]), str(SlotTexts::kUploadWait[slot]));
    setTaskID(UploadA + slot);
    // m_restoring makes end skip tablesUploaded and makes uploadNext word the success as the slot
    // being back. It is reset when uploadLib refuses, because no sequence starts then.
    m_restoring = true;
    if (!uploadLib(TTransferList::slotFolder(slot))) m_restoring = false;
}

void TDeviceSession::abandon() {
    if (!m_running) return;
    ui().progressClose();
    end(false);
}

// ---------------------------------------------------------------- operations

void TDeviceSession::downloadLib(const QString& vLibName) {
    // m_staged holds one mark per list entry: -1 not yet received, 1 received as a part file, 0
    // not on the switch. Leftover parts are discarded first so an old half download cannot be
    // committed.
    m_downloadName = vLibName;
    m_list.build(*m_parts.catalogue, vLibName, TTransferList::Use::Download);
    begin();
    // Every file comes under its part name; the slot folder changes only when all have come.
    discardDownload();
    m_staged = QVector<int>(m_list.size(), -1);
    const TTransferEntry& e = m_list.current();
    fetch(e.remoteName, FileNames::join(slotDir(vLibName), partName(e.fileName)), 0);
}

bool TDeviceSession::uploadLib(const QString& vLibName) {
    // Only the first file is checked here; later files are resolved case-insensitively as
    // uploadNext reaches them. When the first is missing, begin is never called and the sequence
    // does not run.
    m_parts.library->uploadedTo(vLibName);
    m_list.build(*m_parts.catalogue, vLibName, TTransferList::Use::Upload);
    const TTransferEntry& e = m_list.current();
    const QString dir = slotDir(vLibName);
    const QString local = FileNames::findNoCase(dir, e.fileName);
    if (local.isEmpty()) {
        // The progress box stays until the user closes it.
        ui().warning(fmt(str(Txt::PortFileDoesNot), {shown(FileNames::join(dir, e.fileName))}));
        return false;
    }
    begin();
    send(local, e.remoteName, 0, m_list.size());
    return true;
}

void TDeviceSession::Start_uploadMusic(const TMusicList& vTeListBox, int voiceIndex) {
    // The task is set to Music even when nothing is checked. In that case the function returns
    // without begin and no transfer starts.
    m_music = vTeListBox;
    m_musicFolder = TMusicList::voiceFolder(voiceIndex);
    m_musicLog.clear();
    setTaskID(Music);
    const int first = m_music.nextChecked(0);
    if (first < 0) return;
    m_music.cursor = first;
    begin();
    emit musicUploadStarted();
    sendMusic(true);
}

// ---------------------------------------------------------------- events

void TDeviceSession::onGetFileOK(const QString& sFileName) {
    if (!takeCall(Call::Get)) return;
    const int task = taskID();
    if (isDownload(task)) {
        // The bounds check guards against a reply arriving after m_staged was cleared.
        if (m_list.cursor() < m_staged.size()) m_staged[m_list.cursor()] = 1;
        downloadNext(sFileName, -1);
    } else if (task == ReadBack)
        checkNext();
    else
        end(false); // the task changed under the sequence: nothing more to do
}

void TDeviceSession::onGetFileErr(const QString& sFileName, const QString& errCode,
                                  const QString& controlDesc) {
    // The status line is written before takeCall, so even a stale error shows there. The lambda
    // calls describe again each time the line is worded.
    const QString errDesc = describe(errCode, controlDesc);
    ui().statusWorded([this, sFileName, errCode, controlDesc] {
        return TextFill::fill(str(Txt::DownloadOfFailedCode), sFileName, errCode, describe(errCode, controlDesc));
    });
    if (!takeCall(Call::Get)) return;
    const int task = taskID();
    const QString file = m_list.size() > 0 ? m_list.current().remoteName : sFileName;
    // A lost connection ends any task. It is a warning for a download and an error for the
    // read-back.
    if (!m_mtc.isConnected()) {
        // The connection is gone: nothing after this file can come.
        m_lossReported = true;
        failCall(failureLead(), file, errorText(errCode, errDesc), isDownload(task));
        return;
    }
    if (!isDownload(task)) {
        // The read-back check stops here (status line only); its progress box closes.
        ui().progressClose();
        end(false);
        return;
    }
    const int pos = m_list.cursor();
    // An optional entry the switch lacks is marked 0, so the commit removes the slot's old copy,
    // and the download moves on.
    if (!m_list.current().needed) {
        if (pos < m_staged.size()) m_staged[pos] = 0;
        downloadNext(QString(), pos);
        return;
    }
    failCall(failureLead(), file, errorText(errCode, errDesc), true);
}

void TDeviceSession::onPutFileOK(const QString& sFileName) {
    // The status line is written before takeCall, so it shows even for a stale event.
    ui().statusWorded([this, sFileName] { return fmt(str(Txt::Uploaded), {sFileName}); });
    if (!takeCall(Call::Put)) return;
    const int task = taskID();
    if (isUpload(task))
        uploadNext();
    else if (task == Music)
        musicNext();
    else
        end(false);
}

void TDeviceSession::onPutFileErr(const QString&, const QString& errCode, const QString& controlDesc) {
    const QString errDesc = describe(errCode, controlDesc);
    ui().statusWorded(
        [this, errCode, controlDesc] { return TextFill::fill(str(Txt::UploadFailedCode), errCode, describe(errCode, controlDesc)); });
    // A stale error still closes the progress box, but it does not end the sequence.
    if (!takeCall(Call::Put)) {
        ui().progressClose();
        return;
    }
    const int task = taskID();
    const bool lost = !m_mtc.isConnected();
    if (lost) m_lossReported = true;
    if (task == Music) addMusicLog(timeOfDay() + str(Txt::UploadFailed));
    // A slot upload, or any task that lost the connection, gets a message box: a warning for a
    // slot upload and an error otherwise. A music upload that keeps its connection ends with only
    // its log line.
    if (isUpload(task) || lost) {
        failCall(failureLead(), currentFileName(), errorText(errCode, errDesc), isUpload(task));
        return;
    }
    ui().progressClose();
    end(false);
}

// ---------------------------------------------------------------- download of a slot

void TDeviceSession::downloadNext(const QString& fileName, int missingPos) {
    const int slot = taskID() - DownloadA;
    // The file that came, or the text of the optional one the switch does not have (positions 4
    // and 6 to 13).
    const QString name =
        missingPos == 8 ? QStringLiteral("RADR.csv") : missingPos >= 0 ? m_list.at(missingPos).fileName : fileName;
    const auto fileStatus = [this, slot, name, missingPos] {
        const QString text = missingPos == 4   ? str(Txt::OfcCsvDoesNotExist)
                             : missingPos == 6 ? str(Txt::HivrCfgDoesNotExist)
                             : missingPos >= 0 ? TextFill::fill(str(Txt::DoesNotExist), name)
                                               : name;
        // The lambda is kept so the slot 0 status below can repeat this text ahead of its own.
        return fmt(str(SlotTexts::kDownloadStatus[slot]), {text});
    };
    ui().statusWorded(fileStatus);
    // After the last entry, the staged files are committed instead of fetching another.
    if (m_list.atLast()) {
        completeDownload();
        return;
    }
    m_list.advance();
    const TTransferEntry& e = m_list.current();
    const QString dir = slotDir(m_list.slot());
    if (slot == 0)
        ui().statusWorded([this, fileStatus, remote = e.remoteName,
                           local = shown(FileNames::join(dir, e.fileName))] {
            return fileStatus() + QStringLiteral(">") + TextFill::fill(str(Txt::DownloadingTo), remote, local);
        });
    // Each file is written under its part name, and the slot copy is replaced only in
    // commitDownload.
    fetch(e.remoteName, FileNames::join(dir, partName(e.fileName)), m_list.cursor());
}

bool TDeviceSession::commitDownload() {
    const QString dir = slotDir(m_list.slot());
    // Marks of -1 are skipped. If a rename fails, the entries already committed are set back to -1
    // and the rest stay, and end(false) then discards every part file.
    for (int pos = 0; pos < m_staged.size(); ++pos) {
        const QString name = m_list.at(pos).fileName;
        if (m_staged.at(pos) == 0) {
            // Not on the switch: the slot keeps no stale copy of it.
            FileNames::removeNoCase(dir, {name});
            continue;
        }
        if (m_staged.at(pos) != 1) continue;
        // The port file keeps the letter case of the copy it replaces; the others take the list's.
        const QString target =
            pos == 0 ? FileNames::writePath(FileNames::join(dir, name)) : FileNames::join(dir, name);
        const QString targetName = QFileInfo(target).fileName();
        for (const QString& other : QDir(dir).entryList(QDir::Files | QDir::Hidden))
            if (other.compare(name, Qt::CaseInsensitive) == 0 && other != targetName)
                QFile::remove(FileNames::join(dir, other));
        // A rename over the old file: it is replaced whole or not at all.
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(FileNames::join(dir, partName(name))).toStdString(),
                                QFile::encodeName(target).toStdString(), ec);
        // On failure the box closes and an error shows; the caller ends the sequence.
        if (ec) {
            ui().progressClose();
            ui().error(
                TextFill::fill(str(Txt::WriteQuoted), shown(target), QString::fromLocal8Bit(ec.message())));
            return false;
        }
        m_staged[pos] = -1;
    }
    m_staged.clear();
    return true;
}

void TDeviceSession::discardDownload() {
    // An empty m_staged means no download is staged, or one was already committed, so no files are
    // touched.
    if (m_staged.isEmpty()) return;
    const QString dir = slotDir(m_list.slot());
    for (int pos = 0; pos < m_list.size(); ++pos)
        QFile::remove(FileNames::join(dir, partName(m_list.at(pos).fileName)));
    m_staged.clear();
}

void TDeviceSession::completeDownload() {
    // A failed commit has already shown its error, so the sequence just ends as failed.
    if (!commitDownload()) {
        end(false);
        return;
    }
    const QString slot = m_downloadName;
    m_downloadName.clear();
    // The downloaded library is opened before the sequence ends.
    m_parts.library->openLib(slot);
    ui().progressSet(100);
    ui().progressClose();
    end(true);
}

// ---------------------------------------------------------------- upload to a slot

void TDeviceSession::uploadNext() {
    if (!m_list.atLast()) {
        m_list.advance();
        const TTransferEntry& e = m_list.current();
        // The local file is looked up without regard to letter case in the slot folder.
        send(FileNames::pathNoCase(slotDir(m_list.slot()), e.fileName), e.remoteName, m_list.cursor(),
             m_list.size());
        return;
    }
    // Slot A goes on to its read-back in the same box.
    const int slot = taskID() - UploadA;
    if (slot == 0) {
        setTaskID(ReadBack);
        downloadLibPro(TTransferList::slotFolder(0), readBackFolder());
        return;
    }
    // For slot 2 the letter is 'C' and the text is kUploadedBtoD[1]. restored is captured by value
    // because end, called inside tellSuccess, clears m_restoring while the status line may word
    // the text again later.
    const QString letter = QString(QChar('A' + slot));
    const bool restored = m_restoring;
    tellSuccess([this, letter, slot, restored] { return restored ? TextFill::fill(str(Txt::SlotOfSwitchIsBack), letter) : str(SlotTexts::kUploadedBtoD[slot - 1]); });
}

// ---------------------------------------------------------------- read-back check of slot A

// ---------------------------------------------------------------- music upload

void TDeviceSession::addMusicLog(const QString& line) {
    // Each line is kept and also announced as it is added.
    m_musicLog << line;
    emit musicLogAdded(line);
}

void TDeviceSession::sendMusic(bool first) {
    const QString path = m_music.entries.at(m_music.cursor).path;
    if (first)
        addMusicLog(fmt(str(Txt::Uploading586), {timeOfDay(), path}) + QStringLiteral("--") + m_musicFolder);
    else
        addMusicLog(fmt(str(Txt::Uploading), {timeOfDay(), path}));
    // The position counts the checked entries before the cursor. With checks [yes, no, yes, yes]
    // and the cursor at 3, the position is 2 of 3.
    int position = 0;
    for (int i = 0; i < m_music.cursor; ++i)
        position += m_music.entries.at(i).checked ? 1 : 0;
    // The remote name is the voice folder followed by the file's bare name.
    send(path, m_musicFolder + TMusicList::bareName(path), position, m_music.checkedCount());
}

void TDeviceSession::musicNext() {
    addMusicLog(timeOfDay() + str(Txt::Uploaded563));
    // The files after this one that are not checked are skipped; when none is left the upload is
    // complete.
    const int next = m_music.nextChecked(m_music.cursor + 1);
    if (next < 0) {
        addMusicLog(fmt(str(Txt::AllMusicFilesUploaded), {timeOfDay()}));
        emit musicUploadCompleted();
        end(true);
        return;
    }
    m_music.cursor = next;
    sendMusic(false);
}
