#pragma once
// How a zvctl command failed: one kind per cause, the same exit status for it on every command,
// a language-free code for programs and the message in the user's language.
//
//   exit  code         kind
//   0                  success (check: no error; diff: equal)
//   1     check        the library check found an error (convert, export, upload refuse to go on)
//   2     usage        the command line is wrong
//   3     connection   no connection, the connection was lost, or no reply within the timeout
//   4     login        the switch refused the login (user, password)
//   5     switch       the switch refused a request after the login (e.g. 6001: no such file)
//   6     transfer     a transfer went wrong on the way (read-back sizes, a local file of it)
//   7     file         a local folder, archive or file cannot be read or written, or a library
//                      did not load whole
#include <QJsonObject>
#include <QString>

class TWorkspace;
struct DeviceCommandOptions;
struct DeviceCommandResult;

struct TFailure {
    enum Kind { None = 0, Check = 1, Usage = 2, Connection = 3, Login = 4, Switch = 5, Transfer = 6, File = 7 };

    Kind kind = None;
    QString message; // worded in the user's language; keeps the switch's code
    QString rule;    // language-free detail: the switch's code, an errno name, a rule id
    int switchCode = 0;

    bool failed() const { return kind != None; }
    int exitStatus() const { return int(kind); }
    static QString codeName(Kind kind);

    static TFailure of(Kind kind, const QString& message, const QString& rule = QString()) {
        return TFailure{kind, message, rule, 0};
    }
    // The outcome of a command on the switch (`transferCode`/`transferText`: the code and the
    // control's text of a failed file transfer, when one failed).
    static TFailure ofDevice(const TWorkspace& ws, const DeviceCommandOptions& o, const DeviceCommandResult& r,
                             const QString& transferFile = QString(), const QString& transferCode = QString(),
                             const QString& transferText = QString());

    // The result object of a command: type, command, ok, exit, and for a failure code, rule,
    // switchCode and message (and text, as older readers took it).
    QJsonObject result(const QString& command, const QString& text = QString()) const;
};
