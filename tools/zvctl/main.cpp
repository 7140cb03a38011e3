// zvctl: the configuration manager without a window. It opens, checks, converts, exports and
// imports libraries with the same workspace and library code as the window program.
#include "FileNames.h"
#include "ProgramFolder.h"
#include "TDeviceCommands.h"
#include "TDiffCommand.h"
#include "TJsonOut.h"
#include "TLibraryCommands.h"
#include "TStderrUi.h"
#include "TWorkspace.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>

#include <string>

namespace {
QString q(const std::string& s) {
    return QString::fromLocal8Bit(s.c_str());
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    CLI::App cli{"zvctl: the configuration manager's library and device commands without a window"};
    cli.require_subcommand(1);
    std::string programDir;
    int lang = -1;
    bool k2400 = false;
    bool json = false;
    bool verbose = false;
    cli.add_option("--program-dir", programDir, "program folder (default: the folder of the executable)");
    cli.add_option("--lang", lang,
                   "language pack 0, 1 or 2 (default: \"Sys\"/\"Lan\" of ini/sys.ini, else 0)")
        ->check(CLI::Range(0, 2));
    cli.add_flag("--k2400", k2400, "K2400 workstation (default: \"sys\"/\"isK2400\")");
    cli.add_flag("--json", json, "results as one JSON object per line on stdout");
    cli.add_flag("-v,--verbose", verbose, "print status-line texts on stderr");

    std::string a1, a2;
    auto* check = cli.add_subcommand("check", "open DIR as a folder library; print every problem found");
    check->add_option("DIR", a1, "library folder")->required();
    auto* convert = cli.add_subcommand("convert", "open SRC as a folder library, then save it into DST");
    convert->add_option("SRC", a1, "library folder")->required();
    convert->add_option("DST", a2, "target folder (created when missing)")->required();
    auto* exportCmd = cli.add_subcommand("export", "open SRC, then export the working library to ARCHIVE");
    exportCmd->add_option("SRC", a1, "library folder")->required();
    exportCmd->add_option("ARCHIVE", a2, "archive file (.ipzip)")->required();
    auto* importCmd = cli.add_subcommand("import", "import ARCHIVE, then save the working library into DST");
    importCmd->add_option("ARCHIVE", a1, "archive file (.ipzip)")->required();
    importCmd->add_option("DST", a2, "target folder (created when missing)")->required();

    TDeviceCommands device(cli);
    TDiffCommand diff(cli);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e);
        return code == 0 ? 0 : TLibraryCommands::Usage;
    }

    if (!programDir.empty()) ProgramFolder::setOverride(q(programDir));
    TStderrUi ui;
    ui.setVerbose(verbose);
    TJsonOut out(json);
    TWorkspace::Options options;
    options.programDir = ProgramFolder::path();
    options.langId = lang;
    options.k2400 = k2400 ? 1 : -1;
    TWorkspace ws(ui, options);
    ws.start();

    TLibraryCommands library(ws, ui, out);
    if (*check) return library.check(q(a1));
    if (*convert) return library.convert(q(a1), q(a2));
    if (*exportCmd) return library.exportLib(q(a1), q(a2));
    if (*importCmd) return library.importLib(q(a1), q(a2));
    if (device.selected()) return device.run(ws, ui, out);
    if (diff.selected()) return diff.run(ws, ui, out);
    return TLibraryCommands::Usage;
}
