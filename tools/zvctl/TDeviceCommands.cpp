#include "TDeviceCommands.h"

#include "DeviceCommandRunner.h"
#include "FileNames.h"
#include "TDeviceSession.h"
#include "TJsonOut.h"
#include "TLibraryCommands.h"
#include "TManage_DataLib.h"
#include "TStderrUi.h"
#include "TWorkspace.h"

#include "TCliText.h"
#include "TCommandTable.h"
#include "TSessionRunner.h"
#include "TTransferProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <cstdio>
#include <functional>
#include <memory>

void TDeviceOptions::addTo(TCommandTable& table, std::initializer_list<CLI::App*> commands) {
    m_taker = *commands.begin();
    const std::string group = "Device options (commands that talk to the switch)";
    m_hostOpt =
        table.option("--host", m_host, "switch address (default: \"loginParam\"/\"hostIP\" of ini/sys.ini)",
                     group, commands);
    m_portOpt =
        table
            .option("--port", m_port,
                    "maintenance port (default: \"loginParam\"/\"hostPort\" of ini/sys.ini, else 5003)",
                    group, commands)
            ->check(CLI::Range(1, 65535));
    m_userOpt =
        table.option("--user", m_user, "user name (default: \"loginParam\"/\"loginName\")", group, commands);
    m_passwordOpt = table.option("--password", m_password, "password (default: \"loginParam\"/\"passWord\")",
                                 group, commands);
    table.option("--mode", m_mode, "first login flavour, 14 or 04 (default 14)", group, commands)
        ->check(CLI::IsMember({"14", "04", "4"}));
    table
        .option("--timeout", m_timeout, "connect and reply timeout in seconds (default 10)", group, commands)
        ->check(CLI::PositiveNumber);
}

void TDeviceOptions::allow(TCommandTable& table, CLI::App* command) const {
    table.allowSameOptions(command, m_taker);
}

bool TDeviceOptions::resolve(TWorkspace& ws, DeviceCommandOptions& o) const {
    const TloginParam& p = ws.loginParam();
    o.host = m_hostOpt->count() ? CliText::arg(m_host) : p.hostIP;
    o.user = m_userOpt->count() ? CliText::arg(m_user) : p.longinName;
    o.password = m_passwordOpt->count() ? CliText::arg(m_password) : p.passWord;
    o.port = quint16(m_portOpt->count() ? m_port : p.hostPort);
    o.timeoutMs = int(m_timeout * 1000);
    o.mode = m_mode == "14" ? 14 : 4;
    if (o.host.trimmed().isEmpty()) {
        CliText::printError(QStringLiteral("no switch address: give --host (or log in once with it)"));
        return false;
    }
    return true;
}

const TDeviceOptions& TDeviceCommands::addTo(TCommandTable& table) {
    auto d = std::make_shared<TDeviceCommands>();
    const auto single = [d](const char* name) {
        return [d, name](TCommandContext& c) { return d->single(c, QString::fromLatin1(name)); };
    };
    CLI::App* login =
        table.add("login", "log in; print the role code (\"1000\"..\"4000\", or \"-\" for a mode-04 login)",
                  single("login"));
    CLI::App* get = table.add("get", "download one file", single("get"));
    get->add_option("REMOTE", d->m_a1, "remote file name")->required();
    get->add_option("LOCAL", d->m_a2, "local file")->required();
    CLI::App* put = table.add("put", "upload one file", single("put"));
    put->add_option("LOCAL", d->m_a1, "local file")->required();
    put->add_option("REMOTE", d->m_a2, "remote file name")->required();
    CLI::App* reboot = table.add("reboot", "send the reboot command", single("reboot"));
    CLI::App* activate = table.add("activate", "send the activate-database command", single("activate"));
    CLI::App* download = table.add("download", "download library slot A-D into Data/lib_x and open it",
                                   [d](TCommandContext& c) { return d->download(c); });
    download->add_option("SLOT", d->m_a1, "A, B, C or D")->required();
    CLI::App* upload = table.add("upload",
                                 "open SRC, then upload it to slot A-D (slot A: read-back size check into "
                                 "Data/lib_downloadTemp, then activation)",
                                 [d](TCommandContext& c) { return d->upload(c); });
    upload->add_option("SLOT", d->m_a1, "A, B, C or D")->required();
    upload
        ->add_option("SRC", d->m_a2,
                     "library folder; lib_a..lib_d name a slot folder of Data, opened as a switch "
                     "library (slots B-D accept only a switch library)")
        ->required();
    CLI::App* music =
        table.add("music", "upload music files", [d](TCommandContext& c) { return d->music(c); });
    music->add_option("FILE", d->m_files, "music files (*.pcm)")->required();

    d->m_connection.addTo(table, {login, get, put, reboot, activate, download, upload, music});
    table
        .option("--voice", d->m_voice, "voice library cn, en or cust (default cn)", "Music options", {music})
        ->check(CLI::IsMember({"cn", "en", "cust"}));
    return d->m_connection;
}

int TDeviceCommands::slotArg(const QString& text) {
    const int slot = text.size() == 1 ? text.at(0).toUpper().unicode() - 'A' : -1;
    if (slot >= 0 && slot < 4) return slot;
    CliText::printError(QStringLiteral("SLOT must be A, B, C or D, not \"%1\"").arg(text));
    return -1;
}

int TDeviceCommands::result(TCommandContext& ctx, const QString& command, int status, const QString& text) {
    if (ctx.out.json())
        ctx.out.put(QString(), QJsonObject{{QStringLiteral("type"), QStringLiteral("result")},
                                           {QStringLiteral("command"), command},
                                           {QStringLiteral("ok"), status == 0},
                                           {QStringLiteral("exit"), status},
                                           {QStringLiteral("text"), text}});
    else if (status == 0 && !text.isEmpty())
        ctx.out.text(text);
    return status;
}

// The single commands run on the control's runner.
int TDeviceCommands::single(TCommandContext& ctx, const QString& command) {
    DeviceCommandOptions o;
    if (!options(ctx.ws, o)) return TCommandTable::Usage;
    TStderrUi& ui = ctx.ui;
    DeviceCommandRunner runner(o);
    runner.setWarningHandler([&ui](const QString& text, const QString& title) {
        ui.messageBox(IUserInterface::MsgKind::Warning, text, title, IUserInterface::Ok);
    });
    TTransferProgress progress(command, ui, ctx.out);
    runner.setBlockHandler([&progress](int block, int count) { progress.blockDone(block, count); });
    DeviceCommandResult r;
    if (command == QLatin1String("login")) {
        r = runner.login();
    } else if (command == QLatin1String("get")) {
        progress.fileStarted(CliText::arg(m_a1), QFileInfo(CliText::arg(m_a2)).absoluteFilePath(), 0, 1,
                             false);
        r = runner.get(CliText::arg(m_a1), CliText::arg(m_a2));
    } else if (command == QLatin1String("put")) {
        progress.fileStarted(CliText::arg(m_a2), QFileInfo(CliText::arg(m_a1)).absoluteFilePath(), 0, 1,
                             true);
        r = runner.put(CliText::arg(m_a1), CliText::arg(m_a2));
    } else if (command == QLatin1String("reboot")) {
        r = runner.reboot();
    } else {
        r = runner.activate();
    }
    progress.finish();
    // Warnings were printed by the interface; other outcomes name their code and text here. A
    // switch that never answered the login gets the window's words for it, then the detail.
    if (r.exitStatus != 0 && r.timedOut && !r.loggedIn)
        CliText::printError(ctx.ws.str(706) + QLatin1Char('\n') + r.description);
    else if (r.exitStatus != 0 && !(r.code.isEmpty() && ui.messages().size() > 0))
        CliText::printError(r.code.isEmpty() ? r.description : r.code + QLatin1Char(' ') + r.description);
    if (r.exitStatus == 0 && command == QLatin1String("login")) {
        // A successful login keeps host and user as the next defaults, like the window program.
        ctx.ws.loginParam().hostIP = o.host;
        ctx.ws.loginParam().hostPort = o.port;
        ctx.ws.loginParam().longinName = o.user;
        ctx.ws.saveLoginParam();
        return result(ctx, command, 0, r.roleCode);
    }
    return result(ctx, command, r.exitStatus, r.exitStatus == 0 ? QString() : r.description);
}

namespace {
// Runs a session sequence with its progress shown.
int runSession(TCommandContext& ctx, const DeviceCommandOptions& o, const QString& command,
               const std::function<bool(TDeviceSession&)>& start, QString* failure) {
    // The session's progress box would fight with the transfer line.
    ctx.ui.setProgressBox(false);
    TTransferProgress progress(command, ctx.ui, ctx.out);
    TSessionRunner runner(ctx.ws, o);
    runner.setProgress(&progress);
    const int status = runner.run(start);
    progress.finish();
    ctx.ui.setProgressBox(true);
    *failure = runner.failure();
    return status;
}
} // namespace

int TDeviceCommands::download(TCommandContext& ctx) {
    const int slot = slotArg(CliText::arg(m_a1));
    if (slot < 0) return TCommandTable::Usage;
    DeviceCommandOptions o;
    if (!options(ctx.ws, o)) return TCommandTable::Usage;
    QString failure;
    const int status = runSession(
        ctx, o, QStringLiteral("download"), [slot](TDeviceSession& s) { return s.downloadSlot(slot); },
        &failure);
    return result(ctx, QStringLiteral("download"), status,
                  status == 0 ? QStringLiteral("downloaded %1").arg(TTransferList::slotFolder(slot))
                              : failure);
}

int TDeviceCommands::upload(TCommandContext& ctx) {
    const int slot = slotArg(CliText::arg(m_a1));
    if (slot < 0) return TCommandTable::Usage;
    DeviceCommandOptions o;
    if (!options(ctx.ws, o)) return TCommandTable::Usage;
    const QString src = CliText::arg(m_a2);
    TManage_DataLib& lib = ctx.ws.dataLib();
    if (TTransferList::slotIndex(src) >= 0) {
        const QString folder = src.toLower();
        // An empty slot folder would open as empty tables and go up as an empty library.
        if (!FileNames::existsNoCase(lib.slotDir(folder), QStringLiteral("TP.csv"))) {
            CliText::printError(
                QStringLiteral("no library in %1").arg(QDir::toNativeSeparators(lib.slotDir(folder))));
            return result(ctx, QStringLiteral("upload"), TCommandTable::Failed, QString());
        }
        lib.openLib(folder);
    } else {
        const QString dir = TLibraryCommands::folderArg(src);
        if (!QFileInfo(dir).isDir()) {
            ctx.ui.error(ctx.ws.str(781) + QStringLiteral(":") + src);
            return result(ctx, QStringLiteral("upload"), TCommandTable::Failed, QString());
        }
        if (!lib.openLibFromDir(dir))
            return result(ctx, QStringLiteral("upload"), TCommandTable::Failed, QString());
    }
    QString failure;
    const int status = runSession(
        ctx, o, QStringLiteral("upload"), [slot](TDeviceSession& s) { return s.uploadSlot(slot); }, &failure);
    QString done = QStringLiteral("uploaded %1").arg(TTransferList::slotFolder(slot));
    if (slot == 0) done += QStringLiteral(", sizes checked, database activated");
    return result(ctx, QStringLiteral("upload"), status, status == 0 ? done : failure);
}

int TDeviceCommands::music(TCommandContext& ctx) {
    DeviceCommandOptions o;
    if (!options(ctx.ws, o)) return TCommandTable::Usage;
    TMusicList list;
    QStringList files;
    for (const std::string& f : m_files) {
        const QFileInfo info(CliText::arg(f));
        if (!info.isFile()) {
            CliText::printError(QStringLiteral("no such music file: %1").arg(CliText::arg(f)));
            return TCommandTable::Usage;
        }
        files << info.absoluteFilePath();
    }
    list.setFiles(files);
    const int voice = m_voice == "en"     ? TMusicList::English
                      : m_voice == "cust" ? TMusicList::Custom
                                          : TMusicList::Chinese;
    TStderrUi& ui = ctx.ui;
    QString failure;
    const int status = runSession(
        ctx, o, QStringLiteral("music"),
        [&](TDeviceSession& s) {
            // The music dialog's log goes to the status lines (printed with --verbose).
            QObject::connect(&s, &TDeviceSession::musicLogAdded, &s,
                             [&ui](const QString& line) { ui.statusText(line); });
            return s.uploadMusic(list, voice);
        },
        &failure);
    return result(ctx, QStringLiteral("music"), status,
                  status == 0 ? QStringLiteral("uploaded %1 music files").arg(files.size()) : failure);
}
