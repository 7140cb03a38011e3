// The find bar of the grid pages: Ctrl+F on the page's grid, next and previous with the count,
// going round the ends, Esc, and on the port page the ports the type filter hides.
#include "TFindBar.h"
#include "TPortTable.h"
#include "TTP_Port_Type.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

void find(TFindBar* bar, const QString& text) {
    bar->field()->selectAll();
    QTest::keyClicks(bar->field(), text);
}

} // namespace

class TstFindBar : public QObject {
    Q_OBJECT
private slots:
    void findsNextAndPreviousRoundTheEnds() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        TGridView* ports = f.view("AdvStringGrid1");
        TStringGrid& g = *ports->grid();
        const int telCol = f.ws->table<TPortTable>().sysCol(TPField::telNos);
        for (int port : {300, 1200, 2900})
            g.setCell(telCol, port, QString("55509%1").arg(port));
        ports->setFocus();
        ports->setCurrentGridCell(telCol, 1);

        TFindBar* bar = f.form->findBar();
        QVERIFY(bar->isHidden());
        QTest::keyClick(ports, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->target(), ports);
        QVERIFY(bar->field()->hasFocus());
        find(bar, "55509");
        QCOMPARE(bar->statusText(), QString("- of 3"));
        QTest::keyClick(bar->field(), Qt::Key_Return);
        QCOMPARE(ports->currentGridRow(), 300);
        QCOMPARE(ports->currentGridCol(), telCol);
        QCOMPARE(bar->statusText(), QString("1 of 3"));
        // The port labels follow the found port, as when the user moves there.
        QVERIFY(f.form->pages()->currentPortLabels()[0].endsWith(":300"));
        QTest::mouseClick(bar->findChild<QPushButton*>("FindNext"), Qt::LeftButton);
        QCOMPARE(ports->currentGridRow(), 1200);
        QTest::keyClick(bar->field(), Qt::Key_Return);
        QCOMPARE(ports->currentGridRow(), 2900);
        QCOMPARE(bar->statusText(), QString("3 of 3"));
        QVERIFY(ports->viewport()->rect().contains(ports->visualRect(ports->currentIndex()).center()));
        QTest::keyClick(bar->field(), Qt::Key_Return);
        QCOMPARE(ports->currentGridRow(), 300);
        QCOMPARE(bar->statusText(), QString("1 of 3 (wrapped)"));
        QTest::mouseClick(bar->findChild<QPushButton*>("FindPrevious"), Qt::LeftButton);
        QCOMPARE(ports->currentGridRow(), 2900);
        QCOMPARE(bar->statusText(), QString("3 of 3 (wrapped)"));
        QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(ports->currentGridRow(), 1200);

        find(bar, "no such text");
        QCOMPARE(bar->statusText(), QString("No match"));
        QVERIFY(!bar->findNext());
        QCOMPARE(ports->currentGridRow(), 1200);

        // Esc closes the bar and gives the grid the focus back.
        QTest::keyClick(bar->field(), Qt::Key_Escape);
        QVERIFY(bar->isHidden());
        QVERIFY(ports->hasFocus());
        QVERIFY(f.answers.messages.isEmpty());
    }

    void findsPortsTheTypeFilterHidesAndSaysSo() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        TGridView* ports = f.view("AdvStringGrid1");
        TStringGrid& g = *ports->grid();
        const int telCol = f.ws->table<TPortTable>().sysCol(TPField::telNos);
        // Show only the ports of port 1's type; mark a port of another type.
        QComboBox* filter = f.form->pages()->portTypeFilter();
        const int typeItem = filter->findText(g.cell(1, 1));
        QVERIFY(typeItem > 1);
        filter->setCurrentIndex(typeItem);
        emit filter->activated(typeItem);
        int other = 2;
        while (other <= TPortTable::kPortCount && g.cell(1, other) == g.cell(1, 1))
            ++other;
        QVERIFY(other <= TPortTable::kPortCount);
        QVERIFY(!g.isRowVisible(other));
        g.setCell(telCol, other, "4440777");
        g.setCell(telCol, 1, "4440778");

        ports->setFocus();
        ports->setCurrentGridCell(0, 1);
        QTest::keyClick(ports, Qt::Key_F, Qt::ControlModifier);
        TFindBar* bar = f.form->findBar();
        find(bar, "444077");
        QCOMPARE(bar->statusText(), QString("- of 2; 1 of them in ports hidden by the port-type filter"));
        QVERIFY(bar->findNext());
        QCOMPARE(ports->currentGridRow(), 1);
        QCOMPARE(filter->currentIndex(), typeItem);
        // The next match is a hidden port: the filter is lifted to show it, and the bar says so.
        QVERIFY(bar->findNext());
        QCOMPARE(ports->currentGridRow(), other);
        QCOMPARE(filter->currentIndex(), 0);
        QVERIFY(g.isRowVisible(other));
        QVERIFY(bar->statusText().contains("hidden by the port-type filter: all ports are shown"));
    }

    void findsInTheGridOfThePageShown() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        // A page without a grid has nothing to find in.
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("sysCfg"));
        f.form->openFindBar();
        QVERIFY(f.form->findBar()->isHidden());

        f.form->tabs()->setCurrentWidget(f.form->pages()->page("functions"));
        TGridView* fun = f.view("Fun_AdvStringGrid");
        f.form->openFindBar();
        TFindBar* bar = f.form->findBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->target(), fun);
        const QString code = fun->grid()->cell(1, 7);
        QVERIFY(!code.isEmpty());
        find(bar, code);
        QVERIFY(bar->findNext());
        QCOMPARE(fun->grid()->cell(fun->currentGridCol(), fun->currentGridRow()), code);
        // On the route page the grid the user is in is searched.
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("routes"));
        TGridView* routes = f.view("Rtn_AdvStringGrid");
        routes->setFocus();
        f.form->openFindBar();
        QCOMPARE(bar->target(), routes);
        // Another page moves the bar to its grid.
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("abd"));
        QCOMPARE(bar->target(), f.view("AdvStringGrid_ABD"));
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("hivr"));
        QVERIFY(bar->isHidden());
    }
};

QTEST_MAIN(TstFindBar)
#include "FindBarTest.moc"
