#include "TSessionRunner.h"

#include "TCliText.h"
#include "TDeviceSession.h"
#include "TTransferProgress.h"
#include "TWorkspace.h"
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
    m_failure.clear();
    dudor control;
    control.setRemotePort(m_options.port);
    control.setFirstLoginMode(m_options.mode);
    TDeviceSession session(m_ws, control);
    // The session's own watchdog ends a call or login the switch leaves unanswered, naming the file.
    session.setReplyTimeout(m_options.timeoutMs);
    // The control's runner: its event loop, watchdog and exit statuses, with the session's steps.
    DeviceCommandRunner runner(m_options);
    QObject::connect(&session, &TDeviceSession::replyTimedOut, &control, [&] { runner.connectionLost(); });
    QObject::connect(&session, &TDeviceSession::loginFailed, &control,
                     [&](const QString& code, const QString& desc) { runner.finish(1, code, desc); });
    QObject::connect(&session, &TDeviceSession::sequenceEnded, &control, [&](int task, bool ok) {
        runner.finish(ok ? 0 : 1, QString(), ok ? QString() : CliText::text(1174).arg(task));
    });
    // The code and text of the last failed transfer, for the failure line.
    QString transferError;
    const auto recordError = [&](const QString& name, const QString& code, const QString& desc) {
        transferError = QStringLiteral("%1: %2 %3").arg(name, code, session.describe(code, desc));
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
    steps.start = [&] {
        if (!start(session))
            runner.finish(1, QString(), CliText::text(1177));
        else if (!session.isBusy())
            runner.finish(0);
    };
    steps.waitingElsewhere = [&] { return session.isWaitingForReply(); };
    const DeviceCommandResult r = runner.execute(control, steps);
    session.logout();
    m_failure = r.code.isEmpty() ? r.description : r.code + QLatin1Char(' ') + r.description;
    if (r.timedOut) printError(r.description);
    if (r.exitStatus != 0 && !transferError.isEmpty()) {
        m_failure = transferError;
        printError(transferError);
    }
    return r.exitStatus;
}
