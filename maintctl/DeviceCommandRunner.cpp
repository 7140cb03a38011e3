/*
 * Runs one device command through a dudor control and blocks until it ends, turning the control's
 * signals into a DeviceCommandResult. Each public command goes through execute(Kind, ...), which
 * builds a fresh control, wires its success and error signals to finish, and supplies the command
 * step. execute(control, steps) then runs a local event loop twice, first for the login and then
 * for the command, under a watchdog that every received frame restarts. finish keeps the first
 * outcome only. Statuses are 0 for success, 1 for a refused step, 2 for bad usage, and 3 for a
 * lost connection or a timeout.
 */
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

// Names match in any case, so "GET a b" runs get("a", "b"). A wrong argument count or an unknown
// name returns status 2 without touching the device.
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

// State of one execute: done is set by the first finish, and lost is set when the connection
// failed.
struct DeviceCommandRunner::Run {
    QEventLoop loop;
    DeviceCommandResult result;
    bool done = false;
    bool lost = false;
};

// Calls made after the first outcome, or with no run in progress, are ignored. quit ends whichever
// loop.exec is running.
void DeviceCommandRunner::finish(int status, const QString& code, const QString& description) {
    if (!m_run || m_run->done) return;
    m_run->done = true;
    m_run->result.exitStatus = status;
    m_run->result.code = code;
    m_run->result.description = description;
    m_run->loop.quit();
}

// Only marks the run; execute turns a failing status into 3 at the end.
void DeviceCommandRunner::connectionLost() {
    if (m_run) m_run->lost = true;
}

DeviceCommandResult DeviceCommandRunner::execute(dudor& control, const Steps& steps) {
    Run run;
    Run* const outer = m_run;
    m_run = &run;
    QEventLoop& loop = run.loop;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(m_options.timeoutMs);
    // When steps.waitingElsewhere reports true, the timeout is ignored, and the single-shot timer
    // stays off until the next frame restarts it.
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        if (run.done || (steps.waitingElsewhere && steps.waitingElsewhere())) return;
        connectionLost();
        run.result.timedOut = true;
        finish(3, QString(),
               QStringLiteral("no reply from %1:%2 within %3 ms")
                   .arg(m_options.host)
                   .arg(m_options.port)
                   .arg(m_options.timeoutMs));
    });
    // Any frame shows the switch is alive: a long file is not cut while its blocks keep coming.
    QObject::connect(&control, &dudor::frameReceived, &loop, [&] { watchdog.start(); });
    if (m_block) QObject::connect(&control, &dudor::blockTransferred, &loop, m_block);
    QObject::connect(&control, &dudor::connectionFailed, &loop, [&] { connectionLost(); });
    QObject::connect(&control, &dudor::connectionClosedByPeer, &loop, [&] {
        connectionLost();
        finish(3, QStringLiteral("10053"), QStringLiteral("the switch closed the connection"));
    });
    // Also a connection lost after the login: the control reports it as a login error.
    QObject::connect(&control, &dudor::loginErr, &loop,
                     [&](const QString& code, const QString& desc) { finish(1, code, desc); });
    bool loggedIn = false;
    // loginOK quits the loop without finish, so done stays false and phase 2 runs. The role code
    // is "-" unless loginOK2 supplies one.
    QObject::connect(&control, &dudor::loginOK, &loop, [&] {
        loggedIn = true;
        run.result.roleCode = QStringLiteral("-");
        loop.quit();
    });
    QObject::connect(&control, &dudor::loginOK2, &loop,
                     [&](const QString& code) { run.result.roleCode = code; });

    // Phase 1: connect and log in.
    watchdog.start();
    if (steps.login)
        steps.login();
    else
        control.login(m_options.user, m_options.password);
    // The loop is skipped when the login already ended inside the login call.
    if (!run.done && !loggedIn) loop.exec();
    run.result.loginMode = control.loginMode();
    run.result.loggedIn = loggedIn;
    // A loop left with neither a login nor an outcome counts as a status-3 failure.
    if (!run.done && !loggedIn) finish(3, QString(), QStringLiteral("login did not complete"));

    // Phase 2: the command.
    if (!run.done) {
        watchdog.start();
        if (steps.start) steps.start();
        if (!run.done) loop.exec();
    }
    watchdog.stop();
    control.logout();
    // A socket error reaches the control after the failure it caused.
    if (run.result.exitStatus != 0 && run.lost) run.result.exitStatus = 3;
    // Restores the caller's run, because the local Run ends when this call returns.
    m_run = outer;
    return run.result;
}

// Every command gets its own control, set up with the options' host, port and first login mode.
// Connections that use the control as their context end when it is destroyed at return.
DeviceCommandResult DeviceCommandRunner::execute(Kind kind, const QString& a, const QString& b) {
    dudor control;
    control.setRemoteHostIP(m_options.host);
    control.setRemotePort(m_options.port);
    control.setFirstLoginMode(m_options.mode);
    // A warning saves control.lastWarning(), passes the text to m_warning if one is set, and ends
    // the run with status 1.
    control.setWarningHandler([this, &control](const QString& text, const QString& title) {
        m_lastWarning = control.lastWarning();
        if (m_warning) m_warning(text, title);
        finish(1, QString(), text);
    });
    const auto ok = [this](const QString&) { finish(0); };
    QObject::connect(&control, &dudor::getFileOK, &control, ok);
    QObject::connect(&control, &dudor::putFileOK, &control, ok);
    const auto transferErr = [this](const QString&, const QString& code, const QString& desc) {
        if (code == QLatin1String("10053")) connectionLost();
        finish(1, code, desc);
    };
    QObject::connect(&control, &dudor::getFileErr, &control, transferErr);
    QObject::connect(&control, &dudor::putFileErr, &control, transferErr);
    const auto refused = [this, &control] {
        finish(1, QString::number(control.lastErrorNumber()), control.lastError());
    };

    Steps steps;
    // Login finishes at once with the role code as its code. For Get, Reboot and Activate, a false
    // return is reported with the control's last error number and text. Put ends through putFileOK
    // or putFileErr.
    steps.start = [&] {
        switch (kind) {
        case Kind::Login:
            finish(0, m_run->result.roleCode);
            break;
        case Kind::Get:
            if (!control.getFile(a, b)) refused();
            break;
        case Kind::Put:
            control.putFile(a, b);
            break;
        case Kind::Reboot:
            if (control.reboot())
                finish(0);
            else
                refused();
            break;
        case Kind::Activate:
            if (control.activeDataBase())
                finish(0);
            else
                refused();
            break;
        }
    };
    const DeviceCommandResult r = execute(control, steps);
    // The handler captures &control, so it is cleared before the control is destroyed.
    control.setWarningHandler({});
    return r;
}
