// The generic grid model: visible rows only, header row, hidden columns, per-cell updates,
// masked passwords and colours, checked by Qt's model tester.
#include "TGridModel.h"
#include "TGridView.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

class Rules : public IGridRules {
public:
    bool isPasswordCell(int col, int row) override { return col == 2 && row > 0; }
    TColor cellColor(int col, int row) override {
        return col == 1 && row == 2 ? 0xFFFF0000 : TColors::Default;
    }
};

// Builds a 4-by-6 grid with row 0 as the header, so a model over it shows 5 rows; column 3 gets
// width 0, which a view takes as hidden.
void fill(TStringGrid& g) {
    g.setSize(4, 6);
    g.setRowTexts(0, {"No", "Type", "Pwd", "Hidden"});
    g.setRowTexts(1, {"1", "ALU", "abc", "x"});
    g.setRowTexts(2, {"2", "SIPU", "", "x"});
    g.setRowTexts(3, {"3", "ALU", "secret", "x"});
    g.setRowTexts(4, {"4", "", "", "x"});
    g.setRowTexts(5, {"5", "ALU", "", "x"});
    g.setColWidth(3, 0);
}

} // namespace

class TstGridModel : public QObject {
    Q_OBJECT
private slots:
    // The tester is attached before fill() so every signal from sizing, filtering, inserting and
    // removing rows passes its checks, not just the final state.
    void passesTheModelTesterThroughFilterAndEdits() {
        TStringGrid g;
        Rules rules;
        g.setRules(&rules);
        TGridModel m(&g);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(g);
        g.setFilter({{1, "ALU"}});
        g.setCell(1, 2, "ALU");
        g.setCell(1, 1, "SIPU");
        g.insertRow(3);
        g.removeRow(1);
        g.clearFilter();
        g.setCell(0, 0, "Port");
        // With the filter cleared every data row is shown; the header row is never a model row,
        // hence the minus one.
        QCOMPARE(m.rowCount(), g.rowCount() - 1);
    }

    void showsOnlyTheRowsThatPassTheFilter() {
        TStringGrid g;
        TGridModel m(&g);
        fill(g);
        // Six grid rows less the header row give 5.
        QCOMPARE(m.rowCount(), 5);
        g.setFilter({{1, "ALU"}});
        QCOMPARE(m.rowCount(), 3);
        // gridRow maps a shown row to its grid row; modelRow gives -1 for grid row 2 because its
        // type "SIPU" fails the filter.
        QCOMPARE(m.gridRow(0), 1);
        QCOMPARE(m.gridRow(1), 3);
        QCOMPARE(m.gridRow(2), 5);
        QCOMPARE(m.modelRow(2), -1);
        // Model row 1 is grid row 3, whose first cell holds "3".
        QCOMPARE(m.data(m.index(1, 0)).toString(), QString("3"));
        // An empty condition keeps the rows whose cell is empty.
        g.setFilter({{1, ""}});
        // Only grid row 4 has an empty type cell.
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.gridRow(0), 4);
    }

    void changingAFilteredCellShowsOrHidesItsRow() {
        TStringGrid g;
        TGridModel m(&g);
        fill(g);
        g.setFilter({{1, "ALU"}});
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        // Row 2 now passes, so rows 1, 2, 3 and 5 are shown, and the change comes as a single
        // reset.
        g.setCell(1, 2, "ALU");
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(resets.size(), 1);
        g.setCell(1, 1, "SIPU");
        // Row 1 drops out, leaving rows 2, 3 and 5, so model row 0 is grid row 2.
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(m.gridRow(0), 2);
    }

    void aCellChangeIsOneDataChangedNotAReset() {
        TStringGrid g;
        TGridModel m(&g);
        fill(g);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QSignalSpy headers(&m, &QAbstractItemModel::headerDataChanged);
        // Grid row 3 is model row 2 once the header is taken off, so there is one dataChanged at
        // index(2, 0).
        g.setCell(0, 3, "33");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex(), m.index(2, 0));
        QCOMPARE(resets.size(), 0);
        // A change to row 0 goes out as a header change, not as data.
        g.setCell(1, 0, "Kind");
        QCOMPARE(headers.size(), 1);
        QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QString("Kind"));
        // A batch that keeps the rows shown ends in one change over the whole grid, not a reset,
        // so a view keeps its place and its open editor.
        g.beginUpdate();
        for (int r = 1; r < g.rowCount(); ++r)
            g.setCell(0, r, "x");
        g.endUpdate();
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changed.size(), 2);
        // The second dataChanged spans the whole model, from (0, 0) to the last row and column.
        QCOMPARE(changed[1][0].toModelIndex(), m.index(0, 0));
        QCOMPARE(changed[1][1].toModelIndex(), m.index(m.rowCount() - 1, m.columnCount() - 1));
        // A batch that changes the rows shown ends in one reset.
        g.beginUpdate();
        // Appending a row changes how many rows are shown, so endUpdate resets instead of sending
        // dataChanged.
        g.appendRow();
        g.setCell(0, g.rowCount() - 1, "9");
        g.endUpdate();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(m.rowCount(), g.rowCount() - 1);
    }

    void masksPasswordsAndShowsColours() {
        TStringGrid g;
        Rules rules;
        g.setRules(&rules);
        TGridModel m(&g);
        fill(g);
        // Model row 2 is grid row 3; display shows a mask for "secret", while the edit role
        // returns the real text so an editor opens on it.
        QCOMPARE(m.data(m.index(2, 2)).toString(), QString("******"));
        QCOMPARE(m.data(m.index(2, 2), Qt::EditRole).toString(), QString("secret"));
        // Model (1, 1) is grid column 1, row 2, the one cell Rules colours red.
        QCOMPARE(m.data(m.index(1, 1), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
        // Colours set through cellInfo on grid cell (0, 1) show at model index (0, 0).
        g.cellInfo(0, 1).fillColor = 0xFF00FF00;
        g.cellInfo(0, 1).fontColor = 0xFF0000FF;
        QCOMPARE(m.data(m.index(0, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::green));
        QCOMPARE(m.data(m.index(0, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
        // Grid cell (1, 1) gets TColors::Default from Rules, which the model reports as no
        // background at all.
        QVERIFY(!m.data(m.index(0, 1), Qt::BackgroundRole).isValid());
    }

    void theViewHidesZeroWidthColumnsAndFollowsWidthChanges() {
        TStringGrid g;
        fill(g);
        TGridView v;
        v.setGrid(&g);
        // The zero width that fill() gave column 3 hides it as soon as the grid is attached.
        QVERIFY(v.isColumnHidden(3));
        QVERIFY(!v.isColumnHidden(0));
        g.setColWidth(0, 0);
        QVERIFY(v.isColumnHidden(0));
        g.setColWidth(3, 80);
        QVERIFY(!v.isColumnHidden(3));
        // The last column also takes what the view has left beside the others.
        QVERIFY(v.columnWidth(3) >= 80);
        g.setColWidth(2, 90);
        // A column that is not the last keeps exactly the width the grid gives it.
        QCOMPARE(v.columnWidth(2), 90);
    }

    void columnsFitTheirTextsAndKeepTheWidthTheUserGives() {
        QTemporaryDir dir;
        QSettings settings(dir.filePath("window.ini"), QSettings::IniFormat);
        TStringGrid g;
        fill(g);
        const QString longHeader = "A header much wider than sixty-four pixels";
        const QString longText = "a cell text wider than the default column";
        g.setCell(1, 0, longHeader);
        g.setCell(2, 3, longText);
        TGridView v;
        v.setObjectName("Kinds");
        v.setSettings(&settings);
        v.setGrid(&g);
        // Fitted columns are at least the header's size hint and wider than their longest text,
        // header included.
        QVERIFY(v.columnWidth(1) >= v.horizontalHeader()->sectionSizeHint(1));
        QVERIFY(v.columnWidth(1) > v.fontMetrics().horizontalAdvance(longHeader));
        QVERIFY(v.columnWidth(2) > v.fontMetrics().horizontalAdvance(longText));
        // The user widens a column: it keeps that width over a reset of the grid, and another view
        // of that name (the next run) starts with it; a view of another name does not.
        v.horizontalHeader()->resizeSection(0, 222);
        g.beginUpdate();
        g.appendRow();
        g.endUpdate();
        // The width the user gave survives the reset that endUpdate sends.
        QCOMPARE(v.columnWidth(0), 222);
        settings.sync();
        QSettings again(dir.filePath("window.ini"), QSettings::IniFormat);
        TGridView next;
        next.setObjectName("Kinds");
        next.setSettings(&again);
        next.setGrid(&g);
        // Widths are stored under the view's object name, so only a view named "Kinds" reads 222
        // back.
        QCOMPARE(next.columnWidth(0), 222);
        TGridView other;
        other.setObjectName("Other");
        other.setSettings(&again);
        other.setGrid(&g);
        QVERIFY(other.columnWidth(0) < 222);
    }

    void detachesFromTheGridWhenDestroyed() {
        TStringGrid g;
        fill(g);
        { TGridModel m(&g); }
        g.setCell(0, 1, "still fine");
        g.setRowCount(3);
        QCOMPARE(g.cell(0, 1), QString("still fine"));
    }
};

QTEST_MAIN(TstGridModel)
#include "GridModelTest.moc"
