#include "TDiffCommand.h"

#include "DeviceCommandRunner.h"
#include "TCliText.h"
#include "TCommandTable.h"
#include "TDeviceCommands.h"
#include "TDeviceSession.h"
#include "TJsonOut.h"
#include "TLibraryCommands.h"
#include "TLibraryDiff.h"
#include "TLibraryLoader.h"
#include "TManage_DataLib.h"
#include "TSessionRunner.h"
#include "TStderrUi.h"
#include "TTransferList.h"
#include "TWorkspace.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

enum Exit { Equal = 0, Different = 1, Trouble = 2, NoConnection = 3 };

QString quoted(const QString& v) {
    return QLatin1Char('"') + v + QLatin1Char('"');
}

} // namespace

TDiffCommand::TDiffCommand(TCommandTable& table, const TDeviceOptions& device) : m_device(device) {
    m_cmd = table.add("diff", "list what changes from library A to library B (exit 0 equal, 1 different)",
                      [this](TCommandContext& c) { return run(c.ws, c.ui, c.out); });
    m_cmd->add_option("A", m_a, "library folder, .ipzip archive or slot:A..slot:D")->required();
    m_cmd->add_option("B", m_b, "library folder, .ipzip archive or slot:A..slot:D")->required();
    table.flag("--stat", m_stat, "only the counts of added, removed and changed rows per table",
               "Diff options", {m_cmd});
    // A slot is downloaded with the device options.
    device.allow(table, m_cmd);
}

TDiffCommand::~TDiffCommand() = default;

std::unique_ptr<TWorkspace> TDiffCommand::open(TWorkspace& like, TStderrUi& ui, const QString& arg,
                                               int* status) {
    int slot = -1;
    const TLibraryLoader::Kind kind = TLibraryLoader::kindOf(arg, &slot);
    if (kind == TLibraryLoader::Kind::Invalid) {
        CliText::printError(
            QStringLiteral("%1: a library folder, an .ipzip archive or slot:A..slot:D").arg(arg));
        *status = Trouble;
        return nullptr;
    }
    if (!m_temp) m_temp = std::make_unique<QTemporaryDir>();
    const QString scratch = m_temp->path() + QStringLiteral("/%1").arg(++m_tempCount);
    QString error;
    if (kind != TLibraryLoader::Kind::Slot) {
        auto ws = TLibraryLoader::workspaceLike(like, ui);
        const bool ok = kind == TLibraryLoader::Kind::Archive
                            ? TLibraryLoader::openArchive(*ws, arg, scratch, &error)
                            : TLibraryLoader::openFolder(*ws, arg, &error);
        if (ok) return ws;
        CliText::printError(error);
        *status = Trouble;
        return nullptr;
    }

    // A slot goes into a program folder of its own, so the slot folders of the program stay.
    DeviceCommandOptions o;
    if (!m_device.resolve(like, o)) {
        *status = Trouble;
        return nullptr;
    }
    if (!TLibraryLoader::makeProgramCopy(like.programDir(), scratch, &error)) {
        CliText::printError(error);
        *status = Trouble;
        return nullptr;
    }
    auto ws = TLibraryLoader::workspaceLike(like, ui, scratch + QLatin1Char('/'));
    TSessionRunner runner(*ws, o);
    runner.setProgressLines(isatty(STDERR_FILENO) != 0);
    const int result = runner.run([slot](TDeviceSession& s) { return s.downloadSlot(slot); });
    if (result != 0) {
        CliText::printError(
            QStringLiteral("download of slot %1 failed: %2")
                .arg(QChar('A' + slot))
                .arg(runner.failure().isEmpty() ? QStringLiteral("refused") : runner.failure()));
        *status = result == 3 ? NoConnection : Trouble;
        return nullptr;
    }
    return ws;
}

void TDiffCommand::print(const TLibraryDiff::Result& r, int langId, bool stat, const TJsonOut& out) {
    using TLibraryDiff::RowChange;
    const bool en = langId == 1;
    const auto kind = [](RowChange::Kind k) {
        return QString::fromLatin1(k == RowChange::Added     ? "added"
                                   : k == RowChange::Removed ? "removed"
                                                             : "changed");
    };
    for (const TLibraryDiff::TableDiff& t : r.tables) {
        const int added = t.count(RowChange::Added);
        const int removed = t.count(RowChange::Removed);
        const int changed = t.count(RowChange::Changed);
        const QString head = en ? QStringLiteral("%1 (%2): %3 added, %4 removed, %5 changed")
                                      .arg(t.title, t.id)
                                      .arg(added)
                                      .arg(removed)
                                      .arg(changed)
                                : QStringLiteral("%1 (%2)：新增 %3，删除 %4，修改 %5")
                                      .arg(t.title, t.id)
                                      .arg(added)
                                      .arg(removed)
                                      .arg(changed);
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
                         .arg(TLibraryDiff::kindName(row.kind, langId), t.keyTitle, row.key);
            for (const TLibraryDiff::FieldChange& f : row.fields) {
                fields.append(QJsonObject{{QStringLiteral("title"), f.title},
                                          {QStringLiteral("col"), f.col},
                                          {QStringLiteral("before"), f.before},
                                          {QStringLiteral("after"), f.after},
                                          {QStringLiteral("secret"), f.secret}});
                QString value;
                if (row.kind == RowChange::Added)
                    value = f.after;
                else if (row.kind == RowChange::Removed)
                    value = f.before;
                else if (f.secret)
                    value = TLibraryDiff::kindName(RowChange::Changed, langId);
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
    if (r.isEmpty()) out.text(en ? QStringLiteral("no differences") : QStringLiteral("没有差别"));
}

int TDiffCommand::run(TWorkspace& ws, TStderrUi& ui, const TJsonOut& out) {
    int status = Trouble;
    auto a = open(ws, ui, CliText::arg(m_a), &status);
    if (!a) return status;
    auto b = open(ws, ui, CliText::arg(m_b), &status);
    if (!b) return status;
    const TLibraryDiff::Result r = TLibraryDiff::compare(*a, *b);
    print(r, ws.langId(), m_stat, out);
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
