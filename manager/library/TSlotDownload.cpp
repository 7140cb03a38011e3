/*
 * Downloads one slot through the program's control into a fresh temporary copy of the program
 * folder. start builds a workspace on that copy and the slot's transfer list, connects to the
 * control's signals, then fetches the first file. Each getFileOK or allowed getFileErr moves the
 * list on through advanceOrOpen, and after the last file the copied slot is opened and its load
 * report checked. Every path ends in finish, which runs once per start and tears down the
 * connections and watchdog. The watchdog is restarted by each fetch and each received frame, so it
 * measures silence rather than total time.
 */
#include "TSlotDownload.h"

#include "FileNames.h"
#include "IUserInterface.h"
#include "TDeviceSession.h"
#include "TLibraryLoader.h"
#include "TManage_DataLib.h"
#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"
#include "dudor.h"

TSlotDownload::TSlotDownload(TWorkspace& like, IUserInterface& ui, dudor& control, QObject* parent)
    : QObject(parent), m_like(like), m_ui(ui), m_control(control) {
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(15000);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        // The control's call would still be under way: the connection goes with it.
        m_control.logout();
        // Dividing by 1000.0 keeps fractions, so setTimeout(2500) reports 2.5 seconds.
        finish(false, TextFill::fill(m_like.str(Txt::SwitchDidNotAnswer), QString::number(m_watchdog.interval() / 1000.0)));
    });
}

TSlotDownload::~TSlotDownload() {
    // Drops connections still held when the object goes mid-download; otherwise finish has already
    // emptied the list.
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
}

void TSlotDownload::finish(bool ok, const QString& error) {
    // A watchdog timeout, a peer close, cancel and the transfer results can all reach here;
    // m_running lets only the first one emit finished.
    if (!m_running) return;
    m_running = false;
    m_waiting = false;
    m_watchdog.stop();
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_ui.progressClose();
    if (!ok) {
        // A copy of the slot that did not come whole is nobody's: it goes at once.
        m_ws.reset();
        m_dir.reset();
        m_slotDir.clear();
    }
    emit finished(ok, error);
}

void TSlotDownload::cancel() {
    if (!m_running) return;
    // The control cannot stop one file: the connection goes, as the session's Cancel does.
    m_cancelled = true;
    m_control.logout();
    finish(false, m_like.str(Txt::CancelledByUser));
}

void TSlotDownload::start(int slot) {
    const QString folder = TTransferList::slotFolder(slot);
    // Set before the checks below so their early finish(false) still emits finished, because
    // finish returns at once when not running.
    m_running = true;
    m_cancelled = false;
    // Slot 2 gives 'C'.
    m_slotName = TextFill::fill(m_like.str(Txt::Slot), QChar('A' + slot));
    // The previous workspace is released before the next line replaces, and so removes, the folder
    // it was read from.
    m_ws.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QString error;
    if (folder.isEmpty()) {
        finish(false, TextFill::fill(m_like.str(Txt::ThereIsNoSlot), slot));
        return;
    }
    // An empty error means the temporary folder itself failed, so its own errorString is shown.
    if (!m_dir->isValid() || !TLibraryLoader::makeProgramCopy(m_like.programDir(), m_dir->path(), &error)) {
        finish(false, TextFill::fill(m_like.str(Txt::NoTemporaryFolderForDownload), error.isEmpty() ? m_dir->errorString() : error));
        return;
    }
    m_ws = TLibraryLoader::workspaceLike(m_like, m_ui, m_dir->path() + QLatin1Char('/'));
    m_slotDir = FileNames::withSlash(m_ws->dataLib().slotDir(folder));
    m_list.build(m_ws->registry().catalogue(), folder, TTransferList::Use::Download);
    // The lambdas capture this; they are kept in m_connections so finish and the destructor can
    // break them.
    m_connections << connect(&m_control, &dudor::frameReceived, this, [this] { m_watchdog.start(); })
                  << connect(&m_control, &dudor::connectionClosedByPeer, this,
                             [this] { finish(false, m_like.str(Txt::SwitchClosedConnection)); })
                  << connect(&m_control, &dudor::getFileOK, this, &TSlotDownload::onGot)
                  << connect(&m_control, &dudor::getFileErr, this, &TSlotDownload::onFailed);
    fetchCurrent();
}

void TSlotDownload::fetchCurrent() {
    const TTransferEntry& e = m_list.current();
    const TWorkspace& like = m_like;
    m_ui.statusWorded([&like, remote = e.remoteName] { return TextFill::fill(like.str(Txt::Downloading1345), remote); });
    // The box of every transfer: the file, its place in the list and Cancel.
    m_ui.progressShow(TextFill::fill(m_like.str(Txt::DownloadingToCompare), m_slotName),
                      TextFill::fill(m_like.str(Txt::FileOf), e.remoteName, m_list.cursor() + 1, m_list.size()));
    // Entry 3 of 10 gives 30; entry 0 is raised to 5 and the bar never shows 100 before finishing.
    // qMax(1, …) avoids dividing by zero on an empty list.
    m_ui.progressSet(qBound(5, 100 * m_list.cursor() / qMax(1, m_list.size()), 99));
    emit transferStarted();
    m_waiting = true;
    m_watchdog.start();
    // If the control reported the failure through getFileErr during the call, m_waiting is already
    // false and that handler has dealt with it, so finish is not run twice.
    if (!m_control.getFile(e.remoteName, m_slotDir + e.fileName) && m_waiting) {
        const QString why = m_control.lastError();
        finish(false, why.isEmpty() ? m_like.str(Txt::NotLoggedInTo) : why);
    }
}

void TSlotDownload::advanceOrOpen() {
    if (!m_list.atLast()) {
        m_list.advance();
        fetchCurrent();
        return;
    }
    // Opened as the program opens a downloaded slot; a slot read only in part is not compared.
    const int mark = m_ws->ui().messageCount();
    if (!m_ws->dataLib().openLib(m_list.slot())) {
        finish(false, m_like.str(Txt::DownloadedLibraryCannotBeOpened));
        return;
    }
    const TLibraryLoader::LoadReport report = TLibraryLoader::reportSince(*m_ws, mark);
    if (!report.clean()) {
        finish(false, report.problems.join(QLatin1Char('\n')));
        return;
    }
    finish(true, QString());
}

void TSlotDownload::onGot(const QString&) {
    // Ignores results arriving after finish or when no request of ours is outstanding.
    if (!m_running || !m_waiting) return;
    m_waiting = false;
    advanceOrOpen();
}

void TSlotDownload::onFailed(const QString& name, const QString& code, const QString& desc) {
    if (!m_running || !m_waiting) return;
    m_waiting = false;
    // A file the switch may lack is left out, as a download does.
    if (!m_list.current().needed) {
        advanceOrOpen();
        return;
    }
    finish(false, TextFill::fill(m_like.str(Txt::DownloadOfFailedCode), name, code, TDeviceSession::describeCode(*m_like.lang(), code, desc)));
}
