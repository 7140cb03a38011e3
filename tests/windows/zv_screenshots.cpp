// Writes PNGs of every page of the main window in the three languages at the window's default size,
// of the find bar, the compare dialog, the Check, the progress box of a transfer and the Open menu
// with its folder dialog: zv_screenshots PROGRAM_DIR LIBRARY OUT_DIR.
// The window is the real one, with the library opened as the command line would open it; every
// message box is answered by the recording interface so nothing waits.
#include "ProgramFolder.h"
#include "TCompareCommands.h"
#include "TCompare_Form.h"
#include "TFindBar.h"
#include "TFixedTexts.h"
#include "TGridView.h"
#include "TLanguage_Pack.h"
#include "TMainPages.h"
#include "TMain_Form.h"
#include "TMessage_Form.h"
#include "TPortTable.h"
#include "TRecordingUi.h"
#include "TStringGrid.h"
#include "TWidgetUi.h"
#include "TWorkspace.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QLineEdit>
#include <QScrollBar>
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
    QApplication::setApplicationDisplayName(TFixedTexts::text(TFixedTexts::AppTitle));
    TRecordingUi answers;
    TWidgetUi ui;
    ui.setAnswers(&answers);
    TWorkspace::Options options;
    options.lang = &pack;
    options.langId = 0;
    TWorkspace ws(ui, options);
    TMain_Form form(ws, ui);
    form.setStartLink(args[2]);
    // The window's default size, as a user first sees it.
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    form.firstShow();
    const char* const langs[] = {"zh", "en", "tw"};
    auto save = [&](const QString& name, int lang, QWidget* shown = nullptr) {
        const QString file =
            QStringLiteral("%1/%2-%3.png").arg(args[3], name, QString::fromLatin1(langs[lang]));
        // Highest compression: the pictures live in the repository.
        return (shown ? shown : static_cast<QWidget*>(&form))
            ->grab()
            .toImage()
            .convertToFormat(QImage::Format_RGB888)
            .save(file, "PNG", 0);
    };
    for (int lang : {0, 1, 2}) {
        form.setLanguage(lang);
        // Every page in the tab bar, named by its table.
        for (ITable* t : ws.tables()) {
            const QString id = t->describe().id;
            QWidget* page = form.pages()->page(id);
            if (!page || form.tabs()->indexOf(page) < 0) continue;
            form.tabs()->setCurrentWidget(page);
            QTest::qWait(150);
            if (!save(id, lang)) return 1;
        }
        // The find bar on the port page, finding a number.
        form.tabs()->setCurrentWidget(form.pages()->page(QStringLiteral("ports")));
        form.openFindBar();
        QTest::keyClicks(form.findBar()->field(), QStringLiteral("801"));
        form.findBar()->findNext();
        form.findBar()->findNext();
        QTest::qWait(150);
        if (!save(QStringLiteral("find"), lang)) return 1;
        form.findBar()->closeBar();
        // The port page scrolled to its right-hand columns: the port numbers stay at the left and
        // the current cell has its frame.
        if (TGridView* ports = form.pages()->view(QStringLiteral("AdvStringGrid1"))) {
            ports->setFocus();
            ports->setCurrentGridCell(ports->grid()->colCount() - 3, 12);
            ports->horizontalScrollBar()->setValue(ports->horizontalScrollBar()->maximum());
            QTest::qWait(150);
            if (!save(QStringLiteral("ports-scrolled"), lang)) return 1;
            ports->horizontalScrollBar()->setValue(0);
        }
        // Compare with the library as opened and the Check, after two edits: a port's service
        // class an undefined class, a route-group name changed.
        if (TGridView* ports = form.pages()->view(QStringLiteral("AdvStringGrid1"))) {
            TStringGrid& g = *ports->grid();
            TStringGrid& groups = *form.pages()->view(QStringLiteral("RtnGrp_AdvStringGrid"))->grid();
            const int classCol = ws.table<TPortTable>().sysCol(TPField::serviceCalss);
            const QString oldClass = g.cell(classCol, 7), oldGroup = groups.cell(1, 2);
            g.setCell(classCol, 7, QStringLiteral("30"));
            groups.setCell(1, 2, oldGroup + QStringLiteral(" 2"));
            if (form.compare()->compareWith(args[2])) {
                QTest::qWait(150);
                if (!save(QStringLiteral("compare"), lang, form.compare()->compareForm())) return 1;
                form.compare()->compareForm()->accept();
            }
            form.compare()->showCheck();
            QTest::qWait(150);
            if (!save(QStringLiteral("check"), lang, form.compare()->auditForm())) return 1;
            form.compare()->auditForm()->close();
            g.setCell(classCol, 7, oldClass);
            groups.setCell(1, 2, oldGroup);
        }
        // The progress box of a download, at its second file, with Cancel.
        {
            TMessage_Form* box = ui.progressBox();
            ui.progressShow(ws.str(551), ws.str(1605).arg(QStringLiteral("lib_a\\fun.csv")).arg(2).arg(14));
            box->setCancelText(ws.str(1026));
            box->setCancelVisible(true);
            ui.progressSet(7);
            QTest::qWait(150);
            if (!save(QStringLiteral("progress"), lang, box)) return 1;
            box->setCancelVisible(false);
            ui.progressClose();
        }
        // The Open menu (local libraries, any folder, the recent ones) and the folder dialog.
        if (auto* open = form.findChild<QMenu*>(QStringLiteral("OpenMenu"))) {
            open->popup(form.mapToGlobal(QPoint(120, 40)));
            QTest::qWait(150);
            if (!save(QStringLiteral("open-menu"), lang, open)) return 1;
            open->hide();
            QFileDialog folder(&form, ws.str(1611), ws.dataDir());
            folder.setFileMode(QFileDialog::Directory);
            folder.setOption(QFileDialog::ShowDirsOnly);
            folder.setOption(QFileDialog::DontUseNativeDialog);
            folder.show();
            QTest::qWait(300);
            if (!save(QStringLiteral("open-folder"), lang, &folder)) return 1;
            folder.hide();
        }
    }
    for (const QString& m : answers.messageTexts())
        fprintf(stderr, "message: %s\n", qPrintable(m));
    return 0;
}
