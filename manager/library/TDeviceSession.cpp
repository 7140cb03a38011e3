// TDeviceSession: the control's events, the login and the commands of the main window. The
// transfer sequences are in TDeviceSessionTransfers.cpp.
#include "TDeviceSession.h"
#include "TSlotTexts.h"

#include "FileNames.h"
#include "IUserInterface.h"
#include "TFixedTexts.h"
#include "TLanguage_Pack.h"
#include "TManage_DataLib.h"
#include "TRoleRights.h"
#include "TLibraryCatalogue.h"
#include "TextFill.h"
#include "TextKeys.h"
#include "TloginParam.h"
#include "dudor.h"

#include <QDir>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTime>

namespace {
const QString kAppTitle = TFixedTexts::text(TFixedTexts::AppTitle);
// A command that would start a second sequence while one runs.
} // namespace

TDeviceSession::TDeviceSession(TDeviceSessionParts parts, dudor& mtc1, QObject* parent)
    : QObject(parent), m_parts(std::move(parts)), m_mtc(mtc1) {
    m_waitTimer.setInterval(LoginWaitStepMs);
    connect(&m_waitTimer, &QTimer::timeout, this, &TDeviceSession::onWaitTick);
    m_replyTimer.setSingleShot(true);
    m_replyTimer.setInterval(m_replyTimeoutMs);
    connect(&m_replyTimer, &QTimer::timeout, this, &TDeviceSession::onReplyTimeout);
    // Any frame shows the switch is alive: a long file is not cut while its blocks keep coming.
    connect(&m_mtc, &dudor::frameReceived, this, [this] {
        if (m_replyTimer.isActive()) m_replyTimer.start();
    });
    connect(&m_mtc, &dudor::connectionClosedByPeer, this, &TDeviceSession::onClosedByPeer);
    connect(&m_mtc, &dudor::loginOK, this, &TDeviceSession::onLoginOK);
    connect(&m_mtc, &dudor::loginOK2, this, &TDeviceSession::onLoginOK2);
    connect(&m_mtc, &dudor::loginErr, this, &TDeviceSession::onLoginErr);
    connect(&m_mtc, &dudor::getFileOK, this, &TDeviceSession::onGetFileOK);
    connect(&m_mtc, &dudor::getFileErr, this, &TDeviceSession::onGetFileErr);
    connect(&m_mtc, &dudor::putFileOK, this, &TDeviceSession::onPutFileOK);
    connect(&m_mtc, &dudor::putFileErr, this, &TDeviceSession::onPutFileErr);
    m_mtc.setWarningHandler([this](const QString& text, const QString& title) {
        m_warned = true;
        const dudor::Warning& w = m_mtc.lastWarning();
        QString shownTitle = title;
        const QString shown = wordWarning(*m_parts.lang, int(w.code), w.args, text, &shownTitle);
        ui().warning(shown, shownTitle.isEmpty() ? kAppTitle : shownTitle);
    });
}

TDeviceSession::~TDeviceSession() {
    m_mtc.setWarningHandler({});
}

IUserInterface& TDeviceSession::ui() {
    return *m_parts.ui;
}

QString TDeviceSession::str(int n) const {
    return m_parts.lang->str(n);
}

void TDeviceSession::setReplyTimeout(int ms) {
    m_replyTimeoutMs = qMax(1, ms);
    m_replyTimer.setInterval(m_replyTimeoutMs);
}

void TDeviceSession::setTaskID(int task) {
    m_taskID = task;
}

QString TDeviceSession::slotDir(const QString& slot) const {
    return m_parts.library->slotDir(slot);
}

// ---------------------------------------------------------------- login

bool TDeviceSession::splitHost(const QString& text, QString* host, quint16* port) {
    QString h = text.trimmed();
    QString p;
    if (h.startsWith(QLatin1Char('['))) {
        const int close = h.indexOf(QLatin1Char(']'));
        if (close < 0) return false;
        const QString rest = h.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':'))) return false;
        p = rest.mid(1);
        h = h.mid(1, close - 1);
        if (QHostAddress(h).protocol() != QAbstractSocket::IPv6Protocol) return false;
    } else if (h.count(QLatin1Char(':')) == 1) {
        p = h.section(QLatin1Char(':'), 1);
        h = h.section(QLatin1Char(':'), 0, 0);
    } else if (h.contains(QLatin1Char(':'))) {
        if (QHostAddress(h).protocol() != QAbstractSocket::IPv6Protocol) return false;
    }
    if (h.isEmpty()) return false;
    quint16 number = 0;
    if (!p.isEmpty() || text.trimmed().endsWith(QLatin1Char(':'))) {
        bool ok = false;
        const uint v = p.toUInt(&ok);
        if (!ok || v < 1 || v > 65535) return false;
        number = quint16(v);
    }
    static const QRegularExpression digitsAndDots(QStringLiteral("^[0-9.]+$"));
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_.-]*[A-Za-z0-9_])?$"));
    if (!h.contains(QLatin1Char(':'))) {
        if (digitsAndDots.match(h).hasMatch()) {
            // Only the whole dotted form: "5033" or "10.5" would reach an address nobody typed.
            const QStringList parts = h.split(QLatin1Char('.'));
            if (parts.size() != 4) return false;
            for (const QString& part : parts) {
                bool ok = false;
                if (part.isEmpty() || part.toUInt(&ok) > 255 || !ok) return false;
            }
        } else if (!hostName.match(h).hasMatch()) {
            return false;
        }
    }
    if (host) *host = h;
    if (port) *port = number;
    return true;
}

void TDeviceSession::login(const QString& typedHost, const QString& user, const QString& password,
                           bool showWait) {
    // The control's logout drops a running transfer without an event: the sequence ends here.
    abandon();
    QString host;
    quint16 port = 0;
    if (!splitHost(typedHost, &host, &port)) {
        const QString why = TextFill::fill(str(Txt::SwitchAddressIsNot), typedHost);
        ui().warning(why);
        emit loginFailed(QString(), why);
        return;
    }
    if (port) m_mtc.setRemotePort(port);
    m_fieldHost = host;
    m_fieldUser = user;
    m_fieldPassword = password;
    // The control's logout ends the session there is: until this login succeeds there is none.
    m_mtc.logout();
    if (m_loggedIn) ui().statusWorded([this] { return str(Txt::NotLoggedIn); });
    m_loggedIn = false;
    m_mtc.setRemoteHostIP(host);
    m_mtc.setUserName(user);
    m_mtc.setPassword(password);
    m_loginPending = true;
    m_lossReported = false;
    if (showWait) {
        m_waitPosition = 10;
        m_waitTimer.start();
        emit loginWaitChanged(true, m_waitPosition);
    } else {
        // Without the waiting panel nothing else would end a login the switch never answers.
        m_replyTimer.start();
    }
    m_mtc.login(m_mtc.userName(), m_mtc.password());
}

void TDeviceSession::logout() {
    abandon();
    stopLoginWait();
    m_loginPending = false;
    m_replyTimer.stop();
    m_mtc.logout();
}

void TDeviceSession::dropConnection() {
    logout();
    m_loggedIn = false;
}

void TDeviceSession::onClosedByPeer() {
    // A switch that drops the connection while nothing runs: the user sees it at once, not at
    // the next command.
    if (!m_running && !m_loginPending && m_loggedIn) {
        m_loggedIn = false;
        ui().statusWorded([this] { return str(Txt::ConnectionToSwitchWasLost); });
        return;
    }
    // A transfer cut here gets its own Err event; a login would otherwise wait for nothing.
    if (!m_loginPending || m_running) return;
    onLoginErr(QStringLiteral("10053"), str(Txt::SwitchClosedConnection));
}

void TDeviceSession::onReplyTimeout() {
    const QString what =
        TextFill::fill(str(Txt::SwitchDidNotAnswer), QString::number(m_replyTimeoutMs / 1000.0));
    if (m_running && m_call != Call::None) {
        const QString file = currentFileName();
        // The control's transfer ends without an event; its local file is closed.
        m_mtc.logout();
        emit replyTimedOut();
        const int task = taskID();
        if (task == Music)
            addMusicLog(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + str(Txt::UploadFailed));
        failCall(failureLead(), file, what, task >= DownloadA && task < Music);
        return;
    }
    if (m_loginPending) {
        m_mtc.logout();
        m_loginPending = false;
        stopLoginWait();
        emit replyTimedOut();
        ui().info(str(Txt::LoginTimedOutCheck));
        emit loginFailed(QString(), what);
    }
}

void TDeviceSession::onWaitTick() {
    m_waitPosition += 10;
    if (m_waitPosition < 100) {
        emit loginWaitChanged(true, m_waitPosition);
        return;
    }
    // The control's login is not cancelled: a later loginOK still completes it.
    stopLoginWait();
    ui().info(str(Txt::LoginTimedOutCheck));
}

void TDeviceSession::stopLoginWait() {
    if (!m_waitTimer.isActive()) return;
    m_waitTimer.stop();
    emit loginWaitChanged(false, m_waitPosition);
}

void TDeviceSession::onLoginOK() {
    TloginParam& param = *m_parts.login;
    param.hostIP = m_fieldHost;
    param.hostPort = m_mtc.remotePort();
    param.longinName = m_fieldUser;
    param.passWord = m_fieldPassword;
    // The login stands even when the settings file cannot be written.
    if (!m_parts.saveLogin())
        ui().error(TextFill::fill(str(Txt::WriteFile), QDir::toNativeSeparators(m_parts.paths.iniPath(QStringLiteral("sys.ini")))));
    ui().statusWorded([this] { return str(Txt::LoggedIn); });
    stopLoginWait();
    m_loginPending = false;
    if (!m_running) m_replyTimer.stop();
    m_loggedIn = true;
    emit loggedIn();
    if (m_restoreSlot >= 0) startRestore();
}

void TDeviceSession::onLoginOK2(const QString& retCode) {
    m_parts.roles->loginReply(retCode);
}

void TDeviceSession::onLoginErr(const QString& errCode, const QString& controlDesc) {
    const QString errDesc = describe(errCode, controlDesc);
    m_restoreSlot = -1; // a restore waiting for this login does not start
    // Also a connection lost later: the logged-in flag stays as it is.
    stopLoginWait();
    const bool reported = m_lossReported && !m_loginPending;
    m_lossReported = false;
    m_loginPending = false;
    if (!m_running) m_replyTimer.stop();
    if (reported) {
        // The sequence cut by this loss has already named the file and the cause.
        ui().statusWorded(
            [this, errCode, controlDesc] { return TextFill::fill(str(Txt::LoginFailedCode), errCode, describe(errCode, controlDesc)); });
        emit loginFailed(errCode, errDesc);
        return;
    }
    // A socket error names the address and the system's reason, not a Windows number.
    const auto word = [this, errCode, controlDesc, host = m_fieldHost, port = m_mtc.remotePort()] {
        const QString errDesc = describe(errCode, controlDesc);
        return isSocketCode(errCode) ? TextFill::fill(str(Txt::NoConnectionTo), host, QString::number(port), errDesc)
                                     : TextFill::fill(str(Txt::LoginFailedCode), errCode, errDesc);
    };
    ui().statusWorded(word);
    ui().error(word());
    emit loginFailed(errCode, errDesc);
}

// ---------------------------------------------------------------- commands

bool TDeviceSession::refuseWhileBusy() {
    if (!m_running) return false;
    ui().warning(str(Txt::TransferWithSwitchIs));
    return true;
}

bool TDeviceSession::downloadSlot(int slot) {
    const QString folder = TTransferList::slotFolder(slot);
    if (folder.isEmpty() || refuseWhileBusy()) return false;
    if (!m_loggedIn) {
        ui().info(str(SlotTexts::kLogInBeforeDownload[slot]));
        return false;
    }
    setTaskID(DownloadA + slot);
    downloadLib(folder);
    return true;
}

bool TDeviceSession::uploadSlot(int slot) {
    const QString folder = TTransferList::slotFolder(slot);
    if (folder.isEmpty() || refuseWhileBusy()) return false;
    if (!m_loggedIn) {
        ui().info(str(SlotTexts::kLogInBeforeUpload[slot]));
        return false;
    }
    TManage_DataLib& lib = *m_parts.library;
    if (slot == 0) {
        if (m_parts.wanLanInOneSegment()) {
            ui().error(str(Txt::SIPWANAndLAN));
            return false;
        }
        if (!lib.isLibOpen()) {
            ui().warning(str(Txt::NoLibraryIsOpenNothing));
            return false;
        }
    } else if (lib.opened().slot.isEmpty()) {
        ui().warning(str(SlotTexts::kUploadNeedsLibrary[slot]));
        return false;
    }
    // A library the check finds errors in reaches the switch only when the user says so.
    if (!lib.confirmDespiteCheck(Txt::AfterUploadSwitchWorks)) return false;
    ui().progressShow(str(SlotTexts::kUploading[slot]), str(SlotTexts::kUploadWait[slot]));
    // Only the library on screen may reach the switch: when it cannot be saved into the slot
    // folder (refused or failed, already reported), nothing is sent.
    if (!lib.saveLib(folder)) {
        ui().progressClose();
        return false;
    }
    setTaskID(UploadA + slot);
    return uploadLib(folder);
}

bool TDeviceSession::uploadMusic(const TMusicList& list, int voiceIndex) {
    if (refuseWhileBusy()) return false;
    if (!m_loggedIn) {
        ui().info(str(Txt::LogInBeforeUploadingMusic));
        return false;
    }
    for (const TMusicList::Entry& e : list.entries) {
        if (e.checked && !TMusicList::isMusicFileName(TMusicList::bareName(e.path))) {
            ui().info(TLanguage_Pack::formatText(str(Txt::WrongMusicFileName), {e.path}));
            return false;
        }
    }
    if (list.checkedCount() == 0) {
        ui().info(str(Txt::SelectMusicFilesToUpload));
        return false;
    }
    Start_uploadMusic(list, voiceIndex);
    return true;
}

bool TDeviceSession::rebootSwitch() {
    if (refuseWhileBusy()) return false;
    if (!m_loggedIn) {
        ui().info(str(Txt::LogInBeforeRebootingSwitch));
        return false;
    }
    // Which switch goes down for a while: the question names it.
    const QString where = QStringLiteral("%1:%2").arg(m_mtc.remoteHostIP()).arg(m_mtc.remotePort());
    if (!ui().askYesNo(str(Txt::RebootSwitchNow) + QLatin1Char('\n') +
                       TLanguage_Pack::formatText(str(Txt::Switch), {where})))
        return false;
    m_warned = false;
    if (!m_mtc.reboot()) {
        if (!m_warned) ui().error(m_mtc.lastError());
        return false;
    }
    m_loggedIn = false;
    return true;
}
