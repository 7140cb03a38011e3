/*
 * Implements zvctl's diff and summary commands, which compare two libraries or count the rows of
 * one. open() loads each side, which may be a folder, an .ipzip archive or a switch slot fetched
 * with the shared device options, into its own workspace. It uses numbered folders under one
 * temporary directory kept by the command. Any side that did not load cleanly is refused, and its
 * problems are printed through refuse() and collected in m_problems for the JSON failure object.
 * diff exits 0 when the libraries are equal and 1 when they differ, while a failure exits with the
 * status from its TFailure.
 */
#include "TDiffCommand.h"

#include "TCliText.h"
#include "TCommandTable.h"
#include "TDeviceCommands.h"
#include "TJsonOut.h"
#include "TLanguage_Pack.h"
#include "TLibraryDiff.h"
#include "TLibraryLoader.h"
#include "TSlotFetch.h"
#include "TStderrUi.h"
#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// These are the exit statuses of a diff that completes. Failures use TFailure::exitStatus()
// instead.
enum Exit { Equal = 0, Different = 1 };

QString quoted(const QString& v) {
    return QLatin1Char('"') + v + QLatin1Char('"');
}

} // namespace

// m_a is shared by diff's A and summary's SRC, which each bind it. Both commands accept the device
// options so that a side can be a slot.
TDiffCommand::TDiffCommand(TCommandTable& table, const TDeviceOptions& device) : m_device(device) {
    m_cmd = table.add("diff", CliText::usage(Txt::ListWhatChangesFrom),
                      [this](TCommandContext& c) { return run(c.ws, c.ui, c.out); });
    m_cmd->add_option("A", m_a, CliText::usage(Txt::LibraryFolderIpzipArchiveOr))->required();
    m_cmd->add_option("B", m_b, CliText::usage(Txt::LibraryFolderIpzipArchiveOr))->required();
    table.flag("--stat", m_stat, CliText::usage(Txt::OnlyCountsOfAdded), CliText::usage(Txt::DiffOptions),
               {m_cmd});
    // A slot is downloaded with the device options.
    device.allow(table, m_cmd);

    m_summary = table.add("summary", CliText::usage(Txt::RowsOfEachTable),
                          [this](TCommandContext& c) { return summary(c.ws, c.ui, c.out); });
    m_summary->add_option("SRC", m_a, CliText::usage(Txt::LibraryFolderIpzipArchiveOr))->required();
    device.allow(table, m_summary);
}

// Writes output only with --json and adds every problem collected so far. In text mode the reasons
// have already been printed where they arose.
int TDiffCommand::failed(const TJsonOut& out, const char* command, const TFailure& failure) const {
    if (out.json()) {
        QJsonObject o = failure.result(QString::fromLatin1(command));
        o.insert(QStringLiteral("problems"), QJsonArray::fromStringList(m_problems));
        out.put(QString(), o);
    }
    return failure.exitStatus();
}

int TDiffCommand::summary(TWorkspace& ws, TStderrUi& ui, const TJsonOut& out) {
    TFailure failure;
    auto lib = open(ws, ui, CliText::arg(m_a), &failure);
    if (!lib) return failed(out, "summary", failure);
    QJsonObject rows;
    for (const auto& [id, n] : TLibraryDiff::rowCounts(*lib)) {
        rows.insert(id, n);
        out.text(QStringLiteral("%1: %2").arg(id).arg(n));
    }
    // A library with no version record reports version 0.
    const int version = lib->context().version ? lib->context().version->Version_Old : 0;
    out.text(TextFill::fill(CliText::text(Txt::Version1156), version));
    if (out.json())
        out.put(QString(), QJsonObject{{QStringLiteral("type"), QStringLiteral("result")},
                                       {QStringLiteral("command"), QStringLiteral("summary")},
                                       {QStringLiteral("ok"), true},
                                       {QStringLiteral("rows"), rows},
                                       {QStringLiteral("version"), version},
                                       {QStringLiteral("exit"), 0}});
    return 0;
}

TDiffCommand::~TDiffCommand() = default;

std::unique_ptr<TWorkspace> TDiffCommand::open(TWorkspace& like, TStderrUi& ui, const QString& arg,
                                               TFailure* failure) {
    int slot = -1;
    const TLibraryLoader::Kind kind = TLibraryLoader::kindOf(arg, &slot);
    if (kind == TLibraryLoader::Kind::Invalid) {
        refuse(TextFill::fill(CliText::text(Txt::LibraryFolderIpzipArchive), arg));
        *failure =
            TFailure::of(TFailure::Usage, TextFill::fill(CliText::text(Txt::LibraryFolderIpzipArchive), arg));
        return nullptr;
    }
    // One temporary directory serves every open() call. Each call gets its own numbered subfolder,
    // such as ".../1" for A and ".../2" for B, so two archives or slots never share a folder.
    if (!m_temp) m_temp = std::make_unique<QTemporaryDir>();
    const QString scratch = m_temp->path() + QStringLiteral("/%1").arg(++m_tempCount);
    QString error;
    std::unique_ptr<TWorkspace> ws;
    TLibraryLoader::LoadReport report;
    if (kind != TLibraryLoader::Kind::Slot) {
        ws = TLibraryLoader::workspaceLike(like, ui);
        const bool ok = kind == TLibraryLoader::Kind::Archive
                            ? TLibraryLoader::openArchive(*ws, arg, scratch, &error, &report)
                            : TLibraryLoader::openFolder(*ws, arg, &error, &report);
        if (!ok) {
            refuse(error, report.problems);
            *failure = TFailure::of(TFailure::File, error, QStringLiteral("unreadable"));
            return nullptr;
        }
    } else {
        // A slot is fetched with the device options passed to the constructor. Its failure message
        // is kept for the JSON problems list.
        TSlotFetch::Result fetched = TSlotFetch::download(like, ui, m_device, slot, scratch);
        if (!fetched.ws) {
            if (!fetched.failure.message.isEmpty()) m_problems << fetched.failure.message;
            *failure = fetched.failure;
            return nullptr;
        }
        ws = std::move(fetched.ws);
        report = fetched.report;
    }
    // A side that lost rows or lines while loading is not the library it names: comparing it
    // would list what it lost as removed.
    if (!report.clean()) {
        const QString text = TLanguage_Pack::formatText(ws->str(Txt::DidNotLoadCleanly), {arg});
        refuse(text, report.problems);
        *failure = TFailure::of(TFailure::File, text, QStringLiteral("load-incomplete"));
        return nullptr;
    }
    return ws;
}

// For example, the text "X" with problems ["X", "Y"] prints "X" and then "  Y" on the next line.
// "X" and "Y" are each added to m_problems once.
void TDiffCommand::refuse(const QString& text, const QStringList& problems) {
    // The reason may be the first problem itself: said once.
    QStringList rest = problems;
    rest.removeAll(text);
    QStringList lines{text};
    for (const QString& p : rest)
        lines << QStringLiteral("  ") + p;
    CliText::printError(lines.join(QLatin1Char('\n')));
    m_problems << text << rest;
}

// With `stat`, each table gets only its count line. Otherwise the count line is followed by one
// entry per changed row, listing its fields.
void TDiffCommand::print(const TLibraryDiff::Result& r, const TWorkspace& ws, bool stat,
                         const TJsonOut& out) {
    using TLibraryDiff::RowChange;
    const auto kind = [](RowChange::Kind k) {
        return QString::fromLatin1(k == RowChange::Added     ? "added"
                                   : k == RowChange::Removed ? "removed"
                                                             : "changed");
    };
    for (const TLibraryDiff::TableDiff& t : r.tables) {
        const int added = t.count(RowChange::Added);
        const int removed = t.count(RowChange::Removed);
        const int changed = t.count(RowChange::Changed);
        const QString head =
            TextFill::fill(ws.str(Txt::AddedRemovedChanged), t.title, t.id, QString::number(added),
                           QString::number(removed), QString::number(changed));
        if (stat) {
            out.put(head, QJsonObject{{QStringLiteral("type"), QStringLiteral("stat")},
                                      {QStringLiteral("table"), t.id},
                                      {QStringLiteral("title"), t.title},
                                      {QStringLiteral("added"), added},
                                      {QStringLiteral("removed"), removed},
                                      {QStringLiteral("changed"), changed}});
            continue;
        }
        out.text(head);
        for (const RowChange& row : t.rows) {
            QJsonArray fields;
            QStringList lines;
            lines << QStringLiteral("  %1 %2 %3")
                         .arg(TLibraryDiff::kindName(row.kind, ws), t.keyTitle, row.key);
            for (const TLibraryDiff::FieldChange& f : row.fields) {
                fields.append(QJsonObject{{QStringLiteral("field"), f.field},
                                          {QStringLiteral("title"), f.title},
                                          {QStringLiteral("col"), f.col},
                                          {QStringLiteral("before"), f.before},
                                          {QStringLiteral("after"), f.after},
                                          {QStringLiteral("secret"), f.secret}});
                QString value;
                // An added row shows its new value and a removed row its old one. A changed secret
                // field shows only the word for "changed", and any other changed field shows
                // "before" -> "after" in quotes.
                if (row.kind == RowChange::Added)
                    value = f.after;
                else if (row.kind == RowChange::Removed)
                    value = f.before;
                else if (f.secret)
                    value = TLibraryDiff::kindName(RowChange::Changed, ws);
                else
                    value = quoted(f.before) + QStringLiteral(" -> ") + quoted(f.after);
                lines << QStringLiteral("      %1: %2").arg(f.title, value);
            }
            out.put(lines.join(QLatin1Char('\n')),
                    QJsonObject{{QStringLiteral("type"), QStringLiteral("change")},
                                {QStringLiteral("table"), t.id},
                                {QStringLiteral("title"), t.title},
                                {QStringLiteral("kind"), kind(row.kind)},
                                {QStringLiteral("key"), row.key},
                                {QStringLiteral("keyTitle"), t.keyTitle},
                                {QStringLiteral("fields"), fields}});
        }
    }
    // The fallback line is text only. With --json, the result object's "equal" field carries the
    // same fact.
    if (r.isEmpty()) out.text(ws.str(Txt::NoDifferences));
}

int TDiffCommand::run(TWorkspace& ws, TStderrUi& ui, const TJsonOut& out) {
    TFailure failure;
    // B is opened only when A loaded, so a bad A stops the command before any slot download for B.
    auto a = open(ws, ui, CliText::arg(m_a), &failure);
    if (!a) return failed(out, "diff", failure);
    auto b = open(ws, ui, CliText::arg(m_b), &failure);
    if (!b) return failed(out, "diff", failure);
    const TLibraryDiff::Result r = TLibraryDiff::compare(*a, *b);
    print(r, ws, m_stat, out);
    const int exit = r.isEmpty() ? Equal : Different;
    if (out.json())
        out.put(QString(), QJsonObject{{QStringLiteral("type"), QStringLiteral("result")},
                                       {QStringLiteral("command"), QStringLiteral("diff")},
                                       {QStringLiteral("ok"), true},
                                       {QStringLiteral("equal"), r.isEmpty()},
                                       {QStringLiteral("changes"), r.rowCount()},
                                       {QStringLiteral("exit"), exit}});
    return exit;
}
