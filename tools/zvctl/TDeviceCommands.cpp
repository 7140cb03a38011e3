/*
 * Implements the zvctl device commands, which talk to the switch and each answer with an exit
 * status built from a TFailure. TDeviceOptions turns the connection options into one
 * DeviceCommandOptions, using the workspace's stored login values for anything not given.
 * TDeviceCommands::addTo registers every command against one shared TDeviceCommands, whose fields
 * hold the parsed arguments until the chosen command runs. login, get, put, reboot and activate go
 * through a DeviceCommandRunner. download, upload and music run a TDeviceSession sequence through
 * runSession, and download --dest fetches into a temporary folder before copying or packing. Every
 * path ends in result(), which prints either text or a JSON object.
 */
#include "TDeviceCommands.h"

#include "DeviceCommandRunner.h"
#include "FileNames.h"
#include "TDeviceSession.h"
#include "TJsonOut.h"
#include "TLibArchive.h"
#include "TLibraryCatalogue.h"
#include "TLibraryCommands.h"
#include "TManage_DataLib.h"
#include "TStderrUi.h"
#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"

#include "SystemError.h"
#include "TCliText.h"
#include "TCommandTable.h"
#include "TSessionRunner.h"
#include "TSlotFetch.h"
#include "TTransferProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QFile>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <termios.h>
#include <unistd.h>

void TDeviceOptions::addTo(TCommandTable& table, std::initializer_list<CLI::App*> commands) {
    // The first command in the list becomes the reference that allow() later hands to the table,
    // so other commands can accept these same options.
    m_taker = *commands.begin();
    const std::string group = CliText::usage(Txt::DeviceOptionsCommandsThat);
    m_hostOpt =
        table.option("--host", m_host, CliText::usage(Txt::SwitchAddressDefaultLoginParam), group, commands);
    // CLI::Range(1, 65535) rejects 0 and anything that does not fit in the quint16 that resolve()
    // casts the port to.
    m_portOpt =
        table
            .option("--port", m_port, CliText::usage(Txt::MaintenancePortDefaultLoginParam), group, commands)
            ->check(CLI::Range(1, 65535));
    m_userOpt = table.option("--user", m_user, CliText::usage(Txt::UserNameDefaultLoginParamLoginName), group,
                             commands);
    m_passwordOpt =
        table.option("--password", m_password, CliText::usage(Txt::PasswordShowsInProcess), group, commands);
    m_passwordFileOpt = table.option("--password-file", m_passwordFile,
                                     CliText::usage(Txt::ReadPasswordFromFirst), group, commands);
    // "04" and "4" both resolve to mode 4 in resolve(), and only "14" gives 14. The default "14"
    // comes from the header.
    table.option("--mode", m_mode, CliText::usage(Txt::FirstLoginFlavour14), group, commands)
        ->check(CLI::IsMember({"14", "04", "4"}));
    // The value is in seconds and may be fractional. resolve() turns it into milliseconds, so 2.5
    // becomes 2500.
    table.option("--timeout", m_timeout, CliText::usage(Txt::ConnectAndReplyTimeout), group, commands)
        ->check(CLI::PositiveNumber);
}

// Lets `command` accept the options registered in addTo() by pointing the table at m_taker. It
// must therefore run after addTo().
void TDeviceOptions::allow(TCommandTable& table, CLI::App* command) const {
    table.allowSameOptions(command, m_taker);
}

namespace {

// The first line of a password file, without its line end.
bool readPasswordFile(const QString& path, QString& password, QString* why) {
    // Reads at most one line, so any later lines in the file are ignored. On failure the message
    // is printed here and also copied into `why` when a pointer is given.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        const QString text = TextFill::fill(CliText::text(Txt::CannotReadPasswordFile), path, SystemError::ofFile(path, f.errorString()));
        CliText::printError(text);
        if (why) *why = text;
        return false;
    }
    QByteArray line = f.readLine();
    // Strips every trailing '\n' and '\r', so both "secret\r\n" and "secret\n" become "secret".
    // Other spaces are kept as part of the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    password = QString::fromLocal8Bit(line);
    return true;
}

// Asks on the terminal without echoing what is typed.
QString promptPassword(const QString& user, const QString& host) {
    // Echo goes off before the prompt shows: what is typed once the prompt is there is kept.
    termios old{};
    // tcgetattr fails when stdin is not a terminal, for example a pipe. Echo is then left alone
    // and the line is read as it comes.
    const bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also throws away input that was typed before the change and not yet read. That
        // way nothing typed while echo was still on ends up in the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const QByteArray prompt =
        (TextFill::fill(CliText::text(Txt::PasswordFor), user, host) + QLatin1Char(' ')).toLocal8Bit();
    std::fprintf(stderr, "%s", prompt.constData());
    std::fflush(stderr);
    std::string line;
    // Reads up to the newline or end of input. An empty line or immediate EOF gives an empty
    // password.
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin))
        line.push_back(char(c));
    // Restores the saved terminal settings before the newline is written. This happens on every
    // path, because nothing between the two tcsetattr calls returns early.
    if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The user's Enter was not echoed, so this newline moves later output off the prompt line.
    std::fprintf(stderr, "\n");
    // Drops a '\r' left by CRLF input, matching what readPasswordFile does.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromLocal8Bit(line.c_str());
}

} // namespace

// Each option given on the command line wins over the matching loginParam field. The field name
// longinName is used as it stands.
bool TDeviceOptions::resolve(TWorkspace& ws, DeviceCommandOptions& o, QString* why) const {
    const TloginParam& p = ws.loginParam();
    o.host = m_hostOpt->count() ? CliText::arg(m_host) : p.hostIP;
    o.user = m_userOpt->count() ? CliText::arg(m_user) : p.longinName;
    o.port = quint16(m_portOpt->count() ? m_port : p.hostPort);
    // The timeout is always taken from the option, which defaults to 10 s, and never from
    // loginParam.
    o.timeoutMs = int(m_timeout * 1000);
    o.mode = m_mode == "14" ? 14 : 4;
    const auto refuse = [why](const QString& text) {
        CliText::printError(text);
        if (why) *why = text;
        return false;
    };
    // Rejects an address that is blank or only whitespace before splitHost ever sees it.
    if (o.host.trimmed().isEmpty()) return refuse(CliText::text(Txt::NoSwitchAddressGive));
    // "host:port" gives the port too, unless --port says otherwise.
    QString host;
    quint16 port = 0;
    if (!TDeviceSession::splitHost(o.host, &host, &port))
        return refuse(TextFill::fill(ws.str(Txt::SwitchAddressIsNot), o.host));
    o.host = host;
    if (port && !m_portOpt->count()) o.port = port;
    // A password typed on the command line shows in the process list: a file, the environment or
    // the prompt keep it out of it.
    if (m_passwordOpt->count()) {
        // The sources are tried in this order: --password, --password-file, ZVCTL_PASSWORD, the
        // stored password, and finally the prompt.
        o.password = CliText::arg(m_password);
    } else if (m_passwordFileOpt->count()) {
        if (!readPasswordFile(CliText::arg(m_passwordFile), o.password, why)) return false;
    } else if (qEnvironmentVariableIsSet("ZVCTL_PASSWORD")) {
        o.password = QString::fromLocal8Bit(qgetenv("ZVCTL_PASSWORD"));
    } else if ((ws.ensurePasswordRead(), !p.passWord.isEmpty()) || !isatty(STDIN_FILENO)) {
        o.password = p.passWord;
        ws.ui().statusText(ws.passwordStoreText()); // shown with -v
    } else {
        o.password = promptPassword(o.user, o.host);
    }
    return true;
}

const TDeviceOptions& TDeviceCommands::addTo(TCommandTable& table, const TCheckGate& gate) {
    // d is owned only through the lambdas that capture it, so it lives as long as they are kept.
    // It is not tied to this function's scope.
    auto d = std::make_shared<TDeviceCommands>();
    d->m_gate = &gate;
    // Builds one callback per command word. single() then uses that word to decide which runner
    // call to make.
    const auto single = [d](const char* name) {
        return [d, name](TCommandContext& c) { return d->single(c, QString::fromLatin1(name)); };
    };
    CLI::App* login = table.add("login", CliText::usage(Txt::LogInPrintRole), single("login"));
    CLI::App* get = table.add("get", CliText::usage(Txt::DownloadOneFile), single("get"));
    // m_a1 and m_a2 are shared by get, put, download and upload, each binding its own meaning. For
    // get, m_a1 is REMOTE, while put binds LOCAL to m_a1, which is why single() reads them per
    // command.
    get->add_option("REMOTE", d->m_a1, CliText::usage(Txt::RemoteFileName))->required();
    get->add_option("LOCAL", d->m_a2, CliText::usage(Txt::LocalFile))->required();
    CLI::App* put = table.add("put", CliText::usage(Txt::UploadOneFile), single("put"));
    put->add_option("LOCAL", d->m_a1, CliText::usage(Txt::LocalFile))->required();
    put->add_option("REMOTE", d->m_a2, CliText::usage(Txt::RemoteFileName))->required();
    CLI::App* reboot = table.add("reboot", CliText::usage(Txt::SendRebootCommand), single("reboot"));
    CLI::App* activate =
        table.add("activate", CliText::usage(Txt::SendActivateDatabaseCommand), single("activate"));
    CLI::App* download = table.add("download", CliText::usage(Txt::DownloadLibrarySlotA),
                                   [d](TCommandContext& c) { return d->download(c); });
    download->add_option("SLOT", d->m_a1, CliText::usage(Txt::BCOrD))->required();
    table.option("--dest", d->m_dest, CliText::usage(Txt::DownloadIntoPATHInstead),
                 CliText::usage(Txt::DownloadOptions), {download});
    CLI::App* upload = table.add("upload", CliText::usage(Txt::OpenSRCThenUpload),
                                 [d](TCommandContext& c) { return d->upload(c); });
    upload->add_option("SLOT", d->m_a1, CliText::usage(Txt::BCOrD))->required();
    upload->add_option("SRC", d->m_a2, CliText::usage(Txt::LibraryFolderLibLib))->required();
    CLI::App* music = table.add("music", CliText::usage(Txt::UploadMusicFiles),
                                [d](TCommandContext& c) { return d->music(c); });
    music->add_option("FILE", d->m_files, CliText::usage(Txt::MusicFilesPcm))->required();

    // The device options go to every command that talks to the switch. Only upload is also run
    // past the check gate.
    d->m_connection.addTo(table, {login, get, put, reboot, activate, download, upload, music});
    gate.allow(table, upload);
    // --voice belongs to music only. Its default "cn" selects TMusicList::Chinese in music().
    table
        .option("--voice", d->m_voice, CliText::usage(Txt::VoiceLibraryCnEn),
                CliText::usage(Txt::MusicOptions), {music})
        ->check(CLI::IsMember({"cn", "en", "cust"}));
    return d->m_connection;
}

// Takes the letter in either case. For example, "b" gives 'B' - 'A' = 1. "E" gives 4 and "AB" is
// not one character, so both print an error and give -1.
int TDeviceCommands::slotArg(const QString& text) {
    const int slot = text.size() == 1 ? text.at(0).toUpper().unicode() - 'A' : -1;
    if (slot >= 0 && slot < 4) return slot;
    CliText::printError(TextFill::fill(CliText::text(Txt::SLOTMustBeA), text));
    return -1;
}

// With --json a result object is written whether the command failed or not. Plain text is written
// only on success and only when `text` is not empty. The exit status comes from `failure` in both
// cases.
int TDeviceCommands::result(TCommandContext& ctx, const QString& command, const TFailure& failure,
                            const QString& text) {
    if (ctx.out.json())
        ctx.out.put(QString(), failure.result(command, text));
    else if (!failure.failed() && !text.isEmpty())
        ctx.out.text(text);
    return failure.exitStatus();
}

// The single commands run on the control's runner.
int TDeviceCommands::single(TCommandContext& ctx, const QString& command) {
    DeviceCommandOptions o;
    QString why;
    // Options that cannot be resolved count as a usage failure. resolve() has already printed the
    // reason.
    if (!options(ctx.ws, o, &why)) return result(ctx, command, TFailure::of(TFailure::Usage, why));
    TStderrUi& ui = ctx.ui;
    DeviceCommandRunner runner(o);
    // The handler reads runner.lastWarning() for the warning's code and arguments. It captures
    // runner by reference, which is fine because the runner outlives every call it makes.
    runner.setWarningHandler([&ui, &runner, &ctx](const QString& text, const QString& title) {
        const dudor::Warning& w = runner.lastWarning();
        QString shownTitle = title;
        const QString shown = TDeviceSession::wordWarning(*ctx.ws.lang(), int(w.code), w.args, text, &shownTitle);
        ui.messageBox(IUserInterface::MsgKind::Warning, shown, shownTitle, IUserInterface::Ok);
    });
    // The transfer line is announced with fileStarted only for get and put. login, reboot and
    // activate show no file.
    TTransferProgress progress(command, ui, ctx.out);
    runner.setBlockHandler([&progress](int block, int count) { progress.blockDone(block, count); });
    DeviceCommandResult r;
    QString file;
    if (command == QLatin1String("login")) {
        r = runner.login();
    } else if (command == QLatin1String("get")) {
        file = CliText::arg(m_a1);
        progress.fileStarted(file, QFileInfo(CliText::arg(m_a2)).absoluteFilePath(), 0, 1, false);
        r = runner.get(CliText::arg(m_a1), CliText::arg(m_a2));
    } else if (command == QLatin1String("put")) {
        file = CliText::arg(m_a2);
        progress.fileStarted(file, QFileInfo(CliText::arg(m_a1)).absoluteFilePath(), 0, 1, true);
        r = runner.put(CliText::arg(m_a1), CliText::arg(m_a2));
    } else if (command == QLatin1String("reboot")) {
        r = runner.reboot();
    } else {
        r = runner.activate();
    }
    progress.finish();
    // A local check of the control was printed as a warning; it is the failure's text.
    if (r.exitStatus != 0 && r.code.isEmpty() && !ui.messages().isEmpty())
        r.description = ui.messages().last().text;
    const TFailure failure = TFailure::ofDevice(ctx.ws, o, r, file);
    if (failure.failed()) {
        // In the case handled above, the user has already seen the reason as a warning, so it is
        // not printed a second time.
        if (!(r.code.isEmpty() && !ui.messages().isEmpty())) CliText::printError(failure.message);
        return result(ctx, command, failure);
    }
    if (command == QLatin1String("login")) {
        // A successful login keeps host and user as the next defaults, like the window program.
        ctx.ws.loginParam().hostIP = o.host;
        ctx.ws.loginParam().hostPort = o.port;
        ctx.ws.loginParam().longinName = o.user;
        ctx.ws.loginParam().passWord = o.password;
        ctx.ws.saveLoginParam();
        // On success, the text that login reports is the role code returned by the switch.
        return result(ctx, command, failure, r.roleCode);
    }
    return result(ctx, command, failure, QString());
}

namespace {
// Runs a session sequence with its progress shown.
TFailure runSession(TCommandContext& ctx, const DeviceCommandOptions& o, const QString& command,
                    const std::function<bool(TDeviceSession&)>& start) {
    // The session's progress box would fight with the transfer line.
    ctx.ui.setProgressBox(false);
    TTransferProgress progress(command, ctx.ui, ctx.out);
    TSessionRunner runner(ctx.ws, o);
    runner.setProgress(&progress);
    runner.run(start);
    progress.finish();
    ctx.ui.setProgressBox(true);
    // The failure is read after run() has returned, so it describes the whole sequence.
    return runner.failure();
}
} // namespace

namespace {

// Puts the downloaded files of `from` into the folder `dest` as they came from the switch.
bool copyInto(const TLibraryCatalogue& catalogue, const QString& from, const QString& dest, QString* error) {
    QString why;
    if (!SystemError::makePath(dest, &why)) {
        *error = TextFill::fill(CliText::text(Txt::CreateFolderWhy), dest, why);
        return false;
    }
    // Entries are sorted by name, so files are copied in a fixed order.
    const QStringList files = QDir(from).entryList(QDir::Files, QDir::Name);
    // A library file an earlier copy had and the slot no longer has would make the copy another
    // library than the slot.
    const QStringList known = catalogue.libraryFiles() + catalogue.downloadOrder();
    // Only files that the catalogue knows as library or download files are removed. Any other
    // files in `dest` are left alone.
    for (const QString& old : QDir(dest).entryList(QDir::Files))
        if (known.contains(old, Qt::CaseInsensitive) && !files.contains(old, Qt::CaseInsensitive))
            QFile::remove(QDir(dest).filePath(old));
    // For example, if `dest` holds "tp.csv" and the slot has "TP.csv", the old file is removed
    // first. QFile::copy does not overwrite an existing file, and the new copy keeps the switch's
    // spelling.
    for (const QString& f : files) {
        // Replace a copy of the same name in any letter case.
        for (const QString& old : QDir(dest).entryList(QDir::Files))
            if (old.compare(f, Qt::CaseInsensitive) == 0) QFile::remove(QDir(dest).filePath(old));
        QFile source(QDir(from).filePath(f));
        // Stops at the first file that fails. Files copied before it stay in `dest`.
        if (!source.copy(QDir(dest).filePath(f))) {
            const QString target = QDir(dest).filePath(f);
            *error = TextFill::fill(CliText::text(Txt::WriteQuoted), target, SystemError::ofFile(target, source.errorString()));
            return false;
        }
    }
    return true;
}

// Packs the downloaded files of `from` into a new archive `dest` (an earlier one is replaced).
bool packInto(const QString& from, const QString& dest, QString* error) {
    // The archive is written under a ".part" name and renamed only once it is complete. A failed
    // pack therefore leaves an earlier archive at `dest` untouched.
    const QString temp = dest + QStringLiteral(".part");
    QString why;
    if (!SystemError::makePath(QFileInfo(dest).absolutePath(), &why)) {
        *error = TextFill::fill(CliText::text(Txt::CreateFolderWhy), QFileInfo(dest).absolutePath(), why);
        return false;
    }
    // Clears a leftover ".part" from an earlier run so addFiles starts from nothing.
    QFile::remove(temp);
    if (!TLibArchive::addFiles(temp, from, QDir(from).entryList(QDir::Files, QDir::Name), {}, error)) {
        QFile::remove(temp);
        return false;
    }
    // The old archive must go first, because QFile::rename does not replace an existing target.
    QFile::remove(dest);
    QFile packed(temp);
    if (!packed.rename(dest)) {
        *error = TextFill::fill(CliText::text(Txt::WriteQuoted), dest, SystemError::ofFile(dest, packed.errorString()));
        return false;
    }
    return true;
}

} // namespace

int TDeviceCommands::downloadTo(TCommandContext& ctx, int slot, const QString& dest) {
    const QString target = QFileInfo(dest).absoluteFilePath();
    // The scratch folder is removed when this function returns, so the slot is only ever kept as
    // the copy or archive at `target`.
    QTemporaryDir scratch;
    ctx.ui.setProgressBox(false);
    TTransferProgress progress(QStringLiteral("download"), ctx.ui, ctx.out);
    TSlotFetch::Result r =
        TSlotFetch::download(ctx.ws, ctx.ui, m_connection, slot, scratch.path(), &progress);
    progress.finish();
    ctx.ui.setProgressBox(true);
    // A fetch with no workspace is a failure. Its TFailure is passed on as it is.
    if (!r.ws) return result(ctx, QStringLiteral("download"), r.failure);
    QString error;
    // The target's extension chooses the layout. For example, "lib.IPZIP" is packed as an archive,
    // and any other path is treated as a folder.
    const bool archive = target.endsWith(QLatin1String(".ipzip"), Qt::CaseInsensitive);
    if (!(archive ? packInto(r.slotDir, target, &error) : copyInto(ctx.ws.registry().catalogue(), r.slotDir, target, &error))) {
        CliText::printError(error);
        return result(ctx, QStringLiteral("download"), TFailure::of(TFailure::File, error));
    }
    // The slot number is turned back into its letter, so 2 is shown as 'C'.
    return result(ctx, QStringLiteral("download"), {},
                  TextFill::fill(CliText::text(Txt::DownloadedSlotInto), QChar('A' + slot),
                                 QDir::toNativeSeparators(target)));
}

namespace {
const QString kDownload = QStringLiteral("download");
const QString kUpload = QStringLiteral("upload");
} // namespace

int TDeviceCommands::download(TCommandContext& ctx) {
    const int slot = slotArg(CliText::arg(m_a1));
    // slotArg has already printed the message. This call only builds the failure and the JSON
    // result.
    if (slot < 0)
        return result(ctx, kDownload,
                      TFailure::of(TFailure::Usage,
                                   TextFill::fill(CliText::text(Txt::SLOTMustBeA), CliText::arg(m_a1))));
    // With --dest, the download goes through downloadTo, which resolves the device options itself
    // inside TSlotFetch. The options are not resolved here.
    if (!m_dest.empty()) return downloadTo(ctx, slot, CliText::arg(m_dest));
    DeviceCommandOptions o;
    QString why;
    if (!options(ctx.ws, o, &why)) return result(ctx, kDownload, TFailure::of(TFailure::Usage, why));
    // Without --dest, the session downloads into the workspace's own slot folder, and the success
    // text names that folder.
    const TFailure failure =
        runSession(ctx, o, kDownload, [slot](TDeviceSession& s) { return s.downloadSlot(slot); });
    return result(ctx, kDownload, failure,
                  failure.failed()
                      ? QString()
                      : TextFill::fill(CliText::text(Txt::Downloaded), TTransferList::slotFolder(slot)));
}

int TDeviceCommands::upload(TCommandContext& ctx) {
    const int slot = slotArg(CliText::arg(m_a1));
    if (slot < 0)
        return result(ctx, kUpload,
                      TFailure::of(TFailure::Usage,
                                   TextFill::fill(CliText::text(Txt::SLOTMustBeA), CliText::arg(m_a1))));
    DeviceCommandOptions o;
    QString why;
    if (!options(ctx.ws, o, &why)) return result(ctx, kUpload, TFailure::of(TFailure::Usage, why));
    const QString src = CliText::arg(m_a2);
    TManage_DataLib& lib = ctx.ws.dataLib();
    // Counts the messages already shown. Later checks look only at problems reported after this
    // mark.
    const int mark = ctx.ws.ui().messageCount();
    // A SRC that names a slot, such as "b", means the workspace's stored copy of that slot.
    // Anything else is treated as a library folder or archive.
    if (TTransferList::slotIndex(src) >= 0) {
        const QString folder = src.toLower();
        // An empty slot folder would open as empty tables and go up as an empty library.
        if (!FileNames::existsNoCase(lib.slotDir(folder), QStringLiteral("TP.csv"))) {
            const QString text = TextFill::fill(CliText::text(Txt::NoLibraryIn),
                                                QDir::toNativeSeparators(lib.slotDir(folder)));
            CliText::printError(text);
            return result(ctx, kUpload, TFailure::of(TFailure::File, text));
        }
        lib.openLib(folder);
    } else {
        const QString dir = TLibraryCommands::folderArg(src);
        if (!QFileInfo(dir).isDir()) {
            const QString text = ctx.ws.str(Txt::LibraryFolderNotFound) + QStringLiteral(": ") + src;
            CliText::printError(text);
            return result(ctx, kUpload, TFailure::of(TFailure::File, text));
        }
        // When opening fails, the last problem reported since `mark` becomes the failure text. If
        // nothing was reported, the text is empty.
        if (!lib.openLibFromDir(dir)) {
            const auto said = ctx.ws.ui().problemsSince(mark);
            return result(ctx, kUpload,
                          TFailure::of(TFailure::File, said.isEmpty() ? QString() : said.last().text));
        }
    }
    // Nothing goes to the switch that the check refuses.
    TFailure refused;
    // The gate judges the library that was just opened, using the problems reported since `mark`.
    // If it refuses, the session is never started.
    if (!m_gate->passes(ctx, mark, &refused)) return result(ctx, kUpload, refused);
    const TFailure failure =
        runSession(ctx, o, kUpload, [slot](TDeviceSession& s) { return s.uploadSlot(slot); });
    QString done = TextFill::fill(CliText::text(Txt::Uploaded1171), TTransferList::slotFolder(slot));
    // Only slot A (0) gets the extra note about sizes being checked and the database being
    // activated.
    if (slot == 0) done += QStringLiteral(", sizes checked, database activated");
    return result(ctx, kUpload, failure, failure.failed() ? QString() : done);
}

int TDeviceCommands::music(TCommandContext& ctx) {
    const QString command = QStringLiteral("music");
    DeviceCommandOptions o;
    QString why;
    if (!options(ctx.ws, o, &why)) return result(ctx, command, TFailure::of(TFailure::Usage, why));
    TMusicList list;
    QStringList files;
    // Every file must exist before anything is sent. The first missing one stops the command with
    // a usage failure.
    for (const std::string& f : m_files) {
        const QFileInfo info(CliText::arg(f));
        if (!info.isFile()) {
            const QString text = TextFill::fill(CliText::text(Txt::NoSuchMusicFile), CliText::arg(f));
            CliText::printError(text);
            return result(ctx, command, TFailure::of(TFailure::Usage, text));
        }
        files << info.absoluteFilePath();
    }
    list.setFiles(files);
    // "en" selects English and "cust" selects Custom. Anything else, including the default "cn",
    // selects Chinese.
    const int voice = m_voice == "en"     ? TMusicList::English
                      : m_voice == "cust" ? TMusicList::Custom
                                          : TMusicList::Chinese;
    TStderrUi& ui = ctx.ui;
    const TFailure failure = runSession(ctx, o, command, [&](TDeviceSession& s) {
        // The music dialog's log goes to the status lines (printed with --verbose).
        QObject::connect(&s, &TDeviceSession::musicLogAdded, &s,
                         [&ui](const QString& line) { ui.statusText(line); });
        return s.uploadMusic(list, voice);
    });
    return result(ctx, command, failure,
                  failure.failed() ? QString()
                                   : TextFill::fill(CliText::text(Txt::UploadedMusicFiles), files.size()));
}
