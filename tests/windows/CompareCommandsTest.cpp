// The window's compare commands against the switch simulator on loopback: the upload preview is
// shown before anything is sent, cancelling it sends nothing, confirming it uploads; without a
// login or with the preview off the upload goes on as before. The library check's findings lead
// to their cells.
#include "ITable.h"
#include "TCompareCommands.h"
#include "TCompare_Form.h"
#include "TDeviceSession.h"
#include "TPortTable.h"
#include "TSlotDownload.h"
#include "WindowFixture.h"
#include "dudor.h"

#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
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
        TPortTable& ports = f.ws->ports();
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
        TPortTable& ports = f.ws->ports();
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
