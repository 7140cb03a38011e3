#pragma once
// Headless runner of one device command for command-line tools: connects, logs in, runs the command
// through a dudor control in a local Qt event loop, logs out and returns the outcome.
//
// Needs a QCoreApplication (or QGuiApplication) in the calling thread; it runs a QEventLoop of its
// own and returns when the outcome event arrived or the time ran out.
//
//     DeviceCommandOptions o;            // host, port, user, password, mode (14 or 4), timeoutMs
//     o.host = "127.0.0.1"; o.port = 5003; o.user = "admin"; o.password = "secret";
//     DeviceCommandRunner runner(o);
//     DeviceCommandResult r = runner.put("Data/lib_a/TP.csv", "lib_a/TP.csv");
//     // r.exitStatus: 0 success, 1 the switch refused or a check failed, 3 no connection
//     // r.code / r.description: the code and text of the outcome event (or of the warning box)
//
// Commands:
//     login()                  log in and out again; roleCode is the login reply code ("1000".."4000")
//                              in mode 14 and "-" after a mode-04 login
//     get(remote, local)       download one file (getFileOK / getFileErr)
//     put(local, remote)       upload one file (putFileOK / putFileErr)
//     reboot(), activate()     log in, send the command (no reply exists), log out
//     run(name, args)          the same by name: "login", "get", "put", "reboot", "activate";
//                              an unknown name or a wrong argument count gives exit status 2
//
// Exit status 3 covers: connection refused or failed (loginErr after a socket error; code is the
// error number), the switch closing the connection, and no reply within timeoutMs. The timeout is
// a connect-and-reply timeout: it restarts with every frame received, so long transfers do not
// run out as long as the switch keeps answering.
//
// Warning boxes of the control become exit status 1 with the box's text as description (code
// empty); they are also passed to the warning handler when one is installed.
//
// Commands of a caller's own (zvctl's library transfers through the device session) run on the
// same loop, watchdog and exit statuses with execute(control, steps): the caller starts the login
// and the command on its control and ends the run with finish().
#include "dudor.h"

#include <QString>
#include <QStringList>

#include <functional>

class dudor;

struct DeviceCommandOptions {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 5003;
    QString user;
    QString password;
    int mode = 14;         // 14, or 4 to start with a mode-04 login
    int timeoutMs = 10000; // connect and reply timeout
};

struct DeviceCommandResult {
    int exitStatus = 0; // 0, 1, 2 or 3
    QString code;
    QString description;
    QString roleCode;      // login: the role code, or "-" for a mode-04 login
    int loginMode = 0;     // 14 or 4 after a login
    bool timedOut = false; // the watchdog ended the run
    bool loggedIn = false; // the login completed (a failure after it came from the command)
};

class DeviceCommandRunner {
public:
    using WarningHandler = std::function<void(const QString& text, const QString& title)>;

    explicit DeviceCommandRunner(DeviceCommandOptions options);

    void setWarningHandler(WarningHandler handler) { m_warning = std::move(handler); }
    // The local check behind the warning handed to the handler last (also while it runs).
    const dudor::Warning& lastWarning() const { return m_lastWarning; }
    // Told of every block of a get or put (count -1 on a get: the switch does not tell it).
    void setBlockHandler(std::function<void(int block, int count)> handler) { m_block = std::move(handler); }

    DeviceCommandResult login();
    DeviceCommandResult get(const QString& remote, const QString& local);
    DeviceCommandResult put(const QString& local, const QString& remote);
    DeviceCommandResult reboot();
    DeviceCommandResult activate();
    DeviceCommandResult run(const QString& command, const QStringList& args);

    // The steps of a command of the caller's own.
    struct Steps {
        // Starts the login on the control (default: its login with the options' user and password;
        // the control's host, port and login flavour are the caller's to set).
        std::function<void()> login;
        // Once logged in: starts the command, which ends with finish() (at once or from an event).
        std::function<void()> start;
        // While this holds, a wait the watchdog would end is left to a watchdog of the caller's.
        std::function<bool()> waitingElsewhere;
    };
    // Logs in on `control`, runs the steps in a local event loop until finish(), the watchdog or a
    // closed connection ends them, logs out and answers the outcome.
    DeviceCommandResult execute(dudor& control, const Steps& steps);
    // Ends the running command; only the first call counts.
    void finish(int status, const QString& code = {}, const QString& description = {});
    // The connection was lost: a run that fails is then exit status 3.
    void connectionLost();

private:
    enum class Kind { Login, Get, Put, Reboot, Activate };
    DeviceCommandResult execute(Kind kind, const QString& a, const QString& b);
    struct Run;

    DeviceCommandOptions m_options;
    WarningHandler m_warning;
    dudor::Warning m_lastWarning;
    std::function<void(int, int)> m_block;
    Run* m_run = nullptr; // the state of the run in progress
};
