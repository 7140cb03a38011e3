/*
 * Registers the textconv command and prints a library file as titled rows. The file is matched
 * against the catalogue by name and copied into a temporary library folder beside the other files
 * of the local sample library. That folder is opened in a separate workspace, and the rows of the
 * file's own tables are written to stdout. When the name is unknown, no sample exists, the copy
 * fails or the load reports problems, the raw bytes are written unchanged and the command still
 * succeeds.
 */
#include "TTextconvCommand.h"

#include "FileNames.h"
#include "SystemError.h"
#include "TCliText.h"
#include "TCommandTable.h"
#include "TLibraryCatalogue.h"
#include "TLibraryDiff.h"
#include "TLibraryLoader.h"
#include "TStderrUi.h"
#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

namespace TTextconvCommand {

namespace {

// The library file a path names: its own name, or the end of a temporary name after "_".
QString libraryName(const TLibraryCatalogue& catalogue, const QString& path) {
    const QString base = QFileInfo(path).fileName();
    for (const QString& name : catalogue.libraryFiles()) {
        if (base.compare(name, Qt::CaseInsensitive) == 0) return name;
        // A temporary name such as "ab12_TP.csv" matches the library name "TP.csv" by its suffix
        // after the underscore; the first catalogue name that matches wins.
        if (base.endsWith(QLatin1Char('_') + name, Qt::CaseInsensitive)) return name;
    }
    return QString();
}

void write(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

QByteArray rowLine(const TLibraryDiff::TableDiff& t, const TLibraryDiff::RowChange& row) {
    QStringList parts{QStringLiteral("%1 %2").arg(t.keyTitle, row.key)};
    for (const TLibraryDiff::FieldChange& f : row.fields)
        parts << QStringLiteral("%1=%2").arg(f.title,
                                             QString(f.after).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    return parts.join(QStringLiteral("  ")).toUtf8() + '\n';
}

int run(TCommandContext& ctx, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CliText::printError(TextFill::fill(CliText::text(Txt::ReadQuoted), path, SystemError::ofFile(path, file.errorString())));
        return TCommandTable::Failed;
    }
    const QByteArray raw = file.readAll();
    const QString name = libraryName(ctx.ws.registry().catalogue(), path);
    const QString sample = FileNames::findDirNoCase(ctx.ws.dataPath(QString()), QStringLiteral("local_libA"));
    if (name.isEmpty() || sample.isEmpty()) {
        write(raw);
        return TCommandTable::Success;
    }
    // The other files of the library come from the sample, so the file is read as part of a whole.
    QTemporaryDir scratch;
    const QString dir = scratch.path() + QStringLiteral("/lib/");
    QDir().mkpath(dir);
    for (const QString& f : QDir(sample).entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) != 0) QFile::copy(QDir(sample).filePath(f), dir + f);
    QFile copy(dir + name);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(raw) != raw.size()) {
        write(raw);
        return TCommandTable::Success;
    }
    copy.close();
    // Quiet keeps the load's messages off stderr, so only rows or raw bytes reach the output,
    // while the messages are still recorded.
    ctx.ui.setQuiet(true);
    auto ws = TLibraryLoader::workspaceLike(ctx.ws, ctx.ui);
    TLibraryLoader::LoadReport report;
    if (!TLibraryLoader::openFolder(*ws, dir, nullptr, &report) || !report.clean()) {
        // What could not be read would be missing from the rows: the text as it is says more.
        write(raw);
        return TCommandTable::Success;
    }
    for (const TLibraryDiff::TableDiff& t : TLibraryDiff::rowsOf(*ws)) {
        if (t.file.compare(name, Qt::CaseInsensitive) != 0) continue;
        // Each table belonging to the file gets a heading with its title and id, then one line per
        // row; tables of the other files are skipped.
        write(QStringLiteral("# %1 (%2)\n").arg(t.title, t.id).toUtf8());
        for (const TLibraryDiff::RowChange& row : t.rows)
            write(rowLine(t, row));
    }
    std::fflush(stdout);
    return TCommandTable::Success;
}

} // namespace

void addTo(TCommandTable& table) {
    auto path = std::make_shared<std::string>();
    CLI::App* cmd = table.add("textconv", CliText::usage(Txt::PrintLibraryFileAs),
                              [path](TCommandContext& c) { return run(c, CliText::arg(*path)); });
    cmd->add_option("FILE", *path, CliText::usage(Txt::LibraryFileTPCsv))->required();
}

} // namespace TTextconvCommand
