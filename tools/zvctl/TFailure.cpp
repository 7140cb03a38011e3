/*
 * Turns a failed zvctl command into a TFailure and its JSON result object. codeName gives each
 * kind its language-free code. ofDevice sorts the outcome of a switch command into Usage,
 * Connection, Login, Switch or Transfer, in that order of precedence, and words the message from
 * the workspace's language pack. result builds the object a --json run prints, adding the failure
 * fields only when the kind is not None.
 */
#include "TFailure.h"

#include "DeviceCommandRunner.h"
#include "TDeviceSession.h"
#include "TWorkspace.h"
#include "TcpTransport.h"
#include "TextFill.h"
#include "TextKeys.h"

// None falls through to a null QString; result() only asks for the code of a failure.
QString TFailure::codeName(Kind kind) {
    switch (kind) {
    case Check:
        return QStringLiteral("check");
    case Usage:
        return QStringLiteral("usage");
    case Connection:
        return QStringLiteral("connection");
    case Login:
        return QStringLiteral("login");
    case Switch:
        return QStringLiteral("switch");
    case Transfer:
        return QStringLiteral("transfer");
    case File:
        return QStringLiteral("file");
    case None:
        break;
    }
    return QString();
}

TFailure TFailure::ofDevice(const TWorkspace& ws, const DeviceCommandOptions& o, const DeviceCommandResult& r,
                            const QString& transferFile, const QString& transferCode,
                            const QString& transferText) {
    // Exit status 0 and 2 are taken as they stand, before any wording: 0 is success, and 2 is a
    // usage error carrying the runner's description.
    if (r.exitStatus == 0) return {};
    if (r.exitStatus == 2) return of(Usage, r.description);
    const QString host = o.host;
    const QString port = QString::number(o.port);
    // A failed file transfer's code and text take precedence over the control's own, so the
    // message names the transfer that went wrong.
    const QString code = transferCode.isEmpty() ? r.code : transferCode;
    const QString controlText = transferText.isEmpty() ? r.description : transferText;
    const bool socket = TDeviceSession::isSocketCode(code);
    // Connection wins over everything below it: exit status 3, a timeout or a socket-level code
    // all give Connection, even when a switch code is present too.
    if (r.exitStatus == 3 || r.timedOut || socket) {
        TFailure f{Connection, QString(), QStringLiteral("connection"), 0};
        QString why = controlText;
        // After login the switch did not answer within timeoutMs, shown in seconds (15000 gives
        // 15); before it, the login itself timed out.
        if (r.timedOut) {
            // A login nobody answered gets the window's words for it.
            why = r.loggedIn
                      ? TextFill::fill(ws.str(Txt::SwitchDidNotAnswer), QString::number(o.timeoutMs / 1000.0))
                      : ws.str(Txt::LoginTimedOutCheck);
            f.rule = QStringLiteral("ETIMEDOUT");
        } else if (socket) {
            // errnoName may give an empty name, and then the rule falls back to "connection".
            f.rule = TcpTransport::errnoName(code.toInt());
            // The switch's side closed it: the pack says so; else the system's own text.
            if (code == QLatin1String("10053")) why = ws.str(Txt::SwitchClosedConnection);
            if (f.rule.isEmpty()) f.rule = QStringLiteral("connection");
        }
        // loggedIn chooses between a lost connection and none at all; both messages name the host,
        // the port and the reason.
        f.message = TextFill::fill(ws.str(r.loggedIn ? Txt::ConnectionToWasLost : Txt::NoConnectionTo), host,
                                   port, why);
        return f;
    }
    // This tests r.code, not the merged code, so a transfer's code alone never makes a Login
    // failure.
    if (!r.loggedIn && !r.code.isEmpty()) {
        TFailure f{Login, TextFill::fill(ws.str(Txt::LoginFailedCode), r.code, TDeviceSession::describeCode(*ws.lang(), r.code, r.description)), r.code,
                   r.code.toInt()};
        return f;
    }
    // After login, any code is the switch refusing a request. With a file named, the description
    // is wrapped in the refusal of that file. A code that is not a number gives switchCode 0.
    if (!code.isEmpty()) {
        const QString what = TextFill::fill(ws.str(Txt::Code1708), TDeviceSession::describeCode(*ws.lang(), code, controlText), code);
        TFailure f{Switch, transferFile.isEmpty() ? what : TextFill::fill(ws.str(Txt::SwitchRefused), transferFile, what), code, code.toInt()};
        return f;
    }
    // No code at all: the transfer failed on the way, with the control's text as the reason.
    return TFailure{Transfer, TextFill::fill(ws.str(Txt::TransferFailed), controlText),
                    QStringLiteral("transfer"), 0};
}

// Every result carries type, command, ok and exit. A success adds text only when it is not null,
// so an empty but non-null text is still written.
QJsonObject TFailure::result(const QString& command, const QString& text) const {
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("result")},
                  {QStringLiteral("command"), command},
                  {QStringLiteral("ok"), !failed()},
                  {QStringLiteral("exit"), exitStatus()}};
    if (!failed()) {
        if (!text.isNull()) o.insert(QStringLiteral("text"), text);
        return o;
    }
    // rule falls back to the code name, so every failure has one. switchCode 0 is left out, and
    // text defaults to the message.
    o.insert(QStringLiteral("code"), codeName(kind));
    o.insert(QStringLiteral("rule"), rule.isEmpty() ? codeName(kind) : rule);
    if (switchCode) o.insert(QStringLiteral("switchCode"), switchCode);
    o.insert(QStringLiteral("message"), message);
    o.insert(QStringLiteral("text"), text.isEmpty() ? message : text);
    return o;
}
