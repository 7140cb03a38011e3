// What a new administrator does in the window, and what must hold for them: a save never drops what
// was typed without asking and saying so, a language change keeps unsaved edits and the library's
// place, Compare with the library's own save shows nothing, and a transfer the switch breaks off
// leaves no traces, says what it replaced and offers to put the slot back.
#include <algorithm>
#include "TCompareCommands.h"
#include "TDeviceSession.h"
#include "TLogin_Form.h"
#include "TManage_DataLib.h"
#include "TMessage_Form.h"
#include "TPortTable.h"
#include "TRouteTable.h"
#include "WindowFixture.h"
#include "dudor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Picks item `item` of the list editor of a cell, as a click in the drop-down does.
bool pickInEditor(TGridView* v, int col, int row, int item) {
    v->setCurrentGridCell(col, row);
    if (!v->editGridCell(col, row)) return false;
    auto* combo = qobject_cast<QComboBox*>(v->activeEditor());
    if (!combo || item >= combo->count()) return false;
    combo->setCurrentIndex(item);
    emit combo->activated(item);
    QCoreApplication::processEvents();
    return !v->activeEditor();
}

// Types a text into a cell's editor and presses Enter.
bool typeInEditor(TGridView* v, int col, int row, const QString& text) {
    v->setCurrentGridCell(col, row);
    if (!v->editGridCell(col, row)) return false;
    auto* edit = qobject_cast<QLineEdit*>(v->activeEditor());
    if (!edit) return false;
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    return !v->activeEditor();
}

QAction* saveToLocal(WindowFixture& f, int index) {
    return f.form->findChild<QMenu*>("SaveMenu")->actions()[index];
}

QStringList portsInFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList ports;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (int i = 1; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty()) ports << QString::fromLatin1(lines[i].split(',').value(0));
    return ports;
}

QStringList partFiles(const QString& dir) {
    return QDir(dir).entryList({"*.part"}, QDir::Files);
}

} // namespace

class TstNothingTypedIsLost : public QObject {
    Q_OBJECT

private slots:
    // Port 180 typed as an analogue extension without its number: the save asks (No writes
    // nothing), Yes saves and says that a row was left out, and the grid then shows the file.
    void aSaveAsksBeforeItLeavesOutAPortAndSaysSo() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        const int port = 180;
        QVERIFY(ports->grid()->cell(1, port).isEmpty());
        QVERIFY(pickInEditor(ports, 1, port, TPType::ALU));
        QCOMPARE(ports->grid()->cell(1, port), f.ws->str(131));
        QVERIFY(f.form->windowTitle().startsWith('*'));

        const QString dir = f.programDir + "Data/local_libB/";
        const QStringList before = portsInFile(dir + "TP.csv");
        f.answers.reset();
        f.answers.nextButtons.enqueue(IUserInterface::No);
        saveToLocal(f, 1)->trigger();
        QCOMPARE(f.answers.messages.size(), 1);
        QVERIFY2(f.answers.messages[0].text.contains(f.ws->lang()->format(1001, {"180", f.ws->str(131)})),
                 qPrintable(f.answers.messages[0].text));
        QCOMPARE(portsInFile(dir + "TP.csv"), before);
        QVERIFY(f.form->windowTitle().startsWith('*'));
        QCOMPARE(ports->grid()->cell(1, port), f.ws->str(131));

        f.answers.reset();
        f.answers.nextButtons.enqueue(IUserInterface::Yes);
        saveToLocal(f, 1)->trigger();
        QCOMPARE(f.answers.messages.size(), 2);
        QCOMPARE(f.answers.messages[1].text, f.ws->lang()->format(1015, {"1"}));
        QVERIFY(!portsInFile(dir + "TP.csv").contains("180"));
        QVERIFY(!f.form->windowTitle().startsWith('*'));
        QVERIFY(f.form->windowTitle().contains("local_libB"));
        // What the window shows is what the file holds.
        QVERIFY(ports->grid()->cell(1, port).isEmpty());
        QCOMPARE(ports->currentGridRow(), port);
    }

    // A record pasted from port 7 onto port 67 takes port 7's hardware port along; once port 67
    // has a number the check names the clash.
    void theCheckFindsAHardwarePortPastedOntoASecondPort() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        TStringGrid& g = *ports->grid();
        const int telCol = f.ws->table<TPortTable>().sysCol(TPField::telNos);
        const int hwCol = f.ws->table<TPortTable>().sysCol(TPField::PortIDRaw);
        ports->setCurrentGridCell(telCol, 7);
        f.form->pages()->copyPortRow();
        ports->selectionModel()->clearSelection();
        ports->selectionModel()->select(ports->gridModel()->indexOf(0, 67),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f.form->pages()->pastePortRows();
        QCOMPARE(g.cell(hwCol, 67), g.cell(hwCol, 7));
        QVERIFY(!g.cell(hwCol, 7).isEmpty());
        QVERIFY(typeInEditor(ports, telCol, 67, "8567"));

        f.form->compare()->showCheck();
        TAudit_Form* check = f.form->compare()->auditForm();
        QVERIFY(check);
        auto* list = check->findChild<QTreeWidget*>("AuditList");
        QVERIFY(list);
        QStringList shown;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            for (int c = 0; c < list->columnCount(); ++c)
                shown << list->topLevelItem(i)->text(c);
        // The finding names the row's key, the column and the value before the rule's text.
        const QString expected = f.ws->lang()->format(1009, {"67", g.cell(hwCol, 7), "7"});
        QVERIFY2(std::any_of(shown.cbegin(), shown.cend(),
                             [&](const QString& s) { return s.startsWith("67") && s.endsWith(expected); }),
                 qPrintable(shown.join("\n")));
    }

    // A finding of a table's second grid leads to that grid: a route-group name without routes
    // opens the group list at the group, not the route list.
    void aCheckFindingLeadsToTheGridItNames() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* groups = f.view("RtnGrp_AdvStringGrid");
        TRouteTable& rt = f.ws->table<TRouteTable>();
        int group = 1;
        for (; group <= TRouteTable::kGroupCount; ++group) {
            bool used = false;
            for (int r = 1; r < rt.routeGrid().rowCount(); ++r)
                used = used || rt.routeGrid().cell(rt.fieldCol(2), r) == QString::number(group);
            if (!used) break;
        }
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("routes"));
        QVERIFY(typeInEditor(groups, 1, group, "Night"));
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("ports"));
        f.form->compare()->showCheck();
        auto* list = f.form->compare()->auditForm()->findChild<QTreeWidget*>("AuditList");
        QVERIFY(list);
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < list->topLevelItemCount() && !item; ++i)
            if (list->topLevelItem(i)->text(3).contains("Night")) item = list->topLevelItem(i);
        QVERIFY(item);
        emit list->itemActivated(item, 0);
        QCOMPARE(f.form->tabs()->currentWidget(), f.form->pages()->page("routes"));
        QCOMPARE(groups->currentGridRow(), group);
        QCOMPARE(groups->currentGridCol(), 1);
    }

    // After downloading... here: opening a local library, an edit the files cannot hold yet and a
    // group name survive a change to English, and the caption still names the user's library.
    void aLanguageChangeKeepsUnsavedEditsAndTheLibrary() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        QVERIFY(pickInEditor(ports, 1, 181, TPType::ALU));
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("routes"));
        TGridView* groups = f.view("RtnGrp_AdvStringGrid");
        QVERIFY(typeInEditor(groups, 1, 7, "夜间"));
        ports->setCurrentGridCell(5, 181);
        const QString library = f.ws->dataLib().opened().folder;

        f.form->setLanguage(1);
        QCOMPARE(f.ws->langId(), 1);
        QCOMPARE(ports->grid()->cell(1, 181), f.ws->str(131));
        QCOMPARE(groups->grid()->cell(1, 7), QString("夜间"));
        QVERIFY(f.form->windowTitle().startsWith('*'));
        QVERIFY2(f.form->windowTitle().contains(f.ws->str(582) + library), qPrintable(f.form->windowTitle()));
        QVERIFY(!f.form->windowTitle().contains("lib_ZipTemp"));
        QCOMPARE(f.ws->dataLib().opened().folder, library);
        QCOMPARE(ports->currentGridRow(), 181);
        QVERIFY(f.answers.messages.isEmpty());
    }

    // Right after a save, Compare with the saved folder shows no change in any table.
    void compareWithTheLibrarysOwnSaveIsEmpty() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        QVERIFY(typeInEditor(f.view("AdvStringGrid1"), f.ws->table<TPortTable>().sysCol(TPField::userName), 1, "王五"));
        saveToLocal(f, 1)->trigger();
        QVERIFY(f.form->compare()->compareWith(f.programDir + "Data/local_libB/"));
        TCompare_Form* form = f.form->compare()->compareForm();
        QVERIFY(form);
        QStringList rows;
        for (int i = 0; i < form->tree()->topLevelItemCount(); ++i)
            rows << form->tree()->topLevelItem(i)->text(0);
        QVERIFY2(rows.isEmpty(), qPrintable(rows.join("\n")));
        form->close();
    }

    // Compare refuses a library that did not load cleanly instead of showing its unread rows as
    // removed, and says which side it is.
    void compareRefusesALibraryThatDidNotLoadCleanly() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        const QString damaged = f.dir.path() + "/damaged/";
        QVERIFY(copyTree(f.sampleLibrary(), damaged));
        QFile rtn(damaged + "Rtn.csv");
        QVERIFY(rtn.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = rtn.readAll().split('\n');
        rtn.close();
        QVERIFY(lines.size() > 3);
        lines[2] = "x,not a group,,,\r";
        QVERIFY(rtn.open(QIODevice::WriteOnly | QIODevice::Truncate));
        rtn.write(lines.join('\n'));
        rtn.close();
        f.answers.reset();
        QVERIFY(!f.form->compare()->compareWith(damaged));
        QVERIFY(!f.form->compare()->compareForm());
        const QString lead = f.ws->lang()->format(1038, {QDir::toNativeSeparators(damaged)});
        QVERIFY2(f.answers.messages.last().text.startsWith(lead),
                 qPrintable(f.answers.messageTexts().join("\n")));
        QVERIFY(f.answers.messages.last().text.contains("Rtn.csv"));
    }

    // The switch goes away in the middle of a slot download (it closes the connection, or its
    // process is killed while a file is coming): the window is free, one message, and no part file
    // is left in the slot folder.
    void aDownloadTheSwitchBreaksOffLeavesNoPartFiles_data() {
        QTest::addColumn<bool>("kill");
        QTest::newRow("connection closed") << false;
        QTest::newRow("switch killed") << true;
    }
    void aDownloadTheSwitchBreaksOffLeavesNoPartFiles() {
        QFETCH(bool, kill);
        QTemporaryDir root;
        QProcess sim;
        const int port = startSwitchSimulator(
            sim, root.path(), kill ? QStringList{"--block", "64"} : QStringList{"--fail", "close@6010#3"});
        QVERIFY(port > 0);
        WindowFixture f;
        f.start();
        QVERIFY(logIn(f, port));
        f.answers.reset();
        if (kill)
            connect(f.form->control(), &dudor::blockTransferred, &sim, [&sim](int block) {
                if (block == 5) sim.kill();
            });
        QSignalSpy ended(f.form->session(), &TDeviceSession::sequenceEnded);
        f.form->pages()->downloadCommand(0);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 15000);
        QCOMPARE(ended[0][1].toBool(), false);
        QTRY_VERIFY(!f.ui.progressBox()->isVisible());
        QVERIFY(f.form->isEnabled());
        QCOMPARE(f.answers.messages.size(), 1);
        QTest::qWait(300); // whatever the control still had under way has ended
        QCOMPARE(partFiles(f.programDir + "Data/lib_a"), QStringList());
        sim.kill();
        sim.waitForFinished(5000);
    }

    // Cancel in the progress box of a download (shown from its second file on) stops it like a
    // failure: no part files, the slot folder as it was, one message.
    void theProgressBoxCancelsADownload() {
        QTemporaryDir root;
        QProcess sim;
        const int port = startSwitchSimulator(sim, root.path(), {"--fail", "silent@6000#3"});
        QVERIFY(port > 0);
        WindowFixture f;
        f.start();
        QVERIFY(logIn(f, port));
        f.form->session()->setReplyTimeout(30000);
        f.answers.reset();
        QSignalSpy ended(f.form->session(), &TDeviceSession::sequenceEnded);
        f.form->pages()->downloadCommand(0);
        QPushButton* cancel = f.ui.progressBox()->cancelButton();
        QTRY_VERIFY2_WITH_TIMEOUT(cancel->isVisible() && f.form->session()->isWaitingForReply(),
                                  qPrintable(QString("visible %1 box %2 waiting %3 %4")
                                                 .arg(cancel->isVisible())
                                                 .arg(f.ui.progressBox()->isVisible())
                                                 .arg(f.form->session()->isWaitingForReply())
                                                 .arg(f.answers.messageTexts().join("|"))),
                                  10000);
        QCOMPARE(cancel->text(), f.ws->str(1026));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 5000);
        QCOMPARE(ended[0][1].toBool(), false);
        QVERIFY(!f.ui.progressBox()->isVisible());
        QVERIFY(f.form->isEnabled());
        QCOMPARE(f.answers.messages.size(), 1);
        QVERIFY(f.answers.messages[0].text.contains(f.ws->str(1025)));
        QCOMPARE(partFiles(f.programDir + "Data/lib_a"), QStringList());
        sim.kill();
        sim.waitForFinished(5000);
    }

    // An upload the switch breaks off after two files: the message says which files the switch
    // already has anew, and the window offers the copy its preview downloaded; Yes logs in again
    // and puts the slot back byte for byte.
    void anUploadThatBreaksOffSaysWhatItReplacedAndPutsTheSlotBack() {
        QTemporaryDir root;
        QProcess sim;
        const int port = startSwitchSimulator(sim, root.path(), {"--fail-once", "close@4000#3"});
        QVERIFY(port > 0);
        const QString slot = root.path() + "/lib_a/";
        QMap<QString, QByteArray> original;
        for (const QString& name : QDir(slot).entryList(QDir::Files)) {
            QFile file(slot + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            original.insert(name, file.readAll());
        }
        WindowFixture f;
        f.start(f.sampleLibrary());
        QVERIFY(logIn(f, port));
        QVERIFY(typeInEditor(f.view("AdvStringGrid1"), f.ws->table<TPortTable>().sysCol(TPField::userName), 3, "改过"));
        f.answers.reset();
        QSignalSpy shown(f.form->compare(), &TCompareCommands::compareShown);
        f.form->compare()->uploadWithPreview(0);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 15000);
        TCompare_Form* preview = f.form->compare()->compareForm();
        QVERIFY(preview && preview->mode() == TCompare_Form::Mode::UploadPreview);
        QSignalSpy ended(f.form->session(), &TDeviceSession::sequenceEnded);
        f.answers.nextButtons.enqueue(IUserInterface::Ok);  // the failure
        f.answers.nextButtons.enqueue(IUserInterface::Yes); // put the slot back
        preview->acceptButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() >= 1, 20000);
        QCOMPARE(ended[0][1].toBool(), false);
        QTRY_VERIFY_WITH_TIMEOUT(f.answers.messages.size() >= 2, 5000);
        const QString failure = f.answers.messages[0].text;
        QVERIFY2(
            failure.contains(f.ws->lang()->format(1021, {"lib_a\\TP.csv, lib_a\\fun.csv", "lib_a\\rtn.csv"})),
            qPrintable(failure));
        QCOMPARE(f.answers.messages[1].text, f.ws->lang()->format(1023, {"A"}));
        // The restore logs in again and uploads the copy, with the read-back check.
        // It ends saying that the slot was put back, not that the tables were uploaded: their edit
        // is not on the switch and stays marked unsaved.
        QTRY_VERIFY2_WITH_TIMEOUT(f.answers.hasMessage(f.ws->str(1601).arg("A")),
                                  qPrintable(f.answers.messageTexts().join("\n---\n")), 40000);
        QVERIFY(!f.answers.hasMessage(f.ws->str(960)));
        QVERIFY(f.form->windowTitle().startsWith('*'));
        for (auto it = original.cbegin(); it != original.cend(); ++it) {
            QFile file(slot + it.key());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(file.readAll() == it.value(), qPrintable(it.key()));
        }
        sim.kill();
        sim.waitForFinished(5000);
    }

    // Without a preview there is no copy to put back: the window says so.
    void anUploadThatBreaksOffWithoutAPreviewSaysThereIsNoCopy() {
        QTemporaryDir root;
        QProcess sim;
        const int port = startSwitchSimulator(sim, root.path(), {"--fail", "close@4000#2"});
        QVERIFY(port > 0);
        WindowFixture f;
        f.start(f.sampleLibrary());
        f.form->compare()->setPreviewEnabled(false);
        QVERIFY(logIn(f, port));
        f.answers.reset();
        QSignalSpy ended(f.form->session(), &TDeviceSession::sequenceEnded);
        f.form->compare()->uploadWithPreview(0);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(f.answers.messages.size() >= 2, 5000);
        QVERIFY2(f.answers.messages[0].text.contains(
                     f.ws->lang()->format(1021, {"lib_a\\TP.csv", "lib_a\\fun.csv"})),
                 qPrintable(f.answers.messages[0].text));
        QCOMPARE(f.answers.messages[1].text, f.ws->lang()->format(1024, {"A"}));
        sim.kill();
        sim.waitForFinished(5000);
    }
};

QTEST_MAIN(TstNothingTypedIsLost)
#include "NothingTypedIsLostTest.moc"
