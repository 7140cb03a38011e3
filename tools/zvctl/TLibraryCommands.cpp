/*
 * Runs the library commands check, convert, export and import on the workspace's library manager,
 * turning each outcome into a TFailure and an exit status. addTo registers the commands; every run
 * builds a fresh TLibraryCommands over shared argument strings and one TCheckGate. Before it opens
 * or writes, a run records the interface's message count so that failFromBoxes and findings
 * collect only the boxes and load problems shown since then. Convert and export pass through the
 * gate, whose table check is handed on to the save or export. result then prints the JSON object
 * and answers m_failure's exit status.
 */
#include "TLibraryCommands.h"

#include "FileNames.h"
#include "SystemError.h"
#include "TCliText.h"
#include "TCommandTable.h"
#include "TJsonOut.h"
#include "TLibraryAudit.h"
#include "TLibraryLoader.h"
#include "TManage_DataLib.h"
#include "TStderrUi.h"
#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <string>
#include <utility>

// For example, "lib" run from /work becomes "/work/lib" with a trailing separator.
QString TLibraryCommands::folderArg(const QString& dir) {
    return FileNames::withSlash(QDir(dir).absolutePath());
}

// The first command listed owns --force, and allow() lets others share it. commands must not be
// empty, since begin() is dereferenced.
void TCheckGate::addTo(TCommandTable& table, std::initializer_list<CLI::App*> commands) {
    m_taker = *commands.begin();
    table.flag("--force", m_force, CliText::usage(Txt::WriteOrSendLibrary), CliText::usage(Txt::CheckOptions),
               commands);
}

void TCheckGate::allow(TCommandTable& table, CLI::App* command) const {
    table.allowSameOptions(command, m_taker);
}

// With --force nothing is checked and checked stays unset. Only Error findings refuse: each is
// indented, with its continuation lines indented deeper, printed on stderr in one block and, in
// --json mode, also put as a problem object.
bool TCheckGate::passes(TCommandContext& ctx, int mark, TFailure* refused,
                        std::optional<QList<TLibraryProblem>>* checked) const {
    if (m_force) return true;
    QList<TLibraryProblem> errors, tables;
    const QList<TLibraryProblem> found = TLibraryCommands::findings(ctx.ws, mark, &tables);
    // checked gets the tables' part even when the gate then refuses.
    if (checked) *checked = tables;
    for (const TLibraryProblem& p : found)
        if (p.severity == TLibraryProblem::Error) errors.append(p);
    if (errors.isEmpty()) return true;
    QStringList lines{ctx.ws.str(Txt::LibraryCheckFoundErrors)};
    for (const TLibraryProblem& p : errors) {
        lines << QStringLiteral("  ") +
                     TLibraryCommands::text(p).replace(QLatin1Char('\n'), QStringLiteral("\n    "));
        if (ctx.out.json()) TLibraryCommands::put(ctx.out, p);
    }
    CliText::printError(lines.join(QLatin1Char('\n')));
    if (refused)
        *refused =
            TFailure::of(TFailure::Check, ctx.ws.str(Txt::LibraryCheckFoundErrors), QStringLiteral("check"));
    return false;
}

TLibraryCommands::TLibraryCommands(TCommandContext& ctx, const TCheckGate& gate)
    : m_ctx(ctx), m_gate(gate), m_ws(ctx.ws), m_ui(ctx.ui), m_out(ctx.out) {}

const TCheckGate& TLibraryCommands::addTo(TCommandTable& table) {
    // The two arguments of whichever command runs, and the gate of those that write.
    auto a = std::make_shared<std::pair<std::string, std::string>>();
    auto gate = std::make_shared<TCheckGate>();
    // Wraps a two-argument member function into a table action that constructs the command object
    // at run time from the context and the gate.
    const auto command = [a, gate](int (TLibraryCommands::*f)(const QString&, const QString&)) {
        return [a, gate, f](TCommandContext& c) {
            return (TLibraryCommands(c, *gate).*f)(CliText::arg(a->first), CliText::arg(a->second));
        };
    };
    // check takes a single argument and never goes through the gate.
    CLI::App* check = table.add("check", CliText::usage(Txt::OpenDIRAsFolder), [a, gate](TCommandContext& c) {
        return TLibraryCommands(c, *gate).check(CliText::arg(a->first));
    });
    check->add_option("DIR", a->first, CliText::usage(Txt::LibraryFolderArg))->required();
    CLI::App* convert =
        table.add("convert", CliText::usage(Txt::OpenSRCAsFolder), command(&TLibraryCommands::convert));
    convert->add_option("SRC", a->first, CliText::usage(Txt::LibraryFolderArg))->required();
    convert->add_option("DST", a->second, CliText::usage(Txt::TargetFolderCreatedWhenMissing))->required();
    CLI::App* exportCmd =
        table.add("export", CliText::usage(Txt::OpenSRCThenExport), command(&TLibraryCommands::exportLib));
    exportCmd->add_option("SRC", a->first, CliText::usage(Txt::LibraryFolderArg))->required();
    exportCmd->add_option("ARCHIVE", a->second, CliText::usage(Txt::ArchiveFileIpzip))->required();
    CLI::App* importCmd = table.add("import", CliText::usage(Txt::ImportARCHIVEThenSave),
                                    command(&TLibraryCommands::importLib));
    importCmd->add_option("ARCHIVE", a->first, CliText::usage(Txt::ArchiveFileIpzip))->required();
    importCmd->add_option("DST", a->second, CliText::usage(Txt::TargetFolderCreatedWhenMissing))->required();
    // Only convert and export get --force here; import is not gated.
    gate->addTo(table, {convert, exportCmd});
    return *gate;
}

QList<TLibraryProblem> TLibraryCommands::findings(TWorkspace& ws, int mark, QList<TLibraryProblem>* tables) {
    // The check lists what the tables reported while they read their files; a box the open showed
    // besides (a file it could not read) means the library in the tables is not the one on disk
    // too: writing it would lose what was left out.
    QList<TLibraryProblem> out;
    const QList<TLibraryProblem> checked = ws.checkLibrary();
    if (tables) *tables = checked;
    QStringList noted;
    // A load problem the library manager already keeps as an open note is skipped so it is not
    // listed twice. The rest become errors with no table, row or column and the rule
    // load-incomplete.
    for (const TManage_DataLib::OpenNote& n : ws.dataLib().openNotes())
        noted << n.text;
    for (const QString& text : TLibraryLoader::reportSince(ws, mark).problems)
        if (!noted.contains(text))
            out.append({QString(), 0, 0, text, TLibraryProblem::Error, QStringLiteral("load-incomplete")});
    // Load problems come first, then the tables' findings.
    return out + checked;
}

QString TLibraryCommands::text(const TLibraryProblem& p) {
    if (p.table.isEmpty()) return TextFill::fill(CliText::text(Txt::Open), p.message);
    // Every finding of a table says whether it is an error or a warning.
    const QString said = CliText::text(p.severity == TLibraryProblem::Error ? Txt::Error : Txt::Warning) +
                         QStringLiteral(": ") + p.message;
    // What the table said while reading its file has no cell.
    if (p.row <= 0) return p.message.startsWith(p.table) ? said : p.table + QStringLiteral(": ") + said;
    // For example, row 3 col 5 of a table is filled into the RowCol text with the table, 3, 5 and
    // "Error: " plus the message.
    return TextFill::fill(CliText::text(Txt::RowCol), p.table, QString::number(p.row), QString::number(p.col),
                          said);
}

// The plain line and the JSON object describe the same finding; plain mode shows only the line.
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
                                 {QStringLiteral("key"), p.key},
                                 {QStringLiteral("value"), p.value},
                                 {QStringLiteral("message"), p.message}});
}

// problems is left out when negative, which is the default; the object is printed only in --json
// mode.
int TLibraryCommands::result(const QString& command, int problems) {
    QJsonObject o = m_failure.result(command);
    if (problems >= 0) o.insert(QStringLiteral("problems"), problems);
    if (m_out.json()) m_out.put(QString(), o);
    return m_failure.exitStatus();
}

// Joins every box shown since m_mark into the failure message, one per line; if none were shown,
// the message is empty.
void TLibraryCommands::failFromBoxes(TFailure::Kind kind, const QString& rule) {
    QStringList said;
    for (const auto& shown : m_ws.ui().problemsSince(m_mark))
        said << shown.text;
    m_failure = TFailure::of(kind, said.join(QLatin1Char('\n')), rule);
}

bool TLibraryCommands::open(const QString& src) {
    // Set before anything can show a box, so the findings and the failure message cover everything
    // this open reports.
    m_mark = m_ws.ui().messageCount();
    const QString dir = folderArg(src);
    if (!QFileInfo(dir).isDir()) {
        // The window program's link check: the folder must exist.
        m_ws.ui().error(m_ws.str(Txt::LibraryFolderNotFound) + QStringLiteral(": ") + src);
        failFromBoxes(TFailure::File, QStringLiteral("no-folder"));
        return false;
    }
    if (m_ws.dataLib().openLibFromDir(dir)) return true;
    // The folder exists but the library manager would not open it, so this is a Check failure
    // rather than File.
    failFromBoxes(TFailure::Check, QStringLiteral("load-refused"));
    return false;
}

// On a failed folder creation or save, m_mark moves to this call's start, so the failure message
// holds only the write's boxes and not the open's.
bool TLibraryCommands::saveInto(const QString& dst, const std::optional<QList<TLibraryProblem>>& checked) {
    const int mark = m_ws.ui().messageCount();
    const QString dir = folderArg(dst);
    QString why;
    if (!SystemError::makePath(dir, &why)) {
        m_ws.ui().error(TextFill::fill(CliText::text(Txt::CreateFolderWhy), dir, why));
    } else if (m_ws.dataLib().saveLibtoDir(dir, checked ? &*checked : nullptr)) {
        return true;
    }
    m_mark = mark;
    failFromBoxes(TFailure::File, QStringLiteral("write"));
    return false;
}

int TLibraryCommands::check(const QString& dir) {
    // A failed open answers its failure with no problem count.
    if (!open(dir)) return result(QStringLiteral("check"));
    int errors = 0;
    // Every finding is printed, but only errors make the exit status Check (1); warnings alone
    // leave it 0. For example, 5 findings with 2 errors give exit 1 and JSON counts of problems 5,
    // errors 2 and warnings 3.
    const QList<TLibraryProblem> problems = findings(m_ws, m_mark);
    for (const TLibraryProblem& p : problems) {
        if (p.severity == TLibraryProblem::Error) ++errors;
        put(m_out, p);
    }
    // The summary line appears only in plain mode; JSON carries the counts instead.
    if (!m_out.json())
        m_out.text(problems.isEmpty()
                       ? CliText::text(Txt::NoProblems)
                       : TextFill::fill(CliText::text(Txt::ProblemSErrorS), problems.size(), errors));
    if (errors)
        m_failure = TFailure::of(TFailure::Check,
                                 TextFill::fill(CliText::text(Txt::ProblemSErrorS), problems.size(), errors),
                                 QStringLiteral("check"));
    if (m_out.json()) {
        QJsonObject o = m_failure.result(QStringLiteral("check"));
        o.insert(QStringLiteral("problems"), int(problems.size()));
        o.insert(QStringLiteral("errors"), errors);
        o.insert(QStringLiteral("warnings"), int(problems.size()) - errors);
        m_out.put(QString(), o);
    }
    return m_failure.exitStatus();
}

int TLibraryCommands::convert(const QString& src, const QString& dst) {
    std::optional<QList<TLibraryProblem>> checked;
    // The gate runs only after a good open, and the save only after the gate passes; a refusal is
    // written into m_failure through the pointer.
    if (open(src) && m_gate.passes(m_ctx, m_mark, &m_failure, &checked)) saveInto(dst, checked);
    return result(QStringLiteral("convert"));
}

int TLibraryCommands::exportLib(const QString& src, const QString& archive) {
    std::optional<QList<TLibraryProblem>> checked;
    if (open(src) && m_gate.passes(m_ctx, m_mark, &m_failure, &checked)) {
        // Same narrowing of m_mark as in saveInto, so the failure names only the export's boxes.
        const int mark = m_ws.ui().messageCount();
        if (!m_ws.dataLib().exportLib(QFileInfo(archive).absoluteFilePath(), checked ? &*checked : nullptr)) {
            m_mark = mark;
            failFromBoxes(TFailure::File, QStringLiteral("write"));
        }
    }
    return result(QStringLiteral("export"));
}

int TLibraryCommands::importLib(const QString& archive, const QString& dst) {
    // Import has no open step, so the mark is set here to cover the archive's boxes.
    m_mark = m_ws.ui().messageCount();
    if (!QFileInfo(archive).isFile()) {
        // The system's reason, from trying to open it.
        QFile tried(archive);
        // Opened only to get the system's reason for the message; the result of the open is not
        // used.
        tried.open(QIODevice::ReadOnly);
        m_ws.ui().error(TextFill::fill(CliText::text(Txt::ArchiveOpen), archive, SystemError::ofFile(archive, tried.errorString())));
        failFromBoxes(TFailure::File, QStringLiteral("no-archive"));
    } else if (!m_ws.dataLib().importLib(QFileInfo(archive).absoluteFilePath())) {
        failFromBoxes(TFailure::File, QStringLiteral("archive"));
    } else {
        // No table check is handed to this save.
        saveInto(dst);
    }
    return result(QStringLiteral("import"));
}
