#include "TDeviceCommands.h"

#include "DeviceCommandRunner.h"
#include "FileNames.h"
#include "TDeviceSession.h"
#include "TJsonOut.h"
#include "TLibraryCommands.h"
#include "TManage_DataLib.h"
#include "TStderrUi.h"
#include "TWorkspace.h"

#include "TSessionRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <cstdio>
#include <unistd.h>

namespace {

QString q(const std::string& s) {
    return QString::fromLocal8Bit(s.c_str());
}

void printError(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stderr, "zvctl: %s\n", bytes.constData());
    std::fflush(stderr);
}

} // namespace

CLI::App* TDeviceCommands::add(CLI::App& cli, const char* name, const char* help) {
    CLI::App* sub = cli.add_subcommand(name, help);
    Connection c;
    c.host = sub->add_option("--host", m_host,
                             "switch address (default: \"loginParam\"/\"hostIP\" of ini/sys.ini)");
    c.port =
        sub->add_option("--port", m_port, "maintenance port (default 5003)")->check(CLI::Range(1, 65535));
    c.user = sub->add_option("--user", m_user, "user name (default: \"loginParam\"/\"loginName\")");
    c.password = sub->add_option("--password", m_password, "password (default: \"loginParam\"/\"passWord\")");
    c.mode = sub->add_option("--mode", m_mode, "first login flavour, 14 or 04 (default 14)");
    c.timeout = sub->add_option("--timeout", m_timeout, "connect and reply timeout in seconds (default 10)")
                    ->check(CLI::PositiveNumber);
    m_connections.emplace_back(sub, c);
    return sub;
}

TDeviceCommands::TDeviceCommands(CLI::App& cli) {
    m_login =
        add(cli, "login", "log in; print the role code (\"1000\"..\"4000\", or \"-\" for a mode-04 login)");
    m_get = add(cli, "get", "download one file");
    m_get->add_option("REMOTE", m_a1, "remote file name")->required();
    m_get->add_option("LOCAL", m_a2, "local file")->required();
    m_put = add(cli, "put", "upload one file");
    m_put->add_option("LOCAL", m_a1, "local file")->required();
    m_put->add_option("REMOTE", m_a2, "remote file name")->required();
    m_reboot = add(cli, "reboot", "send the reboot command");
    m_activate = add(cli, "activate", "send the activate-database command");
    m_download = add(cli, "download", "download library slot A-D into Data/lib_x and open it");
    m_download->add_option("SLOT", m_a1, "A, B, C or D")->required();
    m_upload = add(cli, "upload",
                   "open SRC, then upload it to slot A-D (slot A: read-back size check into "
                   "Data/lib_downloadTemp, then activation)");
    m_upload->add_option("SLOT", m_a1, "A, B, C or D")->required();
    m_upload
        ->add_option("SRC", m_a2,
                     "library folder; lib_a..lib_d name a slot folder of Data, opened as a switch "
                     "library (slots B-D accept only a switch library)")
        ->required();
    m_music = add(cli, "music", "upload music files");
    m_music->add_option("--voice", m_voice, "voice library cn, en or cust (default cn)")
        ->check(CLI::IsMember({"cn", "en", "cust"}));
    m_music->add_option("FILE", m_files, "music files (*.pcm)")->required();
}

bool TDeviceCommands::selected() const {
    for (const auto& [sub, c] : m_connections)
        if (sub->parsed()) return true;
    return false;
}

int TDeviceCommands::slotArg(const QString& text) {
    if (text.size() != 1) return -1;
    const int slot = text.at(0).toUpper().unicode() - 'A';
    return slot >= 0 && slot < 4 ? slot : -1;
}

bool TDeviceCommands::options(TWorkspace& ws, DeviceCommandOptions& o) const {
    const Connection* c = nullptr;
    for (const auto& [sub, conn] : m_connections)
        if (sub->parsed()) c = &conn;
    if (!c) return false;
    const TloginParam& p = ws.loginParam();
    o.host = c->host->count() ? q(m_host) : p.hostIP;
    o.user = c->user->count() ? q(m_user) : p.longinName;
    o.password = c->password->count() ? q(m_password) : p.passWord;
    o.port = quint16(m_port);
    o.timeoutMs = int(m_timeout * 1000);
    if (m_mode == "14") {
        o.mode = 14;
    } else if (m_mode == "04" || m_mode == "4") {
        o.mode = 4;
    } else {
        printError(QStringLiteral("--mode must be 14 or 04"));
        return false;
    }
    return true;
}

int TDeviceCommands::result(const TJsonOut& out, const QString& command, int status,
                            const QString& text) const {
    if (out.json())
        out.put(QString(), QJsonObject{{QStringLiteral("type"), QStringLiteral("result")},
                                       {QStringLiteral("command"), command},
                                       {QStringLiteral("ok"), status == 0},
                                       {QStringLiteral("exit"), status},
                                       {QStringLiteral("text"), text}});
    else if (status == 0 && !text.isEmpty())
        out.text(text);
    return status;
}

int TDeviceCommands::run(TWorkspace& ws, TStderrUi& ui, const TJsonOut& out) {
    DeviceCommandOptions o;
    if (!options(ws, o)) return TLibraryCommands::Usage;
    const bool terminal = isatty(STDERR_FILENO) != 0;

    // Single commands: the control's runner.
    if (m_login->parsed() || m_get->parsed() || m_put->parsed() || m_reboot->parsed() ||
        m_activate->parsed()) {
        DeviceCommandRunner runner(o);
        runner.setWarningHandler([&ui](const QString& text, const QString& title) {
            ui.messageBox(IUserInterface::MsgKind::Warning, text, title, IUserInterface::Ok);
        });
        QString command;
        DeviceCommandResult r;
        if (m_login->parsed()) {
            command = QStringLiteral("login");
            r = runner.login();
        } else if (m_get->parsed()) {
            command = QStringLiteral("get");
            if (terminal) printError(QStringLiteral("get %1").arg(q(m_a1)));
            r = runner.get(q(m_a1), q(m_a2));
        } else if (m_put->parsed()) {
            command = QStringLiteral("put");
            if (terminal) printError(QStringLiteral("put %1").arg(q(m_a2)));
            r = runner.put(q(m_a1), q(m_a2));
        } else if (m_reboot->parsed()) {
            command = QStringLiteral("reboot");
            r = runner.reboot();
        } else {
            command = QStringLiteral("activate");
            r = runner.activate();
        }
        // Warnings were printed by the interface; other outcomes name their code and text here.
        if (r.exitStatus != 0 && !(r.code.isEmpty() && ui.messages().size() > 0))
            printError(r.code.isEmpty() ? r.description : r.code + QLatin1Char(' ') + r.description);
        if (r.exitStatus == 0 && m_login->parsed()) {
            // A successful login keeps host and user as the next defaults, like the window program.
            ws.loginParam().hostIP = o.host;
            ws.loginParam().longinName = o.user;
            ws.saveLoginParam();
            return result(out, command, 0, r.roleCode);
        }
        return result(out, command, r.exitStatus, r.exitStatus == 0 ? QString() : r.description);
    }

    TSessionRunner runner(ws, o);
    runner.setProgressLines(terminal);
    if (m_download->parsed()) {
        const int slot = slotArg(q(m_a1));
        if (slot < 0) {
            printError(QStringLiteral("SLOT must be A, B, C or D"));
            return TLibraryCommands::Usage;
        }
        const int status = runner.run([slot](TDeviceSession& s) { return s.downloadSlot(slot); });
        return result(out, QStringLiteral("download"), status,
                      status == 0 ? QStringLiteral("downloaded %1").arg(TTransferList::slotFolder(slot))
                                  : runner.failure());
    }
    if (m_upload->parsed()) {
        const int slot = slotArg(q(m_a1));
        if (slot < 0) {
            printError(QStringLiteral("SLOT must be A, B, C or D"));
            return TLibraryCommands::Usage;
        }
        const QString src = q(m_a2);
        TManage_DataLib& lib = ws.dataLib();
        if (TTransferList::slotIndex(src) >= 0) {
            const QString folder = src.toLower();
            // An empty slot folder would open as empty tables and go up as an empty library.
            if (!FileNames::existsNoCase(lib.slotDir(folder), QStringLiteral("TP.csv"))) {
                printError(
                    QStringLiteral("no library in %1").arg(QDir::toNativeSeparators(lib.slotDir(folder))));
                return result(out, QStringLiteral("upload"), TLibraryCommands::Failed, QString());
            }
            lib.openLib(folder);
        } else {
            const QString dir = TLibraryCommands::folderArg(src);
            if (!QFileInfo(dir).isDir()) {
                ui.error(ws.str(781) + QStringLiteral(":") + src);
                return result(out, QStringLiteral("upload"), TLibraryCommands::Failed, QString());
            }
            if (!lib.openLibFromDir(dir))
                return result(out, QStringLiteral("upload"), TLibraryCommands::Failed, QString());
        }
        const int status = runner.run([slot](TDeviceSession& s) { return s.uploadSlot(slot); });
        QString done = QStringLiteral("uploaded %1").arg(TTransferList::slotFolder(slot));
        if (slot == 0) done += QStringLiteral(", sizes checked, database activated");
        return result(out, QStringLiteral("upload"), status, status == 0 ? done : runner.failure());
    }
    // music
    TMusicList list;
    QStringList files;
    for (const std::string& f : m_files)
        files << QFileInfo(q(f)).absoluteFilePath();
    list.setFiles(files);
    const int voice = m_voice == "en"     ? TMusicList::English
                      : m_voice == "cust" ? TMusicList::Custom
                                          : TMusicList::Chinese;
    const int status = runner.run([&](TDeviceSession& s) {
        // The music dialog's log goes to the status lines (printed with --verbose).
        QObject::connect(&s, &TDeviceSession::musicLogAdded, &s,
                         [&ui](const QString& line) { ui.statusText(line); });
        return s.uploadMusic(list, voice);
    });
    return result(out, QStringLiteral("music"), status,
                  status == 0 ? QStringLiteral("uploaded %1 music files").arg(files.size())
                              : runner.failure());
}
