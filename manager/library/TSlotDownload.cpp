#include "TSlotDownload.h"

#include "FileNames.h"
#include "IUserInterface.h"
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
    connect(&m_watchdog, &QTimer::timeout, this,
            [this] { finish(false, QStringLiteral("no reply from the switch")); });
}

TSlotDownload::~TSlotDownload() {
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
}

void TSlotDownload::finish(bool ok, const QString& error) {
    if (!m_running) return;
    m_running = false;
    m_waiting = false;
    m_watchdog.stop();
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    emit finished(ok, error);
}

void TSlotDownload::start(int slot) {
    const QString folder = TTransferList::slotFolder(slot);
    m_running = true;
    m_ws.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QString error;
    if (folder.isEmpty()) {
        finish(false, QStringLiteral("no such slot"));
        return;
    }
    if (!m_dir->isValid() || !TLibraryLoader::makeProgramCopy(m_like.programDir(), m_dir->path(), &error)) {
        finish(false, error.isEmpty() ? QStringLiteral("no temporary folder") : error);
        return;
    }
    m_ws = TLibraryLoader::workspaceLike(m_like, m_ui, m_dir->path() + QLatin1Char('/'));
    m_slotDir = FileNames::withSlash(m_ws->dataLib().slotDir(folder));
    m_list.build(folder, TTransferList::Use::Download);
    m_connections << connect(&m_control, &dudor::frameReceived, this, [this] { m_watchdog.start(); })
                  << connect(&m_control, &dudor::connectionClosedByPeer, this,
                             [this] { finish(false, QStringLiteral("the switch closed the connection")); })
                  << connect(&m_control, &dudor::getFileOK, this, &TSlotDownload::onGot)
                  << connect(&m_control, &dudor::getFileErr, this, &TSlotDownload::onFailed);
    fetchCurrent();
}

void TSlotDownload::fetchCurrent() {
    const TTransferEntry& e = m_list.current();
    m_ui.statusText(TextFill::fill(m_like.str(Txt::Downloading1345), e.remoteName));
    m_waiting = true;
    m_watchdog.start();
    if (!m_control.getFile(e.remoteName, m_slotDir + e.fileName) && m_waiting)
        finish(false, QStringLiteral("the control refused to fetch %1").arg(e.remoteName));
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
        finish(false, QStringLiteral("the downloaded library cannot be opened"));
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
    finish(false, QStringLiteral("%1: %2 %3").arg(name, code, desc));
}
