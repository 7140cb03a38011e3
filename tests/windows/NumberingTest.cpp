// The numbering dialog of the port grid's batch paste: the values it shows and the values struct it
// gives back (opened without a modal loop), and the numbers it leaves in the port grid when the
// menu command runs it (answered by a timer, so nothing waits for a person).
#include "Form_TPRecordPaste.h"
#include "TPortTable.h"
#include "TTP_Port_Type.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

namespace {

// Looks a dialog child up by its object name and returns null when no child of that type has the
// name. The callers use the result without a check, so every name passed below must exist in the
// dialog.
template <class T> T* child(QWidget* dlg, const char* name) {
    return dlg->findChild<T*>(QString::fromLatin1(name));
}

// Selecting everything first makes the typed digits replace the value instead of being inserted
// into it: a box showing 20 with 30 typed ends at 30, not 2030. Typing rather than setValue sends
// the digits through the spin box's own input handling, so its range applies as it would for a
// user. The 9999 case below relies on this.
void setSpin(QWidget* dlg, const char* name, int value) {
    QSpinBox* s = child<QSpinBox>(dlg, name);
    s->selectAll();
    QTest::keyClicks(s, QString::number(value));
}

// Works like setSpin for line edits. Typing emits textEdited and textChanged as user input would,
// which a setText call would not fully reproduce.
void setText(QWidget* dlg, const char* name, const QString& text) {
    QLineEdit* e = child<QLineEdit>(dlg, name);
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Runs `answer` on the dialog once the modal loop of the menu command has shown it. Whatever
// `answer` does, the dialog is closed afterwards (cancelled when `answer` left it open), and a
// second timer cancels it should it never be seen: the test cannot hang.
void answerDialog(Form_TPRecordPaste* dlg, std::function<void()> answer, bool* seen) {
    *seen = false;
    // A zero-delay timer fires from inside the event loop that the menu command's modal exec runs,
    // so it sees the dialog already open. Giving dlg as the context drops the call if the dialog
    // is destroyed first. `seen` records whether the dialog really was visible, and `answer` runs
    // only then.
    QTimer::singleShot(0, dlg, [dlg, answer, seen] {
        *seen = dlg->isVisible();
        if (*seen) answer();
        // Closing after `answer` covers answers that leave the dialog open, such as refused input,
        // so that exec returns and the menu command can finish.
        if (dlg->isVisible()) dlg->reject();
    });
    // This is the fallback for a first callback that found the dialog not yet visible: ten seconds
    // later it cancels the dialog so exec returns. When the dialog has already closed, it does
    // nothing.
    QTimer::singleShot(10000, dlg, [dlg] {
        if (dlg->isVisible()) dlg->reject();
    });
}

} // namespace

// Each slot builds its own WindowFixture on the sample library, so grid edits made in one slot are
// not carried into the next.
class TstNumbering : public QObject {
    Q_OBJECT
private slots:
    // Drives the dialog directly. It fills the dialog from a values struct, checks the widgets,
    // reads the struct back unchanged, then edits through the widgets and checks that readValues
    // reflects each edit.
    void theDialogShowsAndGivesBackItsValues() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        Form_TPRecordPaste* dlg = f.form->pages()->numberingDialog();
        QCOMPARE(dlg->windowTitle(), f.ws->str(875));

        TPortNumberingValues in;
        in.PortStart = 12;
        in.PortEnd = 20;
        in.InitTelNos = "6012";
        in.AddValue = 3;
        in.RepeatAction = TPortNumberingValues::Stop;
        in.TelNoAutocode = true;
        in.StartNum_VPNLong = "5550000";
        in.VPNLong_StepValue = 4;
        in.SIPNAME_StartNum = "9100";
        in.SIPName_StepValue = 5;
        // There are four captions and four flags. The list must show one item per caption, checked
        // according to the flag at the same index.
        in.fieldCaptions = QStringList{"a", "b", "c", "d"};
        in.fieldChecked = QVector<bool>{true, false, true, true};
        dlg->showValues(in);
        // show rather than exec keeps control in the test. A modal exec would block here until
        // someone closed the dialog.
        dlg->show(); // without a modal loop
        QVERIFY(QTest::qWaitForWindowExposed(dlg));

        QCOMPARE(child<QSpinBox>(dlg, "TeSpinEdit_PortStart")->value(), 12);
        QCOMPARE(child<QLineEdit>(dlg, "TeEdit_InitTelNos")->text(), QString("6012"));
        QVERIFY(child<QRadioButton>(dlg, "RepeatAction_Stop")->isChecked());
        QListWidget* list = child<QListWidget>(dlg, "TeListView_Fields");
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(1)->text(), QString("b"));
        // Item 1 is unchecked because fieldChecked[1] is false.
        QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);

        // A fresh struct, so every value compared below must have been written by readValues and
        // not left over from `in`.
        TPortNumberingValues out;
        dlg->readValues(out);
        QCOMPARE(out.PortStart, 12);
        QCOMPARE(out.PortEnd, 20);
        QCOMPARE(out.InitTelNos, QString("6012"));
        QCOMPARE(out.AddValue, 3);
        // RepeatAction comes back as an int, hence the cast of the enum value.
        QCOMPARE(out.RepeatAction, int(TPortNumberingValues::Stop));
        QVERIFY(out.TelNoAutocode);
        QCOMPARE(out.StartNum_VPNLong, QString("5550000"));
        QCOMPARE(out.VPNLong_StepValue, 4);
        QCOMPARE(out.SIPNAME_StartNum, QString("9100"));
        QCOMPARE(out.SIPName_StepValue, 5);
        QCOMPARE(out.fieldChecked, (QVector<bool>{true, false, true, true}));

        // What the user changes is what comes back.
        setSpin(dlg, "TeSpinEdit_PortEnd", 30);
        setText(dlg, "TeEdit_InitTelNos", "6100");
        setSpin(dlg, "TeSpinEdit_AddValue", 7);
        // These clicks go through the widgets' own click handling, so the radio group and checkbox
        // change state just as a mouse click would make them.
        child<QRadioButton>(dlg, "RepeatAction_SkipAhead")->click();
        child<QCheckBox>(dlg, "TeCheckBox_TelNoAutocode")->click();
        child<QPushButton>(dlg, "TeButton_DivertSelect")->click();
        dlg->readValues(out);
        QCOMPARE(out.PortEnd, 30);
        QCOMPARE(out.InitTelNos, QString("6100"));
        QCOMPARE(out.AddValue, 7);
        QCOMPARE(out.RepeatAction, int(TPortNumberingValues::SkipAhead));
        QVERIFY(!out.TelNoAutocode);
        QCOMPARE(out.fieldChecked, (QVector<bool>{false, true, false, false}));
        // Allselect checks every item whatever its state, so the half-checked list becomes all
        // true.
        child<QPushButton>(dlg, "TeButton_Allselect")->click();
        dlg->readValues(out);
        QCOMPARE(out.fieldChecked, (QVector<bool>{true, true, true, true}));
        // The port spin boxes keep to the 3072 ports.
        setSpin(dlg, "TeSpinEdit_PortEnd", 9999);
        dlg->readValues(out);
        QVERIFY(out.PortEnd <= TPortTable::kPortCount);
        // With no modal loop running, reject just hides the dialog.
        dlg->reject();
        QVERIFY(!dlg->isVisible());
    }

    // Copies port row 1, puts the cursor on row 200 in the telephone column and runs the batch
    // paste. A first number with a letter in it is refused with a message and the dialog stays
    // open; once the number is corrected, a second confirm closes the dialog and numbers port 200.
    void aFirstNumberThatIsNoNumberIsShownBeforeTheDialogCloses() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        TStringGrid& g = *ports->grid();
        const int telCol = f.ws->table<TPortTable>().sysCol(TPField::telNos);
        // copyPortRow copies the row under the cursor, so row 1 is the source. Moving the cursor
        // to row 200 afterwards makes port 200 the one the dialog offers.
        ports->setCurrentGridCell(telCol, 1);
        f.form->pages()->copyPortRow();
        ports->setCurrentGridCell(telCol, 200);
        Form_TPRecordPaste* dlg = f.form->pages()->numberingDialog();
        // The answer lambda captures these by reference. They outlive it because the timer fires
        // inside batchPastePorts, which returns only after the dialog has closed.
        bool seen = false, openAfterRefusal = false;
        QStringList shownBeforeClosing;
        answerDialog(
            dlg,
            [&] {
                setText(dlg, "TeEdit_InitTelNos", "80a1");
                QTest::mouseClick(child<QPushButton>(dlg, "Confirm_TeButton"), Qt::LeftButton);
                // Confirming "80a1" must leave the dialog open, and the message must already have
                // been shown at this point.
                openAfterRefusal = dlg->isVisible();
                shownBeforeClosing = f.answers.messageTexts();
                // Mended, it closes and numbers the port.
                setText(dlg, "TeEdit_InitTelNos", "66001");
                // Autocode is switched on so that the telephone number is taken from the dialog.
                child<QCheckBox>(dlg, "TeCheckBox_TelNoAutocode")->setChecked(true);
                QTest::mouseClick(child<QPushButton>(dlg, "Confirm_TeButton"), Qt::LeftButton);
            },
            &seen);
        f.form->pages()->batchPastePorts();
        QVERIFY(seen);
        QVERIFY(openAfterRefusal);
        // Exactly one message, and it quotes the refused text.
        QCOMPARE(shownBeforeClosing, QStringList{"'80a1' is not a valid integer value"});
        QVERIFY(!dlg->isVisible());
        // The successful confirm added no further message, so the list still equals what was
        // captured before the correction.
        QCOMPARE(f.answers.messageTexts(), shownBeforeClosing);
        // Start and end are both 200, so only that port receives 66001.
        QCOMPARE(g.cell(telCol, 200), QString("66001"));
    }

    // Numbers five ports through the menu command and checks what the dialog first showed, the
    // values it stored, and every numbered cell.
    void theMenuCommandNumbersThePortsOfTheDialog() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        TStringGrid& g = *ports->grid();
        TPortTable& table = f.ws->table<TPortTable>();
        const int telCol = table.sysCol(TPField::telNos);
        const int vpnCol = table.sysCol(TPField::VPN_Telnos_Long);
        const int sipCol = table.sysCol(TPField::VOIPUsername);
        // A first number whose five numbers clash with no port.
        int first = 0;
        for (int candidate : {7000, 66000, 93000, 55000, 44000}) {
            bool free = true;
            for (int i = 0; i < 5; ++i)
                free = free && table.checkRepeat_TelNos(QString::number(candidate + 2 * i)) < 0;
            if (free) {
                first = candidate;
                break;
            }
        }
        QVERIFY(first > 0);

        ports->setCurrentGridCell(telCol, 1);
        f.form->pages()->copyPortRow();
        ports->setCurrentGridCell(telCol, 100);
        // Snapshots taken before the paste: row 1's type for comparison, row 100's number, which
        // the dialog should offer, and row 105's number, just past the range, which must survive.
        const QString typeOf1 = g.cell(1, 1);
        const QString number100 = g.cell(telCol, 100);
        const QString number105 = g.cell(telCol, 105);

        Form_TPRecordPaste* dlg = f.form->pages()->numberingDialog();
        bool seen = false;
        int shownStart = 0, shownEnd = 0, fieldCount = 0;
        QString shownNumber;
        answerDialog(
            dlg,
            [&] {
                shownStart = child<QSpinBox>(dlg, "TeSpinEdit_PortStart")->value();
                shownEnd = child<QSpinBox>(dlg, "TeSpinEdit_PortEnd")->value();
                shownNumber = child<QLineEdit>(dlg, "TeEdit_InitTelNos")->text();
                fieldCount = child<QListWidget>(dlg, "TeListView_Fields")->count();
                // Ending at 104 gives the five ports 100 to 104, numbered from `first` in steps of
                // 2. The VPN long number starts at 5500 with step 10. The SIP name starts at 300
                // with its step left as shown, and the checks below expect increments of one.
                setSpin(dlg, "TeSpinEdit_PortEnd", 104);
                setText(dlg, "TeEdit_InitTelNos", QString::number(first));
                setSpin(dlg, "TeSpinEdit_AddValue", 2);
                child<QCheckBox>(dlg, "TeCheckBox_TelNoAutocode")->setChecked(true);
                // These two fields are line edits, so setText is used on them and not setSpin.
                setText(dlg, "TeSpinEdit_StartNum_VPNLong", "5500");
                setSpin(dlg, "TeSpinEdit_VPNLong_StepValue", 10);
                setText(dlg, "TeSpinEdit_SIPNAME_StartNum", "300");
                QTest::mouseClick(child<QPushButton>(dlg, "Confirm_TeButton"), Qt::LeftButton);
            },
            &seen);
        f.form->pages()->batchPastePorts();
        QVERIFY(seen);
        QVERIFY(!dlg->isVisible());
        // The dialog opened on the cursor's port with its number, and every field offered.
        QCOMPARE(shownStart, 100);
        QCOMPARE(shownEnd, 100);
        QCOMPARE(shownNumber, number100);
        QCOMPARE(fieldCount, g.colCount() - TPortNumberingValues::kFirstFieldColumn);

        // The values the dialog returned are kept on the table's copy buffer, where a later paste
        // can read them back.
        const TPortNumberingValues& v = table.copyBuffer().numberingValues();
        QCOMPARE(v.PortStart, 100);
        QCOMPARE(v.PortEnd, 104);
        QCOMPARE(v.InitTelNos, QString::number(first));
        QCOMPARE(v.AddValue, 2);
        QVERIFY(v.TelNoAutocode);
        // Row 100+i is checked. For i = 3 (row 103) that means telephone first+6, VPN long 5530
        // and SIP name 303, with the copied type in column 1.
        for (int i = 0; i < 5; ++i) {
            const int row = 100 + i;
            QCOMPARE(g.cell(telCol, row), QString::number(first + 2 * i));
            QCOMPARE(g.cell(1, row), typeOf1);
            // The VPN long number is checked only when the copied type is not SIPU; for that type
            // the test expects no particular value.
            if (table.vocabulary().typeCode(typeOf1) != TPType::SIPU)
                QCOMPARE(g.cell(vpnCol, row), QString::number(5500 + 10 * i));
            QCOMPARE(g.cell(sipCol, row), QString::number(300 + i));
        }
        // The range end 104 is inclusive, and row 105 keeps its old number.
        QCOMPARE(g.cell(telCol, 105), number105);
        QVERIFY(f.answers.messages.isEmpty());
    }

    // Cancelling the dialog numbers nothing, even after values have been typed. Under Stop, a
    // first number that already belongs to port 3 ends the run before port 200 changes, with one
    // message naming the clashing port and number.
    void stopEndsTheRunAtTheFirstClashAndCancelChangesNothing() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        TStringGrid& g = *ports->grid();
        const int telCol = f.ws->table<TPortTable>().sysCol(TPField::telNos);
        ports->setCurrentGridCell(telCol, 1);
        f.form->pages()->copyPortRow();
        ports->setCurrentGridCell(telCol, 200);
        Form_TPRecordPaste* dlg = f.form->pages()->numberingDialog();
        const QString before200 = g.cell(telCol, 200);

        // Cancel: nothing numbered.
        bool seen = false;
        answerDialog(
            dlg,
            [&] {
                setSpin(dlg, "TeSpinEdit_PortEnd", 210);
                setText(dlg, "TeEdit_InitTelNos", "7100");
                QTest::mouseClick(child<QPushButton>(dlg, "Cancel_TeButton"), Qt::LeftButton);
            },
            &seen);
        f.form->pages()->batchPastePorts();
        QVERIFY(seen);
        // The values typed before cancelling left no trace in port 200.
        QCOMPARE(g.cell(telCol, 200), before200);

        // Stop: the first number clashes with port 3's, the run ends there with the message.
        const QString taken = g.cell(telCol, 3);
        // Port 3 must have a number, or there would be nothing to clash with.
        QVERIFY(!taken.isEmpty());
        answerDialog(
            dlg,
            [&] {
                setSpin(dlg, "TeSpinEdit_PortEnd", 202);
                setText(dlg, "TeEdit_InitTelNos", taken);
                // Autocode and Stop together make the run check the typed number against the
                // existing ones and end at the first clash.
                child<QCheckBox>(dlg, "TeCheckBox_TelNoAutocode")->setChecked(true);
                child<QRadioButton>(dlg, "RepeatAction_Stop")->click();
                QTest::mouseClick(child<QPushButton>(dlg, "Confirm_TeButton"), Qt::LeftButton);
            },
            &seen);
        f.form->pages()->batchPastePorts();
        QVERIFY(seen);
        QCOMPARE(f.answers.messageTexts(),
                 QStringList{QString("自动编号时号码重复！端口号:%1,号码:%2").arg(g.cell(0, 3), taken)});
        QCOMPARE(g.cell(telCol, 200), before200);
        // The values the user confirmed are stored even though the run stopped at its first port.
        QCOMPARE(f.ws->table<TPortTable>().copyBuffer().numberingValues().RepeatAction, int(TPortNumberingValues::Stop));
    }

    // Copy port 9, select ports 300 to 303 with the mouse, batch paste from the menu: the dialog
    // offers the selected ports; numbered from 8300 with the VPN long number and SIP name starts
    // left empty, the four ports get port 9's VPN long number and SIP name, in the grid and in
    // the saved file, never a count from 0.
    void batchPasteOffersTheSelectionAndAnEmptyStartKeepsTheCopiedValues() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        TStringGrid& g = *ports->grid();
        TPortTable& table = f.ws->table<TPortTable>();
        const int telCol = table.sysCol(TPField::telNos);
        const int vpnCol = table.sysCol(TPField::VPN_Telnos_Long);
        const int sipCol = table.sysCol(TPField::VOIPUsername);
        // Port 9 as a port with both values set, and numbers 8300.. free.
        g.setCell(vpnCol, 9, "61009");
        g.setCell(sipCol, 9, "5009");
        // With autocode on, 8300 to 8303 must be free, or the run would meet a clash.
        for (int i = 0; i < 4; ++i)
            QVERIFY(table.checkRepeat_TelNos(QString::number(8300 + i)) < 0);
        // Scrolls first, because the visual rectangle of an off-screen row does not lie in the
        // viewport and the click would miss. Column 2 is clicked, and Shift extends the selection
        // from the previous click.
        auto clickRow = [ports](int row, Qt::KeyboardModifiers mods) {
            ports->scrollTo(ports->gridModel()->indexOf(2, row));
            const QRect r = ports->visualRect(ports->gridModel()->indexOf(2, row));
            QTest::mouseClick(ports->viewport(), Qt::LeftButton, mods, r.center());
        };
        QMenu* menu = f.form->pages()->portMenu();
        // Emits the context-menu request at the row's cell so that the page can enable the menu
        // for that position. The menu is then hidden and action i triggered directly, so no popup
        // loop blocks the test. The action must exist and be enabled.
        auto menuCommand = [&](int i, int row) {
            const QRect r = ports->visualRect(ports->gridModel()->indexOf(2, row));
            emit ports->customContextMenuRequested(r.center());
            QAction* a = menu->actions().value(i);
            QVERIFY(a && a->isEnabled());
            menu->hide();
            a->trigger();
        };
        clickRow(9, Qt::NoModifier);
        menuCommand(0, 9); // copy
        clickRow(300, Qt::NoModifier);
        clickRow(303, Qt::ShiftModifier);
        // Shift-clicking row 303 after row 300 selects the contiguous rows in between as well.
        QCOMPARE(ports->selectedGridRows(), (QList<int>{300, 301, 302, 303}));

        Form_TPRecordPaste* dlg = f.form->pages()->numberingDialog();
        bool seen = false;
        int shownStart = 0, shownEnd = 0;
        answerDialog(
            dlg,
            [&] {
                shownStart = child<QSpinBox>(dlg, "TeSpinEdit_PortStart")->value();
                shownEnd = child<QSpinBox>(dlg, "TeSpinEdit_PortEnd")->value();
                setText(dlg, "TeEdit_InitTelNos", "8300");
                child<QCheckBox>(dlg, "TeCheckBox_TelNoAutocode")->setChecked(true);
                // Each start field is emptied with select-all and Delete, so it is left blank
                // rather than holding a number.
                for (const char* name : {"TeSpinEdit_StartNum_VPNLong", "TeSpinEdit_SIPNAME_StartNum"}) {
                    child<QLineEdit>(dlg, name)->selectAll();
                    QTest::keyClick(child<QLineEdit>(dlg, name), Qt::Key_Delete);
                }
                QTest::mouseClick(child<QPushButton>(dlg, "Confirm_TeButton"), Qt::LeftButton);
            },
            &seen);
        menuCommand(2, 303); // batch paste with numbering
        QVERIFY(seen);
        // Start and end follow the first and last selected rows, not just the cursor row 303.
        QCOMPARE(shownStart, 300);
        QCOMPARE(shownEnd, 303);
        QVERIFY(f.answers.messages.isEmpty());
        for (int i = 0; i < 4; ++i) {
            // Telephone numbers run 8300, 8301, 8302 and 8303, while both blank starts leave port
            // 9's copied values on every port.
            QCOMPARE(g.cell(telCol, 300 + i), QString::number(8300 + i));
            QCOMPARE(g.cell(vpnCol, 300 + i), QString("61009"));
            QCOMPARE(g.cell(sipCol, 300 + i), QString("5009"));
        }

        // A start that is no number is refused before anything is numbered.
        const QString before = g.cell(sipCol, 301);
        answerDialog(
            dlg,
            [&] {
                setText(dlg, "TeSpinEdit_SIPNAME_StartNum", "x1");
                QTest::mouseClick(child<QPushButton>(dlg, "Confirm_TeButton"), Qt::LeftButton);
            },
            &seen);
        menuCommand(2, 303);
        QVERIFY(seen);
        // Only this message is expected. The dialog stays open after the refusal and is cancelled
        // by answerDialog.
        QCOMPARE(f.answers.messageTexts(), QStringList{"'x1' is not a valid integer value"});
        QCOMPARE(g.cell(sipCol, 301), before);

        // Saves into a new folder chosen by a replaced folder chooser. Answers are reset so that
        // messages from the paste do not count against the save.
        const QString dir = f.dir.path() + "/saved/";
        QDir().mkpath(dir);
        f.form->setFolderChooser([dir] { return dir; });
        f.answers.reset();
        QVERIFY(f.form->saveLibraryAs());
        QFile file(dir + "TP.csv");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        const QList<QByteArray> header = lines[0].trimmed().split(',');
        int vpnField = -1, sipField = -1;
        for (int i = 0; i < header.size(); ++i) {
            // Header names end in the field number padded to three digits: field number 7 would
            // match a name ending in "007".
            if (header[i].endsWith(QByteArray::number(TPField::VPN_Telnos_Long).rightJustified(3, '0'))) vpnField = i;
            if (header[i].endsWith(QByteArray::number(TPField::VOIPUsername).rightJustified(3, '0'))) sipField = i;
        }
        QVERIFY(vpnField > 0 && sipField > 0);
        int written = 0;
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.trimmed().split(',');
            // value() returns an empty array for missing fields, so blank lines give port 0 and
            // are skipped.
            const int port = fields.value(0).toInt();
            if (port < 300 || port > 303) continue;
            ++written;
            QCOMPARE(fields.value(vpnField), QByteArray("61009"));
            QCOMPARE(fields.value(sipField), QByteArray("5009"));
        }
        // Each of ports 300 to 303 must appear exactly once in the file.
        QCOMPARE(written, 4);
    }
};

QTEST_MAIN(TstNumbering)
#include "NumberingTest.moc"
