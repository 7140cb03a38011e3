// ZVManage_Prj: the configuration manager's window program.
#include "ProgramFolder.h"
#include "TFixedTexts.h"
#include "TLanguage_Pack.h"
#include "TMain_Form.h"
#include "TSingleInstance.h"
#include "TWidgetUi.h"
#include "TWorkspace.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption programDir(
        QStringLiteral("program-dir"),
        QStringLiteral("Program folder (default: the folder of the executable, or the per-user folder "
                       "~/.local/share/zirar when the program is installed)."),
        QStringLiteral("DIR"));
    parser.addOption(programDir);
    // Checks of an installation: start, show the main window, end.
    const QCommandLineOption quitAfterShow(QStringLiteral("quit-after-show"),
                                           QStringLiteral("Quit as soon as the main window is shown."));
    parser.addOption(quitAfterShow);
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Library folder to open."));
    // process handles --help itself and ends the program on options it does not know.
    parser.process(app);
    // This has to run before anything reads ProgramFolder::path(), including the default socket
    // name that TSingleInstance derives from it below.
    if (parser.isSet(programDir)) ProgramFolder::setOverride(parser.value(programDir));
    const QStringList args = parser.positionalArguments();
    // With no positional argument the link is empty, and a running copy is still handed that empty
    // line.
    const QString link = TSingleInstance::linkFromArgument(args.value(0));

    // A running copy takes the folder and this start ends without a window.
    TSingleInstance instance;
    if (instance.handOff(link)) return 0;
    // If listening fails, this copy still runs, but later starts find no server and open windows
    // of their own.
    instance.listen();

    // The language pack before any window: it only fills the string table here.
    TLanguage_Pack pack(ProgramFolder::path());
    // The pack is loaded before any window is built so that the windows' texts come from it.
    pack.loadStartPack();
    QApplication::setApplicationDisplayName(TFixedTexts::text(TFixedTexts::AppTitle));

    TWidgetUi ui;
    TWorkspace::Options options;
    options.lang = &pack;
    TWorkspace ws(ui, options);
    TMain_Form form(ws, ui);
    form.setStartLink(link.trimmed());
    // Folders handed over by later starts reach the window through receiveLink.
    QObject::connect(&instance, &TSingleInstance::linkReceived, &form, &TMain_Form::receiveLink);
    form.show();
    if (parser.isSet(quitAfterShow)) {
        // A zero-delay timer fires only once the event loop is running, after show. It prints the
        // title and exits with 0 if the window is visible, or exits with 1 if not.
        QTimer::singleShot(0, &app, [&form] {
            if (form.isVisible()) std::printf("shown: %s\n", qPrintable(form.windowTitle()));
            std::fflush(stdout);
            QCoreApplication::exit(form.isVisible() ? 0 : 1);
        });
    }
    return app.exec();
}
