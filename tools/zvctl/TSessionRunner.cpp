#include "TSessionRunner.h"

#include "TDeviceSession.h"
#include "TTransferProgress.h"
#include "TWorkspace.h"
#include "dudor.h"

#include <QEventLoop>
#include <QTimer>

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
} // namespace

int TSessionRunner::run(const std::function<bool(TDeviceSession&)>& start) {
    m_failure.clear();
    dudor control;
    control.setRemotePort(m_options.port);
    control.setFirstLoginMode(m_options.mode);
    TDeviceSession session(m_ws, control);

    QEventLoop loop;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(m_options.timeoutMs);
    int status = -1;
    bool connectionLost = false;
    const auto finish = [&](int s, const QString& why) {
        if (status >= 0) return;
        status = s;
        m_failure = why;
        loop.quit();
    };

    QObject::connect(&control, &dudor::frameReceived, &loop, [&] { watchdog.start(); });
    QObject::connect(&control, &dudor::connectionFailed, &loop, [&] { connectionLost = true; });
    QObject::connect(&control, &dudor::connectionClosedByPeer, &loop, [&] {
        connectionLost = true;
        finish(3, QStringLiteral("the switch closed the connection"));
    });
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        const QString text = QStringLiteral("no reply from %1:%2 within %3 ms")
                                 .arg(m_options.host)
                                 .arg(m_options.port)
                                 .arg(m_options.timeoutMs);
        const QByteArray bytes = text.toLocal8Bit();
        std::fprintf(stderr, "zvctl: %s\n", bytes.constData());
        connectionLost = true;
        finish(3, text);
    });
    QObject::connect(
        &session, &TDeviceSession::loginFailed, &loop,
        [&](const QString& code, const QString& desc) { finish(1, code + QLatin1Char(' ') + desc); });
    bool loggedIn = false;
    QObject::connect(&session, &TDeviceSession::loggedIn, &loop, [&] {
        loggedIn = true;
        loop.quit();
    });
    QObject::connect(&session, &TDeviceSession::sequenceEnded, &loop, [&](int task, bool ok) {
        finish(ok ? 0 : 1, ok ? QString() : QStringLiteral("sequence %1 stopped").arg(task));
    });
    // The code and text of the last failed transfer, for the failure line.
    QString transferError;
    const auto recordError = [&](const QString& name, const QString& code, const QString& desc) {
        transferError = QStringLiteral("%1: %2 %3").arg(name, code, desc);
    };
    QObject::connect(&control, &dudor::getFileErr, &loop, recordError);
    QObject::connect(&control, &dudor::putFileErr, &loop, recordError);
    if (m_progress) {
        TTransferProgress* progress = m_progress;
        QObject::connect(
            &session, &TDeviceSession::transferStarted, &loop,
            [progress](const QString& remote, const QString& local, int position, int count, bool upload) {
                progress->fileStarted(remote, local, position, count, upload);
            });
        QObject::connect(&control, &dudor::blockTransferred, &loop,
                         [progress](int block, int count) { progress->blockDone(block, count); });
    } else if (m_progressLines)
        QObject::connect(&session, &TDeviceSession::transferStarted, &loop,
                         [](const QString& remote, const QString&, int position, int count, bool upload) {
                             progressLine(remote, position, count, upload);
                         });

    watchdog.start();
    session.login(m_options.host, m_options.user, m_options.password, false);
    if (status < 0 && !loggedIn) loop.exec();
    if (status < 0 && loggedIn) {
        watchdog.start();
        if (!start(session))
            finish(1, QStringLiteral("refused"));
        else if (!session.isBusy())
            finish(0, QString());
        if (status < 0) loop.exec();
    }
    watchdog.stop();
    session.logout();
    // A transfer cut by a socket error ends the sequence just before the control reports the error.
    if (status != 0 && connectionLost) status = 3;
    if (status != 0 && !transferError.isEmpty()) {
        m_failure = transferError;
        const QByteArray bytes = transferError.toLocal8Bit();
        std::fprintf(stderr, "zvctl: %s\n", bytes.constData());
        std::fflush(stderr);
    }
    return status < 0 ? 3 : status;
}
