// The main window over the workspace: start-up with a folder, rights after a login, a refused port
// number, the language switch, the progress box over the window, and closing.
#include "TLibraryChangeTracker.h"
#include "TManage_DataLib.h"
#include "TMessage_Form.h"
#include "TPortTable.h"
#include "TRoleRights.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

// Qt Test suite for the main form, in which every private slot builds its own WindowFixture,
// starts the form (mostly on the sample library) and then drives it with views, actions, key
// presses and mouse clicks before checking grids, captions, status texts and saved files. The
// fixture's answers object records each message and file dialog the form raises and hands back
// queued buttons and file names, so a test both scripts the user's replies and counts what was
// asked. Since each slot owns its fixture, no state passes between slots. Within a slot the order
// matters: start comes first, then edits, then the command under test. The clickRow helper selects
// rows with a real mouse click, so the view's own mouse handling moves its cursor and the table's
// together.
class TstMainForm : public QObject {
    Q_OBJECT
    // Clicks the first shown column of a grid row, as the user selects a row.
    static void clickRow(TGridView* v, int row) {
        // Starting at fixedCols skips the header columns. Hidden columns are skipped next because
        // a hidden column has no visual area to click; with fixedCols 1 and column 1 hidden, col
        // ends at 2.
        int col = v->grid()->fixedCols();
        // The loop is bounded by colCount, so a row whose columns are all hidden stops it at
        // colCount instead of running past the grid.
        while (col < v->grid()->colCount() && v->isColumnHidden(col))
            ++col;
        // indexOf takes the column first and the row second, as the grid API does, and maps grid
        // coordinates to the model index the view paints.
        const QModelIndex i = v->gridModel()->indexOf(col, row);
        // A failing QVERIFY in a void helper returns only from this helper, and the calling test
        // goes on with its own checks.
        QVERIFY(i.isValid());
        // Scrolling comes first because a far row, such as row 40 of 3072, lies outside the
        // viewport, and the centre of its visualRect would miss the grid.
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    }

private slots:
    void startsWithTheFolderOfTheCommandLine() {
        WindowFixture f;
        // The pages stay hidden until a library is opened, so this shows that constructing the
        // fixture alone opens nothing.
        QVERIFY(f.form->tabs()->isHidden());
        // Named without the final separator, as a shell completes folder names.
        f.start(f.sampleLibrary());
        // The folder name has no trailing separator, and the tabs still appear, so start accepts
        // it in that form.
        QVERIFY(f.form->tabs()->isVisible());
        QCOMPARE(f.form->tabs()->currentWidget(), f.form->pages()->page("ports"));
        TGridView* ports = f.view("AdvStringGrid1");
        // The sample library's port grid has 3072 rows, and the language test checks the same
        // count to show the library was kept.
        QCOMPARE(ports->gridModel()->rowCount(), 3072);
        // columnOf looks for the column whose row-1 cell reads "8001", and the tests use that
        // column as the port number column from here on.
        QVERIFY(WindowFixture::columnOf(*ports->grid(), 1, "8001") > 0);
        QCOMPARE(f.form->statusLine()->text(), f.ws->str(1603)); // the greeting in the language shown
        // Before any login, status panel 1 holds the same role text that an unknown login code
        // brings back in the rights test.
        QVERIFY(f.form->statusPanelText(1).contains(f.ws->str(892)));
        QVERIFY(!f.form->statusPanelText(0).isEmpty());
        // A clean start raises no message, and several later tests depend on the answers list
        // starting empty.
        QVERIFY(f.answers.messages.isEmpty());
    }

    void theCurrentPortLabelsShowThePortUnderTheCursorFromTheStart() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        const TStringGrid& g = *f.view("AdvStringGrid1")->grid();
        // Each expected label is "header:value", taken from row 0 and the given row for columns 0,
        // 1, 2 and 4, in the order the page shows them.
        auto expected = [&g](int row) {
            QStringList out;
            for (int c : {0, 1, 2, 4})
                out << g.cell(c, 0) + ":" + g.cell(c, row);
            return out;
        };
        QCOMPARE(f.form->pages()->currentPortLabels(), expected(1));
        // The fourth label comes from column 4, which on row 1 holds 8001, so column 4 is where
        // the port number sits in this grid.
        QVERIFY(f.form->pages()->currentPortLabels()[3].endsWith(":8001"));

        // A cursor moved while another page is shown, then the port page shown again.
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("abd"));
        // The table cursor moves to column 1, row 7, while another page is shown, and the labels
        // must catch up once the port page is current again.
        f.view("AdvStringGrid1")->grid()->setCursor(1, 7);
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("ports"));
        QCOMPARE(f.form->pages()->currentPortLabels(), expected(7));

        // Another language reloads the library: the labels carry its headers at once, for the row
        // the view shows as current.
        f.form->setLanguage(1);
        // The row comes from the view after the reload instead of being fixed at 7, so the check
        // holds wherever the reload leaves the cursor, as long as the labels and the view agree.
        QCOMPARE(f.form->pages()->currentPortLabels(), expected(f.view("AdvStringGrid1")->currentGridRow()));
        QVERIFY(f.form->pages()->currentPortLabels()[0].startsWith(f.ws->str(139)));
    }

    void theStatusLineMenuSwitchesGridEditing() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        QList<QAction*> acts = f.form->statusLine()->actions();
        // The status line carries five actions, and the one at index 4, captioned "test", switches
        // grid editing off.
        QCOMPARE(acts.size(), 5);
        QCOMPARE(acts[4]->text(), QString("test"));
        TGridView* fun = f.view("Fun_AdvStringGrid");
        // Editing works before the switch. Escape closes the editor without committing, so no open
        // editor is left to block the next editGridCell.
        QVERIFY(fun->editGridCell(1, 1));
        QTest::keyClick(fun->activeEditor(), Qt::Key_Escape);
        acts[4]->trigger();
        // After the switch both a cell that was editable and another cell refuse an editor.
        QVERIFY(!fun->editGridCell(1, 1));
        QVERIFY(!fun->editGridCell(2, 3));
        // Only editing is turned off, and the config edit right of the role is untouched.
        QVERIFY(f.ws->roles().hasConfigEditRight()); // the rights stay

        TGridView* ports = f.view("AdvStringGrid1");
        const int telCol = WindowFixture::columnOf(*ports->grid(), 1, "8001");
        acts[0]->trigger(); // setTPEditProperty_1
        // After action 0 the port number cell refuses an editor, and after action 1 it opens one
        // again.
        QVERIFY(!ports->editGridCell(telCol, 1));
        acts[1]->trigger(); // setTPEditProperty_0
        QVERIFY(ports->editGridCell(telCol, 1));
    }

    void aMissingFolderIsReportedAndNothingOpens() {
        WindowFixture f;
        // The path lies inside the fixture's temporary folder and is never created, so start finds
        // no library there.
        const QString missing = f.dir.path() + "/no such folder";
        f.start(missing);
        // The single message is string 781, a colon and the path, such as "<text>:/tmp/x/no such
        // folder".
        QCOMPARE(f.answers.messageTexts(), QStringList{f.ws->str(781) + ":" + missing});
        // The report offers Yes alone, so there is no choice that could go on opening.
        QCOMPARE(f.answers.messages[0].buttons, int(IUserInterface::Yes));
        QVERIFY(f.form->tabs()->isHidden());
    }

    void aLinkFromALaterStartIsLoggedAndOpened() {
        WindowFixture f;
        f.start();
        // An empty link is still logged with the "recev link Msg:" prefix, but it opens nothing
        // and asks nothing.
        f.form->receiveLink(QString());
        QCOMPARE(f.form->linkLog(), QStringList{"recev link Msg:"});
        QVERIFY(f.form->tabs()->isHidden());
        QVERIFY(f.answers.messages.isEmpty());
        // A trailing separator on the folder is accepted, and each received link adds one log
        // entry.
        f.form->receiveLink(f.sampleLibrary() + "/");
        QCOMPARE(f.form->linkLog().size(), 2);
        QVERIFY(f.form->tabs()->isVisible());
    }

    void rightsFollowTheLoginRole() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        TGridView* routes = f.view("Rtn_AdvStringGrid");
        TGridView* sipTypes = f.view("AdvStringGrid_SIPType");
        const int telCol = WindowFixture::columnOf(*ports->grid(), 1, "8001");
        // The route view may show only some table rows, so gridRow(0) gives the table row behind
        // the first row shown, and a value above 0 means it is a data row past the header.
        const int routeRow = routes->gridModel()->gridRow(0);
        QVERIFY(routeRow > 0);
        QWidget* safety = f.form->pages()->page("sysCfg");

        // Before any login every grid is editable and the safety page is enabled.
        QVERIFY(safety->isEnabled());
        QVERIFY(routes->editGridCell(1, routeRow));
        QTest::keyClick(routes->activeEditor(), Qt::Key_Escape);
        // Escape leaves no active editor, so the edit checks after the login start from a closed
        // editor.
        QVERIFY(!routes->activeEditor());

        // Role code 3000 keeps the port numbers editable but locks the routes and the safety page,
        // and it shows string 894 in the role panel.
        f.ws->roles().loginReply("3000");
        QVERIFY(f.form->statusPanelText(1).contains(f.ws->str(894)));
        QVERIFY(ports->editGridCell(telCol, 1));
        QVERIFY(!routes->editGridCell(1, routeRow));
        QVERIFY(!safety->isEnabled());
        // The voice text counts as locked whether it is disabled or read-only, and either way of
        // locking is accepted.
        QVERIFY(!f.form->pages()->voiceText()->isEnabled() || f.form->pages()->voiceText()->isReadOnly());
        QVERIFY(sipTypes->gridModel()->rowCount() > 0);
        // The SIP type grid stays editable under this role, so its first shown row must exist and
        // take an editor.
        QVERIFY(sipTypes->editGridCell(1, sipTypes->gridModel()->gridRow(0)));

        WindowFixture g;
        g.start(g.sampleLibrary());
        // A second fixture gets role 4000 so the first one's role stays out of this check.
        g.ws->roles().loginReply("4000");
        TGridView* ports3 = g.view("AdvStringGrid1");
        // Every column from 1 upward is locked on row 1, and QVERIFY2 names the column that
        // failed.
        for (int col = 1; col < ports3->grid()->colCount(); ++col)
            QVERIFY2(!ports3->editGridCell(col, 1), qPrintable(QString::number(col)));
        // An unknown code is role 0 with every right and its name.
        g.ws->roles().loginReply("9999");
        // Role 0 shows the same role text as before any login and opens the port numbers again.
        QVERIFY(g.form->statusPanelText(1).contains(g.ws->str(892)));
        QVERIFY(ports3->editGridCell(WindowFixture::columnOf(*ports3->grid(), 1, "8001"), 1));
    }

    void aRefusedPortNumberKeepsTheEditorOpenWithTheMessage() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        const int telCol = WindowFixture::columnOf(*ports->grid(), 1, "8001");
        QVERIFY(ports->editGridCell(telCol, 1));
        auto* editor = qobject_cast<QLineEdit*>(ports->activeEditor());
        QVERIFY(editor);
        editor->setText("8002"); // the number of port 2
        // Return asks the view to commit, and processEvents lets the queued commit run before the
        // checks.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // The refused number raises one message, and the editor stays open with the typed text
        // while the cell keeps 8001.
        QCOMPARE(f.answers.messages.size(), 1);
        QCOMPARE(ports->activeEditor(), editor);
        QCOMPARE(editor->text(), QString("8002"));
        QCOMPARE(ports->grid()->cell(telCol, 1), QString("8001"));
        editor->setText("8999");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // The editor closes only after a number the table accepts is committed, and the cell then
        // holds it.
        QVERIFY(!ports->activeEditor());
        QCOMPARE(ports->grid()->cell(telCol, 1), QString("8999"));
        // An accepted edit sets Version_New to one past Version_Old.
        QCOMPARE(f.ws->version().Version_New, f.ws->version().Version_Old + 1);
    }

    void thePortMenuPastesOverEverySelectedRow() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        TStringGrid& g = *ports->grid();
        const int telCol = WindowFixture::columnOf(g, 1, "8001");
        // The paste action, at index 1 of the port menu, stays disabled until a row has been
        // copied.
        QVERIFY(!f.form->pages()->portMenu()->actions()[1]->isEnabled()); // nothing copied yet
        // With the cursor on row 1, copyPortRow copies row 1.
        ports->setCurrentGridCell(telCol, 1);
        f.form->pages()->copyPortRow();
        ports->selectionModel()->clearSelection();
        // Only column 0 is named, but the Rows flag selects each whole row, so rows 40 to 42
        // become the selection.
        for (int row : {40, 41, 42})
            ports->selectionModel()->select(ports->gridModel()->indexOf(0, row),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(ports->selectedGridRows(), (QList<int>{40, 41, 42}));
        f.form->pages()->pastePortRows();
        // Each pasted row takes row 1's column-1 value, while its number cell comes out empty.
        for (int row : {40, 41, 42}) {
            QCOMPARE(g.cell(1, row), g.cell(1, 1));
            QCOMPARE(g.cell(telCol, row), QString());
        }
        // Row 43 lies outside the selection and keeps its own number, 8043, which matches the
        // pattern of row 1 holding 8001.
        QCOMPARE(g.cell(telCol, 43), QString("8043"));

        // Delete asks first; No keeps the rows.
        f.answers.nextButtons.enqueue(IUserInterface::No);
        // The queued No makes the first delete leave row 40 as it was.
        f.form->pages()->deletePortRows();
        QCOMPARE(g.cell(1, 40), g.cell(1, 1));
        // The second delete, still on rows 40 to 42, empties them, and each call asks once, which
        // makes two messages.
        f.form->pages()->deletePortRows();
        QCOMPARE(g.cell(1, 41), QString());
        QCOMPARE(f.answers.messages.size(), 2);
    }

    void theRouteViewFollowsAddAndDelete() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* groups = f.view("RtnGrp_AdvStringGrid");
        TGridView* routes = f.view("Rtn_AdvStringGrid");
        TStringGrid& g = *routes->grid();
        // Group row 1 is made current before adding, so the new route goes to that group.
        groups->setCurrentIndex(groups->gridModel()->indexOf(1, 1));
        const int before = g.rowCount();
        auto* add = f.form->findChild<QPushButton*>("TeSpeedButton3");
        auto* del = f.form->findChild<QPushButton*>("TeSpeedButton4");
        add->click();
        // Adding appends one table row at index before. For example, with before at 5 (a header
        // and four routes) the new route is row 5 and the count becomes 6.
        QCOMPARE(g.rowCount(), before + 1);
        // The cursor the user sees is on the new route, where the table put it.
        QCOMPARE(routes->currentGridRow(), before);
        QCOMPARE(g.curRow(), before);
        // Delete removes the route under the cursor, and the view's cursor stays on the table's.
        const int firstShown = routes->gridModel()->gridRow(0);
        // A real click on the first shown route moves the table cursor too, which is what the
        // delete button acts on.
        QTest::mouseClick(routes->viewport(), Qt::LeftButton, {},
                          routes->visualRect(routes->gridModel()->indexOf(1, firstShown)).center());
        QCOMPARE(g.curRow(), firstShown);
        // The id below is saved because the rows shift up after the delete, so that id must then
        // sit at firstShown.
        const QString next = g.cell(0, firstShown + 1);
        del->click();
        QCOMPARE(g.rowCount(), before);
        QCOMPARE(g.cell(0, firstShown), next);
        QCOMPARE(routes->currentGridRow(), g.curRow());
    }

    void theRouteViewFollowsTheGroupSelection() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("routes"));
        TGridView* groups = f.view("RtnGrp_AdvStringGrid");
        TGridView* routes = f.view("Rtn_AdvStringGrid");
        TStringGrid& g = *routes->grid();
        // ids lists column 0 of every data row in the table, across all groups, so removals in
        // another group would show up.
        auto ids = [&g] {
            QStringList out;
            for (int r = 1; r < g.rowCount(); ++r)
                out << g.cell(0, r);
            return out;
        };
        // Group 1 shows routes 1 and 2; the user puts the cursor on route 2.
        clickRow(routes, 2);
        QCOMPARE(g.curRow(), 2);
        QCOMPARE(routes->currentGridRow(), 2);
        // Selecting group 2 shows its routes (3 and 4) with the cursor on the first of them, in the
        // table and in the view alike.
        clickRow(groups, 2);
        QCOMPARE(groups->currentGridRow(), 2);
        QCOMPARE(routes->currentGridRow(), g.curRow());
        const int seen = routes->currentGridRow();
        QCOMPARE(g.cell(0, seen), QString("3"));
        // "-" removes the route the user sees under the cursor, and nothing of group 1.
        QStringList expected = ids();
        // ids starts at table row 1, so the entry for table row seen is at seen - 1. For example,
        // seen 3 gives removeAt(2).
        expected.removeAt(seen - 1);
        f.form->findChild<QPushButton*>("TeSpeedButton4")->click();
        QCOMPARE(ids(), expected);
        QVERIFY(ids().contains("2"));
        QVERIFY(!ids().contains("3"));
        // After the delete the view's cursor still matches the table's cursor row.
        QCOMPARE(routes->currentGridRow(), g.curRow());
    }

    void theServiceEntryViewFollowsTheClassSelection() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("srvClasses"));
        TGridView* classes = f.view("SrvClass_AdvStringGrid");
        TGridView* entries = f.view("Srv_AdvStringGrid");
        TStringGrid& g = *entries->grid();
        auto rowText = [&g](int row) {
            QStringList out;
            for (int c = 0; c < g.colCount(); ++c)
                out << g.cell(c, row);
            return out;
        };
        // These are the table rows behind the first two entries the view shows for class 1.
        const int firstShown = entries->gridModel()->gridRow(0);
        const int secondShown = entries->gridModel()->gridRow(1);
        QVERIFY(secondShown > 0);
        clickRow(entries, secondShown);
        QCOMPARE(g.curRow(), secondShown);
        // Selecting class 2 puts the entry cursor on its first entry, in the table and in the view.
        clickRow(classes, 2);
        QCOMPARE(classes->currentGridRow(), 2);
        QCOMPARE(entries->currentGridRow(), g.curRow());
        const int seen = entries->currentGridRow();
        // The entry cursor lands on neither of class 1's shown rows, and it becomes the view's
        // first row, so the view now shows class 2's entries.
        QVERIFY(seen != firstShown && seen != secondShown);
        QCOMPARE(entries->gridModel()->gridRow(0), seen);
        // The delete command clears the entry the user sees under the cursor, nothing of class 1.
        const QStringList before = rowText(seen), untouched = rowText(secondShown);
        // N5 is the delete action found on the entries view.
        auto* del = entries->findChild<QAction*>("N5");
        QVERIFY(del);
        del->trigger();
        // The row changes but stays in place, and the row of class 1 is untouched.
        QVERIFY(rowText(seen) != before);
        QCOMPARE(rowText(secondShown), untouched);
        QCOMPARE(entries->currentGridRow(), g.curRow());
    }

    void switchingTheLanguageKeepsTheLibraryAndRelabelsHeaders() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        const int telCol = WindowFixture::columnOf(*ports->grid(), 1, "8001");
        // The header is read through the view's model while the start language is active.
        const QString zhHeader = ports->model()->headerData(telCol, Qt::Horizontal).toString();
        const QString zhTab = f.form->tabs()->tabText(f.form->tabs()->indexOf(f.form->pages()->page("ports")));
        QCOMPARE(f.form->toolButton("Login")->text(), f.ws->str(78));

        f.form->setLanguage(1);
        QCOMPARE(f.ws->langId(), 1);
        const QString enHeader = ports->model()->headerData(telCol, Qt::Horizontal).toString();
        QVERIFY(enHeader != zhHeader);
        // After the switch the header the view shows is the grid's row-0 cell, so the headers
        // follow the table's header row.
        QCOMPARE(enHeader, ports->grid()->cell(telCol, 0));
        QVERIFY(f.form->tabs()->tabText(f.form->tabs()->indexOf(f.form->pages()->page("ports"))) != zhTab);
        QCOMPARE(f.form->toolButton("Login")->text(), f.ws->str(78));
        // In language 1 the Compare and Check buttons read as these plain captions.
        QCOMPARE(f.form->toolButton("Compare")->text(), QString("Compare"));
        QCOMPARE(f.form->toolButton("Check")->text(), QString("Check"));
        // The data and row count survive the switch, so the library is relabelled but not
        // replaced.
        QCOMPARE(ports->grid()->cell(telCol, 1), QString("8001"));
        QCOMPARE(ports->gridModel()->rowCount(), 3072);
        QVERIFY(f.form->tabs()->isVisible());
        QVERIFY(f.answers.messages.isEmpty());

        // Choosing the active language again does nothing.
        ports->grid()->setCell(telCol, 5, "7777");
        // The 7777 was set after the switch, so finding it still there shows that choosing the
        // same language did not reload the library.
        f.form->setLanguage(1);
        QCOMPARE(ports->grid()->cell(telCol, 5), QString("7777"));
    }

    void qtsOwnTextsFollowThePack() {
        // Message-box buttons and file-dialog labels come from Qt's translations of the pack's
        // language; English uses Qt's own texts.
        auto yes = [] {
            // A new box is built on each call, so the Yes text reflects the translators installed
            // at that moment.
            QMessageBox box;
            return box.addButton(QMessageBox::Yes)->text();
        };
        auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
        // The fixture starts in language 0, whose Yes button contains a Chinese character.
        WindowFixture f(0);
        f.start(f.sampleLibrary());
        QVERIFY2(yes().contains(QString::fromUtf8("是")), qPrintable(yes()));
        QVERIFY(lookIn() != QString("Look in:"));
        f.form->setLanguage(1);
        QCOMPARE(yes(), QString("&Yes"));
        // Language 1 uses Qt's untranslated texts, such as "&Yes" and "Look in:".
        QCOMPARE(lookIn(), QString("Look in:"));
        f.form->setLanguage(2);
        QVERIFY2(yes().contains(QString::fromUtf8("是")), qPrintable(yes()));
        QVERIFY(lookIn() != QString("Look in:"));
        // Closing the window leaves no translator behind.
        f.form.reset();
        // Resetting the form pointer destroys the window, and Qt's texts fall back to English.
        QCOMPARE(yes(), QString("&Yes"));
    }

    void unsavedEditsShowInTheCaptionAndAreReplacedOnlyWhenTheUserSaysYes_data() {
        // Each row names one way of replacing the open library, and all four run through the same
        // test body.
        QTest::addColumn<QString>("command");
        QTest::newRow("link") << "link";
        QTest::newRow("open") << "open";
        QTest::newRow("import") << "import";
        QTest::newRow("download") << "download";
    }
    void unsavedEditsShowInTheCaptionAndAreReplacedOnlyWhenTheUserSaysYes() {
        QFETCH(QString, command);
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        const QString archive = f.dir.path() + "/sample.ipzip";
        // The archive holds the library before any edit, and it is the file fed to commands that
        // ask for one.
        QVERIFY(f.ws->dataLib().exportLib(archive));
        TGridView* ports = f.view("AdvStringGrid1");
        TStringGrid& g = *ports->grid();
        const int telCol = WindowFixture::columnOf(g, 1, "8001");
        QVERIFY(!f.form->windowTitle().startsWith('*'));
        // Filters, cursor moves and another language are no edits.
        f.form->pages()->showAllPorts();
        ports->setCurrentGridCell(telCol, 9);
        f.form->setLanguage(0);
        f.form->setLanguage(1);
        // The caption is saved after the filter, cursor move and language round trip, so the
        // unsaved mark can be checked as exactly "*" before it.
        const QString caption = f.form->windowTitle();
        QVERIFY(!caption.startsWith('*'));

        // Its return value is not checked here, because the editor check just below covers a
        // failed open.
        ports->editGridCell(telCol, 7);
        auto* editor = qobject_cast<QLineEdit*>(ports->activeEditor());
        QVERIFY(editor);
        // selectAll makes the typed digits replace the old number instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, "64007");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits the editor from its event queue
        QCOMPARE(g.cell(telCol, 7), QString("64007"));
        // The caption gains exactly one leading "*".
        QCOMPARE(f.form->windowTitle(), "*" + caption);
        // A language change keeps the edit and the mark.
        f.form->setLanguage(2);
        QVERIFY(f.form->windowTitle().startsWith('*'));
        f.form->setLanguage(1);

        // run sends a link with the folder, takes the first entry of the Open or Download menu, or
        // clicks Import.
        auto run = [&] {
            if (command == "link")
                f.form->receiveLink(f.sampleLibrary());
            else if (command == "open")
                f.form->findChild<QMenu*>("OpenMenu")->actions()[0]->trigger();
            else if (command == "import")
                f.form->toolButton("Import")->click();
            else
                f.form->findChild<QMenu*>("DownloadMenu")->actions()[0]->trigger();
        };
        QVERIFY(f.ws->changes().isModified());
        // reset clears the record from earlier steps, and the single No answers the question about
        // the edits.
        f.answers.reset();
        f.answers.nextButtons.enqueue(IUserInterface::No);
        run();
        if (command == "download") {
            // Not logged in: the session says so before anything asks about the edits.
            QCOMPARE(f.answers.messageTexts(), QStringList{f.ws->str(590)});
            QCOMPARE(g.cell(telCol, 7), QString("64007"));
            return;
        }
        // Exactly one Yes/No question is asked and no file dialog follows the No, so the edit and
        // the mark stay.
        QCOMPARE(f.answers.messages.size(), 1);
        QCOMPARE(f.answers.messages[0].kind, IUserInterface::MsgKind::Question);
        QCOMPARE(f.answers.messages[0].buttons, IUserInterface::Yes | IUserInterface::No);
        QVERIFY(f.answers.dialogs.isEmpty());
        QCOMPARE(g.cell(telCol, 7), QString("64007"));
        QVERIFY(f.form->windowTitle().startsWith('*'));

        f.answers.reset();
        // Yes lets the replacement go ahead, and the queued archive answers a file dialog if the
        // command asks for one.
        f.answers.nextButtons.enqueue(IUserInterface::Yes);
        f.answers.nextFiles.enqueue(archive);
        run();
        QCOMPARE(f.answers.messages[0].kind, IUserInterface::MsgKind::Question);
        // The replaced library no longer holds 64007, and the mark is gone.
        QVERIFY(g.cell(telCol, 7) != QString("64007"));
        QVERIFY(!f.form->windowTitle().startsWith('*'));
        // Nothing unsaved now: the next replacement asks nothing.
        f.answers.reset();
        // No button is queued this time, and the loop shows that none of the raised messages was a
        // question.
        f.answers.nextFiles.enqueue(archive);
        run();
        for (const auto& m : f.answers.messages)
            QVERIFY(m.kind != IUserInterface::MsgKind::Question);
    }

    void aSaveClearsTheUnsavedMark() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        // Setting the voice text alone counts as an unsaved edit.
        f.form->pages()->voiceText()->setPlainText("edited");
        QVERIFY(f.form->windowTitle().startsWith('*'));
        // After SaveMenu's second entry the mark is cleared and the caption names local_libB.
        f.form->findChild<QMenu*>("SaveMenu")->actions()[1]->trigger();
        QVERIFY(!f.form->windowTitle().startsWith('*'));
        QVERIFY(f.form->windowTitle().contains("local_libB"));
    }

    void theArchiveDialogsUseThePackFiltersAndStartBesideTheLibrary() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        f.answers.reset();
        f.form->toolButton("Export")->click(); // cancelled: nothing written
        f.form->toolButton("Import")->click();
        // The export dialog is raised first and the import dialog second, each titled and filtered
        // by pack strings, in this order: titles 84 and 85, filters 113 and 112.
        QCOMPARE(f.answers.dialogs, (QStringList{f.ws->str(84), f.ws->str(85)}));
        QCOMPARE(f.answers.dialogFilters, (QStringList{f.ws->str(113), f.ws->str(112)}));
        // In language 1 the export filter text mentions library archives.
        QVERIFY(f.answers.dialogFilters[0].contains("library archives"));
        // The export offers an archive named after the library, beside its folder.
        QCOMPARE(QDir::cleanPath(f.answers.dialogDirs[0]),
                 QDir::cleanPath(f.programDir + "Data/local_libA.ipzip"));
    }

    void theProgressBoxDisablesTheWindowUntilItReachesHundred() {
        WindowFixture f;
        f.start();
        // Showing the progress box disables the form, and its position starts at 5.
        f.ui.progressShow("t", "x");
        QVERIFY(!f.form->isEnabled());
        QCOMPARE(f.ui.progressBox()->position(), 5);
        // A value below 100 keeps the form disabled.
        f.ui.progressSet(60);
        QVERIFY(!f.form->isEnabled());
        f.ui.progressSet(100);
        // At 100 the form is enabled again and the box is hidden.
        QVERIFY(f.form->isEnabled());
        QVERIFY(!f.ui.progressBox()->isVisible());
    }

    // Open library offers any folder, and the folders opened last come back in its recent list.
    void anyFolderOpensAndComesBackInTheRecentList() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        // The copy's folder name has a space and a trailing separator.
        const QString dir = f.dir.path() + "/site one/";
        QVERIFY(copyTree(f.sampleLibrary(), dir));
        // The chooser lambda answers the folder prompt with dir, so no dialog is shown.
        f.form->setFolderChooser([dir] { return dir; });
        auto* folder = f.form->findChild<QAction*>("OpenFolder");
        QVERIFY(folder && f.form->findChild<QMenu*>("OpenMenu")->actions().contains(folder));
        QCOMPARE(folder->text(), f.ws->str(1609));
        folder->trigger();
        QVERIFY2(f.form->windowTitle().contains(dir), qPrintable(f.form->windowTitle()));
        // The recent list puts the newest folder first and stores it in cleaned form, without the
        // trailing separator.
        QCOMPARE(f.form->recentLibraries().value(0), QDir::cleanPath(dir));
        QCOMPARE(f.form->recentLibraries().value(1), QDir::cleanPath(f.sampleLibrary()));

        f.form->openLink(f.sampleLibrary());
        QVERIFY(!f.form->windowTitle().contains(dir));
        auto* recent = f.form->findChild<QMenu*>("RecentMenu");
        QCOMPARE(recent->title(), f.ws->str(1610));
        // The test emits aboutToShow itself so the recent entries are present without popping up
        // the menu.
        emit recent->aboutToShow();
        QAction* again = nullptr;
        for (QAction* a : recent->actions())
            if (a->text() == QDir::toNativeSeparators(QDir::cleanPath(dir))) again = a;
        QVERIFY(again);
        again->trigger();
        QVERIFY(f.form->windowTitle().contains(dir));
    }

    // Ctrl+Tab / Ctrl+PgDn and Ctrl+Shift+Tab / Ctrl+PgUp change page while a grid has the focus.
    void pageKeysChangePage() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        QTabWidget* tabs = f.form->tabs();
        QCOMPARE(tabs->currentIndex(), 0);
        // The grid takes focus, and each key goes to whatever widget holds focus, as it would for
        // a user.
        f.view("AdvStringGrid1")->setFocus();
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers mods) {
            QWidget* at = QApplication::focusWidget();
            QVERIFY(at);
            QTest::keyClick(at, key, mods);
        };
        press(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        press(Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 2);
        press(Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tabs->currentIndex(), 0);
        press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        // Going back from the first page wraps round to the last one.
        QCOMPARE(tabs->currentIndex(), tabs->count() - 1);
    }

    // Delete empties the selected cells through their rules, as one undo step; a cell that cannot
    // be empty stops it and is named.
    void deleteEmptiesCellsThroughTheirRules() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        TStringGrid& g = *ports->grid();
        // sysCol maps a table field to its grid column.
        const int nameCol = f.ws->table<TPortTable>().sysCol(TPField::userName);
        const int classCol = f.ws->table<TPortTable>().sysCol(TPField::serviceCalss);
        int first = -1;
        // The search looks for a row r where three name cells in a row are editable and the class
        // cell is editable and not empty. The r + 2 < rowCount bound keeps r + 2 inside the grid.
        for (int r = 1; r + 2 < g.rowCount() && first < 0; ++r)
            if (g.rules()->canEdit(nameCol, r) && g.rules()->canEdit(nameCol, r + 1) && g.rules()->canEdit(nameCol, r + 2) &&
                g.rules()->canEdit(classCol, r) && !g.cell(classCol, r).isEmpty())
                first = r;
        QVERIFY(first > 0);
        for (int r = first; r < first + 3; ++r)
            g.setCell(nameCol, r, QString("name %1").arg(r));
        QCoreApplication::processEvents(); // the edit above is a step of its own
        const auto click = [ports](int col, int row, Qt::KeyboardModifiers mods) {
            const QModelIndex i = ports->gridModel()->indexOf(col, row);
            ports->scrollTo(i);
            QTest::mouseClick(ports->viewport(), Qt::LeftButton, mods, ports->visualRect(i).center());
        };
        // A click followed by a shift-click selects the three name cells.
        click(nameCol, first, Qt::NoModifier);
        click(nameCol, first + 2, Qt::ShiftModifier);
        QTest::keyClick(ports, Qt::Key_Delete);
        for (int r = first; r < first + 3; ++r)
            QCOMPARE(g.cell(nameCol, r), QString());
        // Emptying names raises no message.
        QVERIFY(f.answers.messages.isEmpty());
        QCoreApplication::processEvents();
        // A single Ctrl+Z brings back all three names, which shows the delete was recorded as one
        // undo step.
        QTest::keyClick(ports, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        for (int r = first; r < first + 3; ++r)
            QCOMPARE(g.cell(nameCol, r), QString("name %1").arg(r));

        // A service class cannot be emptied: nothing changes and the cell is named.
        const QString classBefore = g.cell(classCol, first);
        // A lone class cell is selected, and Delete must leave it as it was.
        click(classCol, first, Qt::NoModifier);
        QTest::keyClick(ports, Qt::Key_Delete);
        QCOMPARE(g.cell(classCol, first), classBefore);
        QCOMPARE(f.answers.messages.size(), 1);
        // The message starts with string 1613 and names the column by its row-0 header.
        QVERIFY2(f.answers.messages[0].text.startsWith(f.ws->str(1613)) &&
                     f.answers.messages[0].text.contains(g.cell(classCol, 0)),
                 qPrintable(f.answers.messages[0].text));
    }

    // The greeting is the pack's, in the language shown, until the first status replaces it.
    void theGreetingFollowsTheLanguage() {
        WindowFixture f(1);
        f.start();
        // In language 1 the greeting is string 1603, which is saved before the switch.
        QCOMPARE(f.form->statusLine()->text(), f.ws->str(1603));
        const QString english = f.ws->str(1603);
        f.form->setLanguage(0);
        QCOMPARE(f.form->statusLine()->text(), f.ws->str(1603));
        // Language 0 words the greeting differently.
        QVERIFY(f.form->statusLine()->text() != english);
        f.ui.statusText("now");
        // Once a status text replaces the greeting, a language switch leaves that text as it is.
        f.form->setLanguage(2);
        QCOMPARE(f.form->statusLine()->text(), QString("now"));
    }

    // A status already shown is worded again when the language is switched through the menu, with
    // the values it names kept: the line never shows the language left.
    void theStatusShownFollowsTheLanguage_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("saved") << "save";
        QTest::newRow("exported, naming the archive") << "export";
    }
    void theStatusShownFollowsTheLanguage() {
        QFETCH(QString, action);
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        const QString archive = f.dir.path() + "/out.ipzip";
        const auto expected = [&] {
            // expected is worked out again on each call, so it uses the language active at that
            // moment. The export wording fills string 1034 with the archive's native path.
            return action == "save" ? f.ws->str(584)
                                    : f.ws->lang()->format(1034, {QDir::toNativeSeparators(archive)});
        };
        if (action == "save") {
            // Ctrl+S sent to the form saves.
            QTest::keyClick(f.form.get(), Qt::Key_S, Qt::ControlModifier);
        } else {
            // The export is called on the data library directly, and it still sets the status
            // line.
            QVERIFY(f.ws->dataLib().exportLib(archive));
        }
        QCOMPARE(f.form->statusLine()->text(), expected());
        const QString english = expected();
        // After each menu entry switches the language, the status line matches the wording in that
        // language.
        for (const char* entry : {"N7", "N_Lan_Big5", "N8"}) {
            f.form->findChild<QAction*>(entry)->trigger();
            QCOMPARE(f.form->statusLine()->text(), expected());
        }
        // After the last entry the line reads as it did in the start language.
        QCOMPARE(f.form->statusLine()->text(), english);
        // Passing through Chinese it was not English.
        f.form->findChild<QAction*>("N7")->trigger();
        // The N7 entry leaves the line worded differently from the start language.
        QVERIFY(f.form->statusLine()->text() != english);
    }

    void closingAsksAndStoresTheLanguage() {
        // The form starts in language 2 with no library.
        WindowFixture f(2);
        f.start();
        f.answers.nextButtons.enqueue(IUserInterface::No);
        // No refuses the close, so close returns false, the question is string 1600 and the window
        // stays.
        QVERIFY(!f.form->close());
        QCOMPARE(f.answers.messageTexts(), QStringList{f.ws->str(1600)});
        QVERIFY(f.form->isVisible());
        f.answers.nextButtons.enqueue(IUserInterface::Yes);
        QVERIFY(f.form->close());
        TProfile ini;
        QVERIFY(ini.load(f.programDir + "ini/sys.ini"));
        // readInteger returns -1 when the key is missing, so a missing Lan entry fails; a stored 2
        // shows the language was saved on close.
        QCOMPARE(ini.readInteger("Sys", "Lan", -1), 2);
    }

    // Ctrl+S writes the open library back to its own folder; the caption keeps naming it.
    void ctrlSSavesBackToTheOpenLibrary() {
        WindowFixture f;
        // The library is copied so that saving does not touch the sample.
        const QString dir = f.dir.path() + "/mine/";
        QVERIFY(copyTree(f.sampleLibrary(), dir));
        f.start(dir);
        TGridView* ports = f.view("AdvStringGrid1");
        const int nameCol = f.ws->table<TPortTable>().sysCol(TPField::userName);
        ports->setCurrentGridCell(nameCol, 2);
        QVERIFY(ports->editGridCell(nameCol, 2));
        auto* editor = qobject_cast<QLineEdit*>(ports->activeEditor());
        QVERIFY(editor);
        editor->setText("Ctrl S");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits the editor from its event queue
        QVERIFY(f.form->windowTitle().startsWith('*'));
        f.answers.reset();
        QTest::keyClick(f.form.get(), Qt::Key_S, Qt::ControlModifier);
        // On failure, every recorded message is printed to show what was raised instead.
        QVERIFY2(f.answers.hasMessage(f.ws->str(584)), qPrintable(f.answers.messageTexts().join("\n")));
        QVERIFY(!f.form->windowTitle().startsWith('*'));
        QVERIFY(f.form->windowTitle().contains(dir));
        // The port table is saved as TP.csv in the library folder, and it must now hold the new
        // name.
        QFile tp(dir + "TP.csv");
        QVERIFY(tp.open(QIODevice::ReadOnly));
        QVERIFY(tp.readAll().contains("Ctrl S"));
        // The button's main part does the same; Save as writes where the user points.
        const QString other = f.dir.path() + "/other/";
        QDir().mkpath(other);
        f.form->setFolderChooser([other] { return other; });
        // Save as writes to the folder the chooser returns and names that folder in the caption.
        f.form->findChild<QAction*>("SaveAs")->trigger();
        QVERIFY(QFile::exists(other + "TP.csv"));
        QVERIFY(f.form->windowTitle().contains(other));
        // From then on the caption's folder is the one a plain save writes to.
        QVERIFY(ports->editGridCell(nameCol, 2));
        editor = qobject_cast<QLineEdit*>(ports->activeEditor());
        QVERIFY(editor);
        editor->setText("After save as");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QTest::keyClick(f.form.get(), Qt::Key_S, Qt::ControlModifier);
        const auto holds = [](const QString& file, const QByteArray& text) {
            QFile in(file);
            return in.open(QIODevice::ReadOnly) && in.readAll().contains(text);
        };
        // The new edit is written only to the Save as folder, and the first folder stays as it
        // was.
        QVERIFY(holds(other + "TP.csv", "After save as"));
        QVERIFY(!holds(dir + "TP.csv", "After save as"));
        QVERIFY(f.form->windowTitle().contains(other));
    }

    // Closing with unsaved edits offers Save / Discard / Cancel; Cancel keeps the window, Save
    // saves and closes.
    void closingWithUnsavedEditsOffersToSaveThem() {
        WindowFixture f;
        const QString dir = f.dir.path() + "/mine/";
        QVERIFY(copyTree(f.sampleLibrary(), dir));
        f.start(dir);
        f.form->pages()->voiceText()->setPlainText("edited before closing");
        QVERIFY(f.form->windowTitle().startsWith('*'));
        f.answers.reset();
        f.answers.nextButtons.enqueue(IUserInterface::Cancel);
        // Cancel keeps the window, so close returns false after a single question.
        QVERIFY(!f.form->close());
        QCOMPARE(f.answers.messages.size(), 1);
        // The question offers Save, Discard and Cancel together.
        QCOMPARE(f.answers.messages[0].buttons,
                 int(IUserInterface::Save | IUserInterface::Discard | IUserInterface::Cancel));
        QVERIFY(f.form->isVisible());
        f.answers.nextButtons.enqueue(IUserInterface::Save);
        QVERIFY(f.form->close());
        // The voice text is saved in hivr.cfg, so the Save answer wrote it before closing.
        QFile hivr(dir + "hivr.cfg");
        QVERIFY(hivr.open(QIODevice::ReadOnly));
        QVERIFY(hivr.readAll().contains("edited before closing"));
    }

    // Portable passwords show as stars until the page's check box shows them.
    void portablePasswordsAreMaskedUntilShown() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* v = f.view("AdvStringGrid_AuthPwd");
        v->grid()->setCell(2, 1, "4321");
        const QModelIndex at = v->gridModel()->indexOf(2, 1);
        // The four-character password "4321" shows as "****" through the view's model, while the
        // grid keeps the real value.
        QCOMPARE(v->model()->data(at).toString(), QString("****"));
        auto* show = f.form->findChild<QCheckBox*>("ShowPasswords");
        QVERIFY(show);
        // The check box is captioned with pack string 1037.
        QCOMPARE(show->text(), f.ws->str(1037));
        show->setChecked(true);
        QCOMPARE(v->model()->data(at).toString(), QString("4321"));
        show->setChecked(false);
        QCOMPARE(v->model()->data(at).toString(), QString("****"));
    }

    // Without a login a download says so at once, before any question about unsaved edits.
    void aDownloadWithoutLoginAsksNothingAboutEdits() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        f.form->pages()->voiceText()->setPlainText("edited");
        f.answers.reset();
        f.form->findChild<QMenu*>("DownloadMenu")->actions()[0]->trigger();
        // Without a login the download raises only string 590, before any question about the
        // edits.
        QCOMPARE(f.answers.messageTexts(), QStringList{f.ws->str(590)});
    }
};

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstMainForm)
#include "MainFormTest.moc"
