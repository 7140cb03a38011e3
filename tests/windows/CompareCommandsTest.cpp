// The window's compare commands against the switch simulator on loopback: the upload preview is
// shown before anything is sent, cancelling it sends nothing, confirming it uploads; without a
// login or with the preview off the upload goes on as before. The library check's findings lead
// to their cells.
#include "ITable.h"
#include "TCompareCommands.h"
#include "TCompare_Form.h"
#include "TDeviceSession.h"
#include "TMessage_Form.h"
#include "TPortTable.h"
#include "TSlotDownload.h"
#include "WindowFixture.h"
#include "dudor.h"

#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QDir>
#include <QScreen>
#include <QSignalSpy>
#include <QTreeWidget>

class TstCompareCommands : public QObject {
    Q_OBJECT
    QProcess m_sim;
    QTemporaryDir m_root;
    int m_port = 0;
    QString m_simLog;

    QString simLog() {
        m_simLog += QString::fromUtf8(m_sim.readAllStandardOutput());
        return m_simLog;
    }
    void login(WindowFixture& f) {
        f.form->control()->setRemotePort(m_port);
        QSignalSpy logged(f.form->session(), &TDeviceSession::loggedIn);
        f.form->session()->login("127.0.0.1", "tester", "pw", false);
        QVERIFY(logged.wait(10000));
    }
    static QStringList topLevelTexts(QTreeWidget* t) {
        QStringList out;
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            out << t->topLevelItem(i)->text(0);
        return out;
    }

private slots:
    void initTestCase() {
        m_port = startSwitchSimulator(m_sim, m_root.path(), {}, &m_simLog);
        QVERIFY2(m_port > 0, qPrintable(m_simLog));
    }

    void cleanupTestCase() {
        m_sim.kill();
        m_sim.waitForFinished(5000);
    }

    void previewComesBeforeTheUploadAndCancelSendsNothing() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        login(f);
        TPortTable& ports = f.ws->table<TPortTable>();
        ports.grid().setCell(ports.sysCol(TPField::telNos), 1, "8101");
        QVERIFY(f.form->compare()->previewEnabled());

        QSignalSpy shown(f.form->compare(), &TCompareCommands::compareShown);
        m_simLog.clear();
        simLog();
        f.form->compare()->uploadWithPreview(0);
        QVERIFY(shown.wait(20000));
        TCompare_Form* form = f.form->compare()->compareForm();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->mode(), TCompare_Form::Mode::UploadPreview);
        // One table, its line spanning the dialog with its counts (those of the whole, here).
        const QStringList tables = topLevelTexts(form->tree());
        const QString prefix = f.ws->str(2) + " (TP.csv): ";
        QCOMPARE(tables.size(), 1);
        QVERIFY(tables[0].startsWith(prefix));
        QVERIFY(form->tree()->topLevelItem(0)->isFirstColumnSpanned());
        QVERIFY(form->summary()->text().endsWith(tables[0].mid(prefix.size())));
        QTreeWidgetItem* row = form->tree()->topLevelItem(0)->child(0);
        QVERIFY(row->text(0).endsWith(" 1"));
        QCOMPARE(row->child(0)->text(1), QString("8001"));
        QCOMPARE(row->child(0)->text(2), QString("8101"));
        // The preview's download went into a folder of its own: the program's slot folder is
        // untouched and the working library still holds the edit.
        QVERIFY(!QFile::exists(f.programDir + "Data/lib_a/TP.csv"));
        QCOMPARE(ports.grid().cell(ports.sysCol(TPField::telNos), 1), QString("8101"));

        // Enter takes the safe answer: nothing goes to the switch.
        QVERIFY(form->cancelButton()->isDefault());
        QVERIFY(!form->acceptButton()->isDefault());
        QPointer<TCompare_Form> previewShown(form);
        QTest::keyClick(form->tree(), Qt::Key_Return);
        QTRY_VERIFY(!previewShown || !previewShown->isVisible());
        QTest::qWait(500);
        QVERIFY2(!simLog().contains("put "), qPrintable(m_simLog.right(400)));
        QVERIFY(!f.form->session()->isBusy());

        // Confirming uploads.
        f.form->compare()->uploadWithPreview(0);
        QVERIFY(shown.wait(20000));
        QSignalSpy ended(f.form->session(), &TDeviceSession::sequenceEnded);
        f.form->compare()->compareForm()->acceptButton()->click();
        QVERIFY2(ended.count() > 0 || ended.wait(30000),
                 qPrintable((f.answers.messageTexts() + f.answers.statusTexts).join("\n")));
        QTRY_VERIFY2_WITH_TIMEOUT(
            simLog().contains("put "),
            qPrintable((f.answers.messageTexts() + f.answers.statusTexts).join("\n") + m_simLog.right(600)),
            5000);
    }

    // The download of a slot for Compare and for the upload preview has the progress box of every
    // transfer: the file, its place in the list, Cancel, the window disabled. Cancel (the switch
    // stops answering at the third file) ends it with one message and leaves nothing applied: no
    // comparison, nothing sent, no copy of the slot, the tables and their unsaved edit as they were.
    void theSlotDownloadToCompareShowsItsProgressAndCancels_data() {
        QTest::addColumn<bool>("preview");
        QTest::newRow("compare with slot A") << false;
        QTest::newRow("upload preview of slot A") << true;
    }
    void theSlotDownloadToCompareShowsItsProgressAndCancels() {
        QFETCH(bool, preview);
        QTemporaryDir root;
        QProcess sim;
        QString log;
        const int port = startSwitchSimulator(sim, root.path(), {"--fail", "silent@6000#3"}, &log);
        QVERIFY2(port > 0, qPrintable(log));
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        QVERIFY(logIn(f, port));
        TPortTable& ports = f.ws->table<TPortTable>();
        ports.grid().setCell(ports.sysCol(TPField::telNos), 1, "8101");
        f.ws->changes().markModified();
        f.answers.reset();
        QSignalSpy shown(f.form->compare(), &TCompareCommands::compareShown);
        if (preview)
            f.form->compare()->uploadWithPreview(0);
        else
            f.form->compare()->compareWithSlot(0);

        TMessage_Form* box = f.ui.progressBox();
        const QString title = f.ws->str(1231).arg(f.ws->str(1228).arg('A'));
        const auto line = [&f](const QString& remote, int n) { return f.ws->str(1605).arg(remote).arg(n).arg(14); };
        // The switch does not answer for the third file: the box waits there.
        QTRY_VERIFY2_WITH_TIMEOUT(box->isVisible() && box->lineText() == line("lib_a\\rtn.csv", 3),
                                  qPrintable(box->lineText()), 10000);
        QCOMPARE(box->titleText(), title);
        QVERIFY(box->cancelButton()->isVisible());
        QCOMPARE(box->cancelButton()->text(), f.ws->str(1026));
        QVERIFY(!f.form->isEnabled());
        // Every file of the list came through the same box, in order.
        QCOMPARE(f.answers.progressTitles.mid(0, 3),
                 QStringList({title + "|" + line("lib_a\\TP.csv", 1), title + "|" + line("lib_a\\fun.csv", 2),
                              title + "|" + line("lib_a\\rtn.csv", 3)}));
        const QString copy = f.form->compare()->download()->slotCopy();
        QVERIFY(QDir(copy).exists());

        QTest::mouseClick(box->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!box->isVisible());
        QVERIFY(f.form->isEnabled());
        const QString said = preview ? f.ws->str(1801).arg('A') : f.ws->str(1800).arg(f.ws->str(1228).arg('A'));
        QCOMPARE(f.answers.messageTexts(), QStringList{said});
        QCOMPARE(f.answers.messages[0].kind, IUserInterface::MsgKind::Information);
        QCOMPARE(f.form->statusLine()->text(), said);
        // Nothing half-applied: no comparison, no copy, no login left to send with, nothing sent.
        QTest::qWait(300);
        QCOMPARE(shown.count(), 0);
        QVERIFY(!QDir(copy).exists());
        QVERIFY(!f.form->session()->isLoggedIn());
        QVERIFY(!f.form->session()->isBusy());
        QVERIFY(!QFile::exists(f.programDir + "Data/lib_a/TP.csv"));
        QCOMPARE(ports.grid().cell(ports.sysCol(TPField::telNos), 1), QString("8101"));
        QVERIFY(f.ws->changes().isModified());
        sim.kill();
        sim.waitForFinished(5000);
        log += QString::fromUtf8(sim.readAllStandardOutput());
        QVERIFY2(!log.contains("put "), qPrintable(log.right(400)));
    }

    void withoutLoginOrWithThePreviewOffTheUploadGoesOn() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        QSignalSpy shown(f.form->compare(), &TCompareCommands::compareShown);
        f.form->compare()->uploadWithPreview(0);
        QVERIFY(f.answers.statusTexts.contains("Not logged in: no upload preview"));
        QVERIFY(!f.answers.messages.isEmpty()); // the upload's own "log in first"
        QCOMPARE(shown.count(), 0);

        login(f);
        f.form->compare()->setPreviewEnabled(false);
        TProfile ini;
        QVERIFY(ini.load(f.programDir + "ini/sys.ini"));
        QCOMPARE(ini.readString("Compare", "UploadPreview"), QString("0"));
        QSignalSpy ended(f.form->session(), &TDeviceSession::sequenceEnded);
        f.form->compare()->uploadWithPreview(0);
        QVERIFY(f.form->session()->isBusy());
        QVERIFY(ended.wait(30000));
        QCOMPARE(shown.count(), 0);
    }

    void compareWithAFolderAndCheckLeadsToTheCell() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        TPortTable& ports = f.ws->table<TPortTable>();
        ports.grid().setCell(ports.sysCol(TPField::serviceCalss), 7, "30");
        QVERIFY(f.form->compare()->compareWith(f.sampleLibrary()));
        TCompare_Form* form = f.form->compare()->compareForm();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->mode(), TCompare_Form::Mode::Compare);
        QCOMPARE(form->tree()->topLevelItemCount(), 1);
        QVERIFY(form->summary()->text().contains("1 changed"));
        // A double click on the changed field leads to its cell, as a finding of the check does.
        f.form->tabs()->setCurrentIndex(f.form->tabs()->count() - 1);
        QTreeWidgetItem* field = form->tree()->topLevelItem(0)->child(0)->child(0);
        QVERIFY(field);
        form->tree()->scrollToItem(field);
        const QPoint at = form->tree()->visualItemRect(field).center();
        QTest::mouseClick(form->tree()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(form->tree()->viewport(), Qt::LeftButton, {}, at);
        TGridView* portView = f.view("AdvStringGrid1");
        QVERIFY(portView->isVisible());
        QCOMPARE(portView->currentGridRow(), 7);
        QCOMPARE(portView->currentGridCol(), ports.sysCol(TPField::serviceCalss));
        form->accept();

        f.form->compare()->showCheck();
        TAudit_Form* audit = f.form->compare()->auditForm();
        QVERIFY(audit && audit->isVisible());
        QTreeWidgetItem* finding = nullptr;
        for (int i = 0; i < audit->list()->topLevelItemCount(); ++i)
            if (audit->list()->topLevelItem(i)->text(3).contains("service class 30"))
                finding = audit->list()->topLevelItem(i);
        QVERIFY(finding);
        // Findings are read whole: wrapped, and in full as tooltips.
        QVERIFY(audit->list()->wordWrap());
        QCOMPARE(finding->toolTip(3), finding->text(3));
        f.form->tabs()->setCurrentIndex(f.form->tabs()->count() - 1);
        emit audit->list()->itemActivated(finding, 0);
        TGridView* view = f.view("AdvStringGrid1");
        QVERIFY(view->isVisible());
        QCOMPARE(view->currentGridRow(), 7);
        QCOMPARE(view->currentGridCol(), ports.sysCol(TPField::serviceCalss));
        // The dialog stays beside the cell it led to.
        const QRect cell(view->viewport()->mapToGlobal(view->visualRect(view->currentIndex()).topLeft()),
                         view->visualRect(view->currentIndex()).size());
        QVERIFY2(!audit->frameGeometry().intersects(cell),
                 qPrintable(QString("dialog %1,%2 %3x%4 over the cell at %5,%6")
                                .arg(audit->frameGeometry().x())
                                .arg(audit->frameGeometry().y())
                                .arg(audit->frameGeometry().width())
                                .arg(audit->frameGeometry().height())
                                .arg(cell.x())
                                .arg(cell.y())));
    }

    // The Check dialog never covers the cell it jumps to, and stays on the screen: moved over the
    // cell, made tall, wide or both, it goes beside the grid or the cell (smaller when it fits
    // nowhere whole).
    void theCheckDialogStaysBesideTheCellItJumpsTo_data() {
        QTest::addColumn<double>("wide");
        QTest::addColumn<double>("tall");
        QTest::newRow("as it opens") << 0.0 << 0.0;
        QTest::newRow("tall") << 0.0 << 0.9;
        QTest::newRow("wide") << 0.9 << 0.0;
        QTest::newRow("nearly the whole screen") << 0.9 << 0.9;
    }
    void theCheckDialogStaysBesideTheCellItJumpsTo() {
        QFETCH(double, wide);
        QFETCH(double, tall);
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        TPortTable& ports = f.ws->table<TPortTable>();
        ports.grid().setCell(ports.sysCol(TPField::serviceCalss), 7, "30");
        f.form->compare()->showCheck();
        TAudit_Form* audit = f.form->compare()->auditForm();
        QVERIFY(audit && audit->isVisible());
        const QRect screen = audit->screen()->availableGeometry();
        if (wide > 0 || tall > 0)
            audit->resize(wide > 0 ? int(screen.width() * wide) : audit->width(),
                          tall > 0 ? int(screen.height() * tall) : audit->height());
        QTreeWidgetItem* finding = nullptr;
        for (int i = 0; i < audit->list()->topLevelItemCount(); ++i)
            if (audit->list()->topLevelItem(i)->text(3).contains("service class 30"))
                finding = audit->list()->topLevelItem(i);
        QVERIFY(finding);
        TGridView* view = f.view("AdvStringGrid1");
        const auto cellOnScreen = [view] {
            const QRect r = view->visualRect(view->currentIndex());
            return QRect(view->viewport()->mapToGlobal(r.topLeft()), r.size());
        };
        // Once from another page, once with the dialog put right over the cell.
        for (int pass = 0; pass < 2; ++pass) {
            f.form->tabs()->setCurrentIndex(f.form->tabs()->count() - 1);
            if (pass == 1) audit->move(cellOnScreen().center() - QPoint(audit->width() / 2, audit->height() / 2));
            emit audit->list()->itemActivated(finding, 0);
            QVERIFY(view->isVisible());
            QCOMPARE(view->currentGridRow(), 7);
            QCOMPARE(view->currentGridCol(), ports.sysCol(TPField::serviceCalss));
            const QRect cell = cellOnScreen();
            const QRect box = audit->frameGeometry();
            const QString where = QString("pass %1: dialog %2,%3 %4x%5, cell %6,%7 %8x%9, screen %10x%11")
                                      .arg(pass)
                                      .arg(box.x())
                                      .arg(box.y())
                                      .arg(box.width())
                                      .arg(box.height())
                                      .arg(cell.x())
                                      .arg(cell.y())
                                      .arg(cell.width())
                                      .arg(cell.height())
                                      .arg(screen.width())
                                      .arg(screen.height());
            QVERIFY2(!cell.isEmpty() && !box.intersects(cell), qPrintable(where));
            QVERIFY2(screen.contains(box), qPrintable(where));
        }
    }

    // Every grid a table describes as its own has a view in the window, and a finding naming the
    // table and the grid puts the cursor on its cell there (on the page in the tab bar, for the
    // pages that have a tab).
    void everyDescribedGridHasAViewAFindingLeadsTo() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        for (ITable* t : f.ws->tables())
            for (const TGridDescriptor& g : t->describe().grids) {
                if (!g.grid) continue;
                const QString what = t->tableName() + " " + g.name;
                TGridView* view = f.form->pages()->view(g.name);
                QVERIFY2(view && view->grid() == g.grid, qPrintable(what));
                if (g.grid->rowCount() < 2) g.grid->setRowCount(2);
                const int row = g.grid->rowCount() - 1;
                const int col = g.grid->colCount() - 1;
                f.form->tabs()->setCurrentIndex(f.form->tabs()->count() - 1);
                QVERIFY2(f.form->compare()->jumpTo(t->tableName(), row, col, g.name), qPrintable(what));
                QCOMPARE(view->currentGridRow(), row);
                QCOMPARE(view->currentGridCol(), col);
                // A view on no page: the status line says where the finding is instead.
                const QString noPage = f.ws->str(1434).arg(t->tableName(), QString::number(row));
                if (!f.form->findChild<QWidget*>("HiddenPages")->isAncestorOf(view))
                    QVERIFY2(view->isVisible() && !f.answers.statusTexts.contains(noPage), qPrintable(what));
                else
                    QVERIFY2(f.answers.statusTexts.contains(noPage), qPrintable(what));
            }
    }
    // Opening a library whose readers dropped or changed lines shows no box per file: the check's
    // list opens with them, each naming its file and line, beside the check's other findings.
    void openListsWhatTheReadersDidWithTheCheckInsteadOfBoxes() {
        WindowFixture f(1);
        const QString dir = f.dir.path() + "/srv_line_twice_and_radr_line_of_one_field/";
        QVERIFY(copyTree(f.sampleLibrary(), dir));
        for (const auto& [file, line] :
             {std::pair{"Srv.csv", "1,,3,3,1,31\r\n"}, std::pair{"RADR.csv", "junk\r\n"}}) {
            QFile out(dir + file);
            QVERIFY(out.open(QIODevice::Append));
            out.write(line);
        }
        f.start(dir);
        for (const TRecordingUi::Message& m : f.answers.messages)
            QVERIFY2(m.kind != IUserInterface::MsgKind::Error && m.kind != IUserInterface::MsgKind::Warning,
                     qPrintable(m.text));
        TAudit_Form* audit = f.form->compare()->auditForm();
        QVERIFY(audit && audit->isVisible());
        QStringList listed;
        for (int i = 0; i < audit->list()->topLevelItemCount(); ++i)
            listed << audit->list()->topLevelItem(i)->text(0) + " | " +
                          audit->list()->topLevelItem(i)->text(3);
        const auto has = [&](const QString& severity, const QString& text) {
            for (const QString& l : listed)
                if (l.startsWith(severity) && l.contains(text)) return true;
            return false;
        };
        QVERIFY2(has(f.ws->str(1138), "Srv.csv line 4: a later line has the same entry number"),
                 qPrintable(listed.join('\n')));
        QVERIFY2(has(f.ws->str(1139), "RADR.csv line 3: fewer than three fields"),
                 qPrintable(listed.join('\n')));
        // A library whose files read whole opens without the list.
        audit->close();
        f.form->openLink(f.sampleLibrary());
        QVERIFY(!f.form->compare()->auditForm() || !f.form->compare()->auditForm()->isVisible());
    }
};

QTEST_MAIN(TstCompareCommands)
#include "CompareCommandsTest.moc"
