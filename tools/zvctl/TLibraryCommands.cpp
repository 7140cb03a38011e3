#include "TLibraryCommands.h"

#include "FileNames.h"
#include "TCliText.h"
#include "TCommandTable.h"
#include "TJsonOut.h"
#include "TLibraryAudit.h"
#include "TManage_DataLib.h"
#include "TStderrUi.h"
#include "TWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <memory>
#include <string>
#include <utility>

QString TLibraryCommands::folderArg(const QString& dir) {
    return FileNames::withSlash(QDir(dir).absolutePath());
}

void TLibraryCommands::addTo(TCommandTable& table) {
    // The two arguments of whichever command runs.
    auto a = std::make_shared<std::pair<std::string, std::string>>();
    const auto command = [a](int (TLibraryCommands::*f)(const QString&, const QString&)) {
        return [a, f](TCommandContext& c) {
            return (TLibraryCommands(c.ws, c.ui, c.out).*f)(CliText::arg(a->first), CliText::arg(a->second));
        };
    };
    CLI::App* check = table.add("check", "open DIR as a folder library; print every problem found",
                                [a](TCommandContext& c) {
                                    return TLibraryCommands(c.ws, c.ui, c.out).check(CliText::arg(a->first));
                                });
    check->add_option("DIR", a->first, "library folder")->required();
    CLI::App* convert = table.add("convert", "open SRC as a folder library, then save it into DST",
                                  command(&TLibraryCommands::convert));
    convert->add_option("SRC", a->first, "library folder")->required();
    convert->add_option("DST", a->second, "target folder (created when missing)")->required();
    CLI::App* exportCmd = table.add("export", "open SRC, then export the working library to ARCHIVE",
                                    command(&TLibraryCommands::exportLib));
    exportCmd->add_option("SRC", a->first, "library folder")->required();
    exportCmd->add_option("ARCHIVE", a->second, "archive file (.ipzip)")->required();
    CLI::App* importCmd = table.add("import", "import ARCHIVE, then save the working library into DST",
                                    command(&TLibraryCommands::importLib));
    importCmd->add_option("ARCHIVE", a->first, "archive file (.ipzip)")->required();
    importCmd->add_option("DST", a->second, "target folder (created when missing)")->required();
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
        m_ui.error(QStringLiteral("Cannot create folder %1.").arg(QDir::toNativeSeparators(dir)));
        return false;
    }
    return m_ws.dataLib().saveLibtoDir(dir);
}

int TLibraryCommands::check(const QString& dir) {
    m_ui.clearMessages();
    if (!open(dir)) return result(QStringLiteral("check"), false);
    int count = 0;
    // What the open itself reported (unreadable files, bad lines) counts as a problem too.
    for (const TStderrUi::Message& m : m_ui.messages()) {
        ++count;
        m_out.put(QStringLiteral("open: %1").arg(m.text),
                  QJsonObject{{QStringLiteral("type"), QStringLiteral("problem")},
                              {QStringLiteral("table"), QString()},
                              {QStringLiteral("row"), 0},
                              {QStringLiteral("col"), 0},
                              {QStringLiteral("message"), m.text}});
    }
    QList<TLibraryProblem> problems = m_ws.validateLibrary();
    // The checks across tables, until the library check itself runs them.
    TLibraryAudit::appendProblems(problems, m_ws);
    for (const TLibraryProblem& p : problems) {
        ++count;
        m_out.put(QStringLiteral("%1 row %2 col %3: %4").arg(p.table).arg(p.row).arg(p.col).arg(p.message),
                  QJsonObject{{QStringLiteral("type"), QStringLiteral("problem")},
                              {QStringLiteral("table"), p.table},
                              {QStringLiteral("row"), p.row},
                              {QStringLiteral("col"), p.col},
                              {QStringLiteral("message"), p.message}});
    }
    if (!m_out.json())
        m_out.text(count ? QStringLiteral("%1 problem(s)").arg(count) : QStringLiteral("no problems"));
    result(QStringLiteral("check"), true, count);
    return Success;
}

int TLibraryCommands::convert(const QString& src, const QString& dst) {
    const bool ok = open(src) && saveInto(dst);
    return result(QStringLiteral("convert"), ok);
}

int TLibraryCommands::exportLib(const QString& src, const QString& archive) {
    const bool ok = open(src) && m_ws.dataLib().exportLib(QFileInfo(archive).absoluteFilePath());
    return result(QStringLiteral("export"), ok);
}

int TLibraryCommands::importLib(const QString& archive, const QString& dst) {
    if (!QFileInfo(archive).isFile()) {
        m_ui.error(QStringLiteral("Cannot open archive %1.").arg(archive));
        return result(QStringLiteral("import"), false);
    }
    const bool ok = m_ws.dataLib().importLib(QFileInfo(archive).absoluteFilePath()) && saveInto(dst);
    return result(QStringLiteral("import"), ok);
}
