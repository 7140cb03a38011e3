// Editing through the generic delegate and view: editors chosen by the rules, a refused text keeps
// the editor open with the table's message, an accepted one is written and reported, cursor moves
// reach the rules.
#include "TGridDelegate.h"
#include "TGridModel.h"
#include "TGridView.h"
#include "TRecordingUi.h"
#include "TWidgetUi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace {

// Rules the view consults: row 0 and column 0 are never editable, and every call is recorded in
// the public members below so each test can check what reached the rules and in which order.
class Rules : public IGridRules {
public:
    bool canEdit(int col, int row) override { return row > 0 && col != 0; }
    // Column 2 gets a fixed combo and column 3 a spin box from 1 to 32; any other column keeps the
    // default EditorSpec, which gives column 1 the line editor the first test uses.
    EditorSpec editor(int col, int) override {
        EditorSpec s;
        if (col == 2) {
            s.kind = EditorKind::Combo;
            s.items = {"", "ALU", "SIPU"};
        } else if (col == 3) {
            s.kind = EditorKind::Spin;
            s.spinMin = 1;
            s.spinMax = 32;
        }
        return s;
    }
    bool isPasswordCell(int col, int row) override { return col == 4 && row > 0; }
    // Counts each call. In column 1 a text starting with '*' is refused with its message, so "*12"
    // gives "bad number *12". Otherwise the text is trimmed in place, so " 8100 " is written as
    // "8100"; the empty result accepts it.
    ValidateResult validate(int col, int, QString& text) override {
        ++validations;
        if (col == 1 && text.startsWith('*')) return {false, "bad number " + text, QString()};
        if (col == 1) text = text.trimmed();
        return {};
    }
    void cellEdited(int col, int row) override { edited << QPoint(col, row); }
    void comboPicked(int col, int row, int index, const QString& text) override {
        picked << QString("%1,%2,%3,%4").arg(col).arg(row).arg(index).arg(text);
    }
    void cellChanging(int fc, int fr, int tc, int tr) override {
        moves << QString("%1,%2>%3,%4").arg(fc).arg(fr).arg(tc).arg(tr);
    }
    // Only row 4 is refused, which the cursor test uses to show that the cursor stays on row 3.
    bool rowChanging(int, int toRow) override {
        rows << toRow;
        return toRow != 4;
    }
    int validations = 0;
    QList<QPoint> edited;
    QStringList picked, moves;
    QList<int> rows;
};

// Members are built in declaration order and destroyed in reverse, so the view goes before the ui,
// rules and grid it points to.
struct Fixture {
    // Five columns and six rows: a header row and five data rows.
    TStringGrid grid{5, 6};
    Rules rules;
    TRecordingUi answers;
    TWidgetUi ui;
    TGridView view;
    Fixture() {
        ui.setAnswers(&answers);
        grid.setRowTexts(0, {"No", "Number", "Type", "Class", "Pwd"});
        for (int r = 1; r < 6; ++r)
            grid.setRowTexts(r, {QString::number(r), QString::number(8000 + r), "ALU", "1", "abc"});
        grid.setRules(&rules);
        view.setUi(&ui);
        view.setGrid(&grid);
        view.resize(600, 300);
        view.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&view), "view not exposed");
        // Starting at column 1, row 1 makes the first move the rules see "1,1>2,3".
        view.setCurrentGridCell(1, 1);
    }
};

} // namespace

class TstGridDelegate : public QObject {
    Q_OBJECT
private slots:
    void aRefusedTextKeepsTheEditorOpenWithTheMessage() {
        Fixture f;
        QVERIFY(f.view.editGridCell(1, 2));
        auto* editor = qobject_cast<QLineEdit*>(f.view.activeEditor());
        QVERIFY(editor);
        editor->setText("*12");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits on Enter through a queued call
        QVERIFY(f.answers.hasMessage("bad number *12"));
        // The refusal keeps the same editor with its text. The cell is unchanged and cellEdited is
        // not called.
        QCOMPARE(f.view.activeEditor(), editor);
        QCOMPARE(editor->text(), QString("*12"));
        QCOMPARE(f.grid.cell(1, 2), QString("8002"));
        QVERIFY(f.rules.edited.isEmpty());
        // Clicking elsewhere does not slip the refused text in either.
        f.view.setCurrentIndex(f.view.gridModel()->indexOf(1, 4));
        QCOMPARE(f.view.activeEditor(), editor);
        QCOMPARE(f.grid.cell(1, 2), QString("8002"));
        // A corrected text goes in, as the rules changed it, and the editor closes.
        editor->setText(" 8100 ");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits on Enter through a queued call
        QCOMPARE(f.grid.cell(1, 2), QString("8100"));
        QCOMPARE(f.rules.edited, QList<QPoint>{QPoint(1, 2)});
        QVERIFY(!f.view.activeEditor());
        // One message is the refusal and the other comes with the accepted edit.
        QCOMPARE(f.answers.messages.size(), 2);
    }

    void theRulesChooseTheEditor() {
        Fixture f;
        QVERIFY(!f.view.editGridCell(0, 1)); // canEdit refuses column 0
        QVERIFY(f.view.editGridCell(2, 1));
        auto* combo = qobject_cast<QComboBox*>(f.view.activeEditor());
        QVERIFY(combo);
        // Three items, counting the empty first one.
        QCOMPARE(combo->count(), 3);
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->currentText(), QString("ALU"));
        combo->setCurrentIndex(2);
        // activated is emitted by hand because setCurrentIndex alone does not emit it. The pick is
        // reported as column 2, row 1, index 2, "SIPU", written to the cell, and the editor
        // closes.
        emit combo->activated(2);
        QCOMPARE(f.rules.picked, QStringList{"2,1,2,SIPU"});
        QCOMPARE(f.grid.cell(2, 1), QString("SIPU"));
        QVERIFY(!f.view.activeEditor());

        QVERIFY(f.view.editGridCell(3, 1));
        auto* spin = qobject_cast<QSpinBox*>(f.view.activeEditor());
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), 1);
        QCOMPARE(spin->maximum(), 32);
        // 40 is above the maximum, so the spin box clamps it and 32 is written.
        spin->setValue(40);
        QTest::keyClick(spin, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(f.grid.cell(3, 1), QString("32"));

        QVERIFY(f.view.editGridCell(4, 1));
        auto* pwd = qobject_cast<QLineEdit*>(f.view.activeEditor());
        QVERIFY(pwd);
        QCOMPARE(pwd->echoMode(), QLineEdit::Password);
        // The model shows "***" for the stored "abc" instead of the text itself.
        QCOMPARE(f.view.model()->data(f.view.gridModel()->indexOf(4, 1)).toString(), QString("***"));
    }

    void cursorMovesReachTheRulesAndARefusedRowKeepsTheCursor() {
        Fixture f;
        f.rules.rows.clear();
        f.rules.moves.clear();
        f.view.setCurrentIndex(f.view.gridModel()->indexOf(2, 3));
        QCOMPARE(f.rules.rows, QList<int>{3});
        QCOMPARE(f.rules.moves, QStringList{"1,1>2,3"});
        QCOMPARE(f.grid.curRow(), 3);
        QCOMPARE(f.grid.curCol(), 2);
        f.view.setCurrentIndex(f.view.gridModel()->indexOf(2, 4)); // the rules keep the cursor off row 4
        QCOMPARE(f.view.currentGridRow(), 3);
        QCOMPARE(f.grid.curRow(), 3);
    }

    void selectedRowsAreGridRowsInOrder() {
        Fixture f;
        // The filter hides grid row 2, so the view's rows are grid rows 1, 3, 4 and 5 and view row
        // 2 is grid row 4. Rows come back in grid order whatever order they were selected in.
        f.grid.setFilter({{0, "!\"2\""}});
        f.view.selectRow(2); // grid row 4
        f.view.selectionModel()->select(f.view.gridModel()->indexOf(0, 1),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(f.view.selectedGridRows(), (QList<int>{1, 4}));
    }
};

QTEST_MAIN(TstGridDelegate)
#include "GridDelegateTest.moc"
