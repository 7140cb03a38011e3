#include "TLibraryCommands.h"

#include "FileNames.h"
#include "TCliText.h"
#include "TCommandTable.h"
#include "TJsonOut.h"
#include "TLibraryAudit.h"
#include "TLibraryLoader.h"
#include "TManage_DataLib.h"
#include "TStderrUi.h"
#include "TWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <string>
#include <utility>

QString TLibraryCommands::folderArg(const QString& dir) {
    return FileNames::withSlash(QDir(dir).absolutePath());
}

void TCheckGate::addTo(TCommandTable& table, std::initializer_list<CLI::App*> commands) {
    m_taker = *commands.begin();
    table.flag("--force", m_force,
               CliText::usage(1407, "write or send a library even when the check finds errors"),
               CliText::usage(1408, "Check options"), commands);
}

void TCheckGate::allow(TCommandTable& table, CLI::App* command) const {
    table.allowSameOptions(command, m_taker);
}

bool TCheckGate::passes(TCommandContext& ctx, int mark) const {
    if (m_force) return true;
    QList<TLibraryProblem> errors;
    for (const TLibraryProblem& p : TLibraryCommands::findings(ctx.ws, mark))
        if (p.severity == TLibraryProblem::Error) errors.append(p);
    if (errors.isEmpty()) return true;
    QStringList lines{ctx.ws.str(1040)};
    for (const TLibraryProblem& p : errors) {
        lines << QStringLiteral("  ") +
                     TLibraryCommands::text(p).replace(QLatin1Char('\n'), QStringLiteral("\n    "));
        if (ctx.out.json()) TLibraryCommands::put(ctx.out, p);
    }
    CliText::printError(lines.join(QLatin1Char('\n')));
    return false;
}

TLibraryCommands::TLibraryCommands(TCommandContext& ctx, const TCheckGate& gate)
    : m_ctx(ctx), m_gate(gate), m_ws(ctx.ws), m_ui(ctx.ui), m_out(ctx.out) {}

const TCheckGate& TLibraryCommands::addTo(TCommandTable& table) {
    // The two arguments of whichever command runs, and the gate of those that write.
    auto a = std::make_shared<std::pair<std::string, std::string>>();
    auto gate = std::make_shared<TCheckGate>();
    const auto command = [a, gate](int (TLibraryCommands::*f)(const QString&, const QString&)) {
        return [a, gate, f](TCommandContext& c) {
            return (TLibraryCommands(c, *gate).*f)(CliText::arg(a->first), CliText::arg(a->second));
        };
    };
    CLI::App* check = table.add(
        "check",
        CliText::usage(1409, "open DIR as a folder library; print every problem found (exit 1 when one "
                             "of them is an error, 0 for warnings alone)"),
        [a, gate](TCommandContext& c) { return TLibraryCommands(c, *gate).check(CliText::arg(a->first)); });
    check->add_option("DIR", a->first, CliText::usage(1410, "library folder"))->required();
    CLI::App* convert = table.add(
        "convert",
        CliText::usage(1411, "open SRC as a folder library, then save it into DST (refused when the "
                             "check finds errors, unless --force)"),
        command(&TLibraryCommands::convert));
    convert->add_option("SRC", a->first, CliText::usage(1410, "library folder"))->required();
    convert->add_option("DST", a->second, CliText::usage(1412, "target folder (created when missing)"))
        ->required();
    CLI::App* exportCmd = table.add(
        "export",
        CliText::usage(1413, "open SRC, then export the working library to ARCHIVE (refused when the "
                             "check finds errors, unless --force)"),
        command(&TLibraryCommands::exportLib));
    exportCmd->add_option("SRC", a->first, CliText::usage(1410, "library folder"))->required();
    exportCmd->add_option("ARCHIVE", a->second, CliText::usage(1414, "archive file (.ipzip)"))->required();
    CLI::App* importCmd =
        table.add("import", CliText::usage(1415, "import ARCHIVE, then save the working library into DST"),
                  command(&TLibraryCommands::importLib));
    importCmd->add_option("ARCHIVE", a->first, CliText::usage(1414, "archive file (.ipzip)"))->required();
    importCmd->add_option("DST", a->second, CliText::usage(1412, "target folder (created when missing)"))
        ->required();
    gate->addTo(table, {convert, exportCmd});
    return *gate;
}

QList<TLibraryProblem> TLibraryCommands::findings(TWorkspace& ws, int mark) {
    QList<TLibraryProblem> out;
    // A box the open showed (a file or line it could not read, rows it left out) means the library
    // in the tables is not the one on disk: writing it would lose what was left out.
    for (const QString& text : TLibraryLoader::reportSince(ws, mark).problems)
        out.append({QString(), 0, 0, text, TLibraryProblem::Error, QStringLiteral("load-incomplete")});
    out += ws.checkLibrary();
    return out;
}

QString TLibraryCommands::text(const TLibraryProblem& p) {
    if (p.table.isEmpty()) return CliText::text(1152).arg(p.message);
    // Every finding of a table says whether it is an error or a warning.
    const QString said =
        CliText::text(p.severity == TLibraryProblem::Error ? 1138 : 1139) + QStringLiteral(": ") + p.message;
    return CliText::text(1153).arg(p.table, QString::number(p.row), QString::number(p.col), said);
}

void TLibraryCommands::put(const TJsonOut& out, const TLibraryProblem& p) {
    out.put(text(p), QJsonObject{{QStringLiteral("type"), QStringLiteral("problem")},
                                 {QStringLiteral("severity"), p.severity == TLibraryProblem::Error
                                                                  ? QStringLiteral("error")
                                                                  : QStringLiteral("warning")},
                                 {QStringLiteral("rule"), p.rule},
                                 {QStringLiteral("table"), p.table},
                                 {QStringLiteral("row"), p.row},
                                 {QStringLiteral("col"), p.col},
                                 {QStringLiteral("grid"), p.grid},
                                 {QStringLiteral("message"), p.message}});
}

int TLibraryCommands::result(const QString& command, bool ok, int problems) {
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("result")},
                  {QStringLiteral("command"), command},
                  {QStringLiteral("ok"), ok},
                  {QStringLiteral("exit"), ok ? Success : Failed}};
    if (problems >= 0) o.insert(QStringLiteral("problems"), problems);
    if (m_out.json()) m_out.put(QString(), o);
    return ok ? Success : Failed;
}

bool TLibraryCommands::open(const QString& src) {
    m_mark = m_ws.ui().messageCount();
    const QString dir = folderArg(src);
    if (!QFileInfo(dir).isDir()) {
        // The window program's link check: the folder must exist.
        m_ui.error(m_ws.str(781) + QStringLiteral(":") + src);
        return false;
    }
    return m_ws.dataLib().openLibFromDir(dir);
}

bool TLibraryCommands::saveInto(const QString& dst) {
    const QString dir = folderArg(dst);
    if (!QDir().mkpath(dir)) {
        m_ui.error(CliText::text(1154).arg(QDir::toNativeSeparators(dir)));
        return false;
    }
    return m_ws.dataLib().saveLibtoDir(dir);
}

int TLibraryCommands::check(const QString& dir) {
    if (!open(dir)) return result(QStringLiteral("check"), false);
    int errors = 0;
    const QList<TLibraryProblem> problems = findings(m_ws, m_mark);
    for (const TLibraryProblem& p : problems) {
        if (p.severity == TLibraryProblem::Error) ++errors;
        put(m_out, p);
    }
    if (!m_out.json())
        m_out.text(problems.isEmpty() ? CliText::text(1150)
                                      : CliText::text(1151).arg(problems.size()).arg(errors));
    if (m_out.json())
        m_out.put(QString(), QJsonObject{{QStringLiteral("type"), QStringLiteral("result")},
                                         {QStringLiteral("command"), QStringLiteral("check")},
                                         {QStringLiteral("ok"), errors == 0},
                                         {QStringLiteral("exit"), errors ? Failed : Success},
                                         {QStringLiteral("problems"), int(problems.size())},
                                         {QStringLiteral("errors"), errors},
                                         {QStringLiteral("warnings"), int(problems.size()) - errors}});
    return errors ? Failed : Success;
}

int TLibraryCommands::convert(const QString& src, const QString& dst) {
    const bool ok = open(src) && m_gate.passes(m_ctx, m_mark) && saveInto(dst);
    return result(QStringLiteral("convert"), ok);
}

int TLibraryCommands::exportLib(const QString& src, const QString& archive) {
    const bool ok = open(src) && m_gate.passes(m_ctx, m_mark) &&
                    m_ws.dataLib().exportLib(QFileInfo(archive).absoluteFilePath());
    return result(QStringLiteral("export"), ok);
}

int TLibraryCommands::importLib(const QString& archive, const QString& dst) {
    if (!QFileInfo(archive).isFile()) {
        m_ui.error(CliText::text(1155).arg(archive));
        return result(QStringLiteral("import"), false);
    }
    const bool ok = m_ws.dataLib().importLib(QFileInfo(archive).absoluteFilePath()) && saveInto(dst);
    return result(QStringLiteral("import"), ok);
}
