#include "TSessionRunner.h"

#include "TCliText.h"
#include "TDeviceSession.h"
#include "TTransferProgress.h"
#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"
#include "dudor.h"

#include <cstdio>

namespace {
void progressLine(const QString& remote, int position, int count, bool upload) {
    const QByteArray text = QStringLiteral("%1 %2/%3 %4")
                                .arg(upload ? QStringLiteral("put") : QStringLiteral("get"))
                                .arg(position + 1)
                                .arg(count)
                                .arg(remote)
                                .toLocal8Bit();
    std::fprintf(stderr, "\r\033[K%s\n", text.constData());
    std::fflush(stderr);
}

void printError(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stderr, "zvctl: %s\n", bytes.constData());
    std::fflush(stderr);
}
} // namespace

int TSessionRunner::run(const std::function<bool(TDeviceSession&)>& start) {
    m_failure = {};
    dudor control;
    control.setRemotePort(m_options.port);
    control.setFirstLoginMode(m_options.mode);
    TDeviceSession session(m_ws.deviceSessionParts(), control);
    // The session's own watchdog ends a call or login the switch leaves unanswered, naming the file.
    session.setReplyTimeout(m_options.timeoutMs);
    // The control's runner: its event loop, watchdog and exit statuses, with the session's steps.
    DeviceCommandRunner runner(m_options);
    QObject::connect(&session, &TDeviceSession::replyTimedOut, &control, [&] { runner.connectionLost(); });
    QObject::connect(&session, &TDeviceSession::loginFailed, &control,
                     [&](const QString& code, const QString& desc) { runner.finish(1, code, desc); });
    // The last message box of the session names what stopped a sequence.
    const int mark = m_ws.ui().messageCount();
    QObject::connect(&session, &TDeviceSession::sequenceEnded, &control, [&](int task, bool ok) {
        runner.finish(ok ? 0 : 1, QString(),
                      ok ? QString() : TextFill::fill(CliText::text(Txt::SequenceStopped), task));
    });
    // The file, code and text of the last failed transfer, for the failure line.
    QString transferFile, transferCode, transferText;
    const auto recordError = [&](const QString& name, const QString& code, const QString& desc) {
        transferFile = name;
        transferCode = code;
        transferText = desc;
    };
    QObject::connect(&control, &dudor::getFileErr, &control, recordError);
    QObject::connect(&control, &dudor::putFileErr, &control, recordError);
    if (m_progress) {
        TTransferProgress* progress = m_progress;
        QObject::connect(
            &session, &TDeviceSession::transferStarted, &control,
            [progress](const QString& remote, const QString& local, int position, int count, bool upload) {
                progress->fileStarted(remote, local, position, count, upload);
            });
        runner.setBlockHandler([progress](int block, int count) { progress->blockDone(block, count); });
    } else if (m_progressLines) {
        QObject::connect(&session, &TDeviceSession::transferStarted, &control,
                         [](const QString& remote, const QString&, int position, int count, bool upload) {
                             progressLine(remote, position, count, upload);
                         });
    }

    DeviceCommandRunner::Steps steps;
    steps.login = [&] { session.login(m_options.host, m_options.user, m_options.password, false); };
    bool refused = false;
    steps.start = [&] {
        if (!start(session)) {
            refused = true;
            runner.finish(1, QString(), CliText::text(Txt::Refused));
        } else if (!session.isBusy()) {
            runner.finish(0);
        }
    };
    steps.waitingElsewhere = [&] { return session.isWaitingForReply(); };
    DeviceCommandResult r = runner.execute(control, steps);
    session.logout();
    if (r.exitStatus == 0) return 0;
    // A sequence that stopped on its own says why in its last message box.
    if (r.code.isEmpty() && transferCode.isEmpty()) {
        const auto said = m_ws.ui().problemsSince(mark);
        if (!said.isEmpty()) r.description = said.last().text;
    }
    m_failure = TFailure::ofDevice(m_ws, m_options, r, transferFile, transferCode, transferText);
    // A sequence the session would not start refused the library for it (no library, not one
    // from a switch for slots B-D, addresses in one segment): the library's kind of failure.
    if (refused && m_failure.kind == TFailure::Transfer) {
        m_failure.kind = TFailure::Check;
        m_failure.rule = QStringLiteral("library-refused");
        m_failure.message = r.description;
    }
    // Said once: the session's own box may have said it in these words already.
    if (!(m_ws.ui().messageCount() > mark && m_ws.ui().lastText() == m_failure.message))
        printError(m_failure.message);
    return m_failure.exitStatus();
}
