// zvctl: the configuration manager without a window. It opens, checks, converts, exports and
// imports libraries with the same workspace and library code as the window program.
#include "FileNames.h"
#include "MtcLog.h"
#include "ProgramFolder.h"
#include "TCatalogueCommand.h"
#include "TCliText.h"
#include "TCommandTable.h"
#include "TDeviceCommands.h"
#include "TDiffCommand.h"
#include "TJsonOut.h"
#include "TLanguage_Pack.h"
#include "TLibraryCommands.h"
#include "TStderrUi.h"
#include "TTextconvCommand.h"
#include "TWorkspace.h"
#include "TextKeys.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>

#include <string>

namespace {
QString q(const std::string& s) {
    return QString::fromLocal8Bit(s.c_str());
}

// The language --lang asks for, as typed (-1 when none); --program-dir takes effect at once.
int usageLanguage(int argc, char** argv) {
    int usageLang = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool spaced = i + 1 < argc && (a == "--lang" || a == "--program-dir");
        const std::string value = spaced ? argv[i + 1] : a.substr(a.find('=') + 1);
        if (a == "--lang" || a.rfind("--lang=", 0) == 0) {
            if (value.size() == 1 && value[0] >= '0' && value[0] <= '2') usageLang = value[0] - '0';
        } else if (a == "--program-dir" || a.rfind("--program-dir=", 0) == 0) {
            if (!value.empty()) ProgramFolder::setOverride(q(value));
        }
    }
    return usageLang;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    // The command line's help and a wrong command line are told before the workspace starts, in the
    // language the line asks for (--lang as typed) or else the program folder's.
    const int usageLang = usageLanguage(argc, argv);
    TLanguage_Pack usagePack(ProgramFolder::path());
    if (usageLang >= 0)
        usagePack.loadPack(usageLang);
    else
        usagePack.loadStoredChoice();
    CliText::useLanguage(&usagePack);

    CLI::App cli{CliText::usage(Txt::ZvctlConfigurationManagersLibrary) + "\n" +
                     CliText::usage(Txt::OptionsMayComeBefore),
                 "zvctl"};
    cli.require_subcommand(1);
    TCommandTable commands(cli);
    cli.set_version_flag("--version", "zvctl " ZV_VERSION,
                         CliText::usage(Txt::DisplayProgramVersionInformationAndExit));
    std::string programDir;
    int lang = -1;
    bool k2400 = false;
    bool json = false;
    bool verbose = false;
    cli.add_option("--program-dir", programDir, CliText::usage(Txt::ProgramFolderDefaultFolder));
    cli.add_option("--lang", lang, CliText::usage(Txt::LanguagePack01))->check(CLI::Range(0, 2));
    cli.add_flag("--k2400", k2400, CliText::usage(Txt::K2400WorkstationDefaultSysIsK2400));
    cli.add_flag("--json", json, CliText::usage(Txt::ResultsAsOneJSON));
    cli.add_flag("-v,--verbose", verbose, CliText::usage(Txt::PrintStatusLineTextsOnStderr));

    // The commands, one registration each.
    const TCheckGate& gate = TLibraryCommands::addTo(commands);
    const TDeviceOptions& device = TDeviceCommands::addTo(commands, gate);
    TDiffCommand diff(commands, device);
    TTextconvCommand::addTo(commands);
    TCatalogueCommand::addTo(commands);

    if (const int status = commands.parse(argc, argv); status >= 0) return status;

    if (!programDir.empty()) ProgramFolder::setOverride(q(programDir));
    // The control's logs go into the program folder: runs on program folders of their own (many
    // switches at once) keep apart, and an installed control's read-only folder loses nothing.
    MtcLog::setFolder(ProgramFolder::path());
    TStderrUi ui;
    ui.setVerbose(verbose);
    TJsonOut out(json);
    // JSON lines are for programs: no progress lines beside them.
    ui.setProgressBox(!json);
    TWorkspace::Options options;
    options.programDir = ProgramFolder::path();
    options.langId = lang;
    options.k2400 = k2400 ? 1 : -1;
    // The secret store is asked only by a command that talks to the switch without a password.
    options.readPasswordAtStart = false;
    TWorkspace ws(ui, options);
    ws.start();
    CliText::useLanguage(ws.lang());

    TCommandContext context{ws, ui, out};
    if (commands.chosen()) return commands.run(context);
    return TCommandTable::Usage;
}
