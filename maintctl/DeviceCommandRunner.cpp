#include "DeviceCommandRunner.h"

#include "dudor.h"

#include <QEventLoop>
#include <QTimer>

DeviceCommandRunner::DeviceCommandRunner(DeviceCommandOptions options) : m_options(std::move(options)) {}

DeviceCommandResult DeviceCommandRunner::login() {
    return execute(Kind::Login, {}, {});
}
DeviceCommandResult DeviceCommandRunner::get(const QString& remote, const QString& local) {
    return execute(Kind::Get, remote, local);
}
DeviceCommandResult DeviceCommandRunner::put(const QString& local, const QString& remote) {
    return execute(Kind::Put, local, remote);
}
DeviceCommandResult DeviceCommandRunner::reboot() {
    return execute(Kind::Reboot, {}, {});
}
DeviceCommandResult DeviceCommandRunner::activate() {
    return execute(Kind::Activate, {}, {});
}

DeviceCommandResult DeviceCommandRunner::run(const QString& command, const QStringList& args) {
    const QString c = command.toLower();
    const auto usage = [&] {
        DeviceCommandResult r;
        r.exitStatus = 2;
        r.description = QStringLiteral("usage: ") + command + QStringLiteral(": wrong arguments");
        return r;
    };
    if (c == QLatin1String("login")) return args.isEmpty() ? login() : usage();
    if (c == QLatin1String("get")) return args.size() == 2 ? get(args[0], args[1]) : usage();
    if (c == QLatin1String("put")) return args.size() == 2 ? put(args[0], args[1]) : usage();
    if (c == QLatin1String("reboot")) return args.isEmpty() ? reboot() : usage();
    if (c == QLatin1String("activate")) return args.isEmpty() ? activate() : usage();
    DeviceCommandResult r;
    r.exitStatus = 2;
    r.description = QStringLiteral("unknown command: ") + command;
    return r;
}

DeviceCommandResult DeviceCommandRunner::execute(Kind kind, const QString& a, const QString& b) {
    DeviceCommandResult result;
    dudor control;
    control.setRemoteHostIP(m_options.host);
    control.setRemotePort(m_options.port);
    control.setFirstLoginMode(m_options.mode);

    QEventLoop loop;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(m_options.timeoutMs);
    bool done = false;
    bool timedOut = false;
    const auto finish = [&](int status, const QString& code, const QString& desc) {
        if (done) return;
        done = true;
        result.exitStatus = status;
        result.code = code;
        result.description = desc;
        loop.quit();
    };
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        finish(3, QString(),
               QStringLiteral("no reply from %1:%2 within %3 ms")
                   .arg(m_options.host)
                   .arg(m_options.port)
                   .arg(m_options.timeoutMs));
    });
    QObject::connect(&control, &dudor::frameReceived, &loop, [&] { watchdog.start(); });
    if (m_block) QObject::connect(&control, &dudor::blockTransferred, &loop, m_block);

    bool socketFailure = false;
    control.setWarningHandler([&](const QString& text, const QString& title) {
        if (m_warning) m_warning(text, title);
        finish(1, QString(), text);
    });
    QObject::connect(&control, &dudor::connectionFailed, &loop, [&] { socketFailure = true; });
    QObject::connect(&control, &dudor::connectionClosedByPeer, &loop, [&] {
        finish(3, QStringLiteral("10053"), QStringLiteral("the switch closed the connection"));
    });
    QObject::connect(&control, &dudor::loginErr, &loop, [&](const QString& code, const QString& desc) {
        finish(socketFailure ? 3 : 1, code, desc);
    });
    bool loggedIn = false;
    QObject::connect(&control, &dudor::loginOK, &loop, [&] {
        loggedIn = true;
        result.roleCode = QStringLiteral("-");
        loop.quit();
    });
    QObject::connect(&control, &dudor::loginOK2, &loop, [&](const QString& code) { result.roleCode = code; });
    QObject::connect(&control, &dudor::getFileOK, &loop,
                     [&](const QString&) { finish(0, QString(), QString()); });
    QObject::connect(&control, &dudor::putFileOK, &loop,
                     [&](const QString&) { finish(0, QString(), QString()); });
    const auto transferErr = [&](const QString&, const QString& code, const QString& desc) {
        finish(socketFailure || code == QLatin1String("10053") ? 3 : 1, code, desc);
    };
    QObject::connect(&control, &dudor::getFileErr, &loop, transferErr);
    QObject::connect(&control, &dudor::putFileErr, &loop, transferErr);

    // Phase 1: connect and log in.
    watchdog.start();
    control.login(m_options.user, m_options.password);
    if (!done && !loggedIn) loop.exec();
    result.loginMode = control.loginMode();
    if (done || !loggedIn) {
        control.logout();
        if (!done) finish(3, QString(), QStringLiteral("login did not complete"));
        Q_UNUSED(timedOut);
        return result;
    }

    // Phase 2: the command.
    switch (kind) {
    case Kind::Login:
        finish(0, result.roleCode, QString());
        break;
    case Kind::Get:
        watchdog.start();
        if (!control.getFile(a, b) && !done)
            finish(1, QString::number(control.lastErrorNumber()), control.lastError());
        break;
    case Kind::Put:
        watchdog.start();
        control.putFile(a, b);
        break;
    case Kind::Reboot:
    case Kind::Activate: {
        const bool sent = kind == Kind::Reboot ? control.reboot() : control.activeDataBase();
        if (sent)
            finish(0, QString(), QString());
        else if (!done)
            finish(1, QString::number(control.lastErrorNumber()), control.lastError());
        break;
    }
    }
    if (!done) loop.exec();
    watchdog.stop();
    control.logout();
    return result;
}
