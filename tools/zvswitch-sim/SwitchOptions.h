#pragma once
// Options of the switch simulator and their command-line parsing.
//
//   --listen ADDR:PORT   address to listen on (only that one); port 0 lets the system choose
//   --root DIR           folder that holds the switch's files under their remote names
//   --mode 14|04|both    login flavours the simulated switch understands (default both); a login in
//                        another flavour is answered with "1004"
//   --user U --password P   an extra account (role "1000") besides the accounts of DIR/lib_a/sys.cfg
//   --block N            data bytes per download block (1..1002, default 1000)
//   --fail CODE@STEP     answer CODE at STEP instead of the normal reply (repeatable)
//
// STEP is "login", "task", or a request code "4000", "4100", "4200", "6000", "6010", optionally
// followed by ":NAME" (only requests for that remote name, compared without regard to case) or
// "#N" (only the N-th such request of the connection, from 1). CODE is the reply code ("1002",
// "1112", "4011", "4111", "6001", "6012", ...) or one of:
//   close   close the connection instead of answering
//   silent  do not answer
//   grow    (6000 only) serve the file with one byte more than it holds
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

struct FailRule {
    QString code;
    QString step;       // "login", "task", "4000", ...
    QString name;       // empty: any name
    int occurrence = 0; // 0: every time
    bool once = false;  // --fail-once: only the first time it applies in the whole run
};

struct SwitchOptions {
    enum class Modes { Both, Only14, Only04 };

    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 5003;
    QString root;
    Modes modes = Modes::Both;
    QString user;
    QString password;
    int blockSize = 1000;
    QList<FailRule> fails;

    // Parses the arguments after the program name; false with a message on a bad option.
    bool parse(const QStringList& args, QString* error);
    static bool parseFail(const QString& text, FailRule* rule, QString* error);
    static QString usage();
};
