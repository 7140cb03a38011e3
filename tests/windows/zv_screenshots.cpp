// Writes PNGs of the main window's pages in each language: zv_screenshots PROGRAM_DIR LIBRARY OUT_DIR.
// The window is the real one, with the library opened as the command line would open it; every
// message box is answered by the recording interface so nothing waits.
#include "ProgramFolder.h"
#include "TLanguage_Pack.h"
#include "TMainPages.h"
#include "TMain_Form.h"
#include "TRecordingUi.h"
#include "TWidgetUi.h"
#include "TWorkspace.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        fprintf(stderr, "usage: zv_screenshots PROGRAM_DIR LIBRARY OUT_DIR\n");
        return 2;
    }
    ProgramFolder::setOverride(args[1]);
    QDir().mkpath(args[3]);
    TLanguage_Pack pack(ProgramFolder::path());
    pack.loadStartPack();
    QApplication::setApplicationDisplayName(QStringLiteral("ZIRAR Manager"));
    TRecordingUi answers;
    TWidgetUi ui;
    ui.setAnswers(&answers);
    TWorkspace::Options options;
    options.lang = &pack;
    options.langId = 0;
    TWorkspace ws(ui, options);
    TMain_Form form(ws, ui);
    form.setStartLink(args[2]);
    form.resize(1280, 800);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    form.firstShow();
    struct Shot {
        int page;
        const char* name;
    };
    const Shot shots[] = {{TMainPages::PortPage, "ports"},        {TMainPages::RoutePage, "routes"},
                          {TMainPages::ServicePage, "service"},   {TMainPages::SipParamPage, "sip-params"},
                          {TMainPages::HostPage, "host"},         {TMainPages::SafetyPage, "safety"},
                          {TMainPages::FunctionPage, "functions"}};
    const char* langs[] = {"zh", "en"};
    for (int lang : {0, 1}) {
        form.setLanguage(lang);
        for (const Shot& s : shots) {
            form.tabs()->setCurrentIndex(s.page);
            QTest::qWait(200);
            const QString file =
                QStringLiteral("%1/%2-%3.png")
                    .arg(args[3], QString::fromLatin1(s.name), QString::fromLatin1(langs[lang]));
            if (!form.grab().save(file)) return 1;
        }
    }
    for (const QString& m : answers.messageTexts())
        fprintf(stderr, "message: %s\n", qPrintable(m));
    return 0;
}
