// The pages of the main window as a user meets them at the default size: reaching every page by
// its tab, edits that keep the user's place, the grids' popup commands, readable columns.
#include "TCompareCommands.h"
#include "TCompare_Form.h"
#include "TManage_DataLib.h"
#include "TPortTable.h"
#include "TProfile.h"
#include "WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The tab bar's scroll arrow pointing `arrow`, or nullptr when the bar has none.
QToolButton* scrollArrow(QTabBar* bar, Qt::ArrowType arrow) {
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        if (b->arrowType() == arrow) return b;
    return nullptr;
}

// Clicks the first shown column of a grid row, as the user selects a row.
void clickRow(TGridView* v, int row) {
    int col = v->grid()->fixedCols();
    while (col < v->grid()->colCount() && v->isColumnHidden(col))
        ++col;
    const QModelIndex i = v->gridModel()->indexOf(col, row);
    QVERIFY(i.isValid());
    v->scrollTo(i);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
}

QStringList rowTexts(const TStringGrid& g, int row, int from, int to) {
    QStringList out;
    for (int c = from; c <= to; ++c)
        out << g.cell(c, row);
    return out;
}

// The system configuration file of a library folder, whatever the case of its name.
QString sysCfgValue(const QString& folder, const QString& key) {
    const QStringList files = QDir(folder).entryList({QStringLiteral("sys.cfg")}, QDir::Files);
    TProfile p;
    if (files.isEmpty() || !p.load(folder + QLatin1Char('/') + files.first()))
        return QStringLiteral("(none)");
    return p.readString(QStringLiteral("SYSDB"), key);
}

// The part of the bar where tabs can be clicked (not under the scroll arrows).
QRect clickableArea(QTabBar* bar) {
    QRect area = bar->rect();
    for (Qt::ArrowType a : {Qt::LeftArrow, Qt::RightArrow})
        if (QToolButton* b = scrollArrow(bar, a); b && b->isVisible())
            area.setRight(qMin(area.right(), b->geometry().left() - 1));
    return area;
}

} // namespace

class TstMainPages : public QObject {
    Q_OBJECT
private slots:
    void everyPageIsReachedByClickingItsTab_data() {
        QTest::addColumn<int>("lang");
        QTest::newRow("zh_CN") << 0;
        QTest::newRow("en") << 1;
        QTest::newRow("zh_TW") << 2;
    }
    void everyPageIsReachedByClickingItsTab() {
        QFETCH(int, lang);
        WindowFixture f(lang);
        f.start(f.sampleLibrary());
        QCOMPARE(f.form->size(), QSize(1180, 760));
        QTabWidget* tabs = f.form->tabs();
        QTabBar* bar = tabs->tabBar();
        // Forward through every tab, then back again: each is clicked where the user sees it,
        // using the scroll arrows when the bar is too narrow to show it.
        QList<int> order;
        const int shown = f.form->pages()->shownPageCount();
        for (int i = 0; i < shown; ++i)
            order << i;
        for (int i = shown - 2; i >= 0; --i)
            order << i;
        for (int i : order) {
            for (int n = 0; n < tabs->count() && !clickableArea(bar).contains(bar->tabRect(i).center());
                 ++n) {
                const bool right = bar->tabRect(i).center().x() > clickableArea(bar).center().x();
                QToolButton* arrow = scrollArrow(bar, right ? Qt::RightArrow : Qt::LeftArrow);
                QVERIFY2(arrow && arrow->isVisible() && arrow->isEnabled(),
                         qPrintable(QString("tab %1 is out of view and cannot be scrolled to").arg(i)));
                QTest::mouseClick(arrow, Qt::LeftButton);
            }
            QVERIFY2(clickableArea(bar).contains(bar->tabRect(i).center()),
                     qPrintable(QString("tab %1 stays out of view").arg(i)));
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            QCOMPARE(tabs->currentIndex(), i);
            QVERIFY(f.form->pages()->pages().at(i)->isVisible());
        }
        // The pages that are never shown have no tab at all.
        QCOMPARE(tabs->count(), shown);
    }

    void pickingAPortTypeKeepsThePlaceAndStampsTheVersion() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        // Qt's complaint when the model was reset under the open editor.
        QTest::failOnWarning(QRegularExpression("commitData called with an editor"));
        TGridView* v = f.view("AdvStringGrid1");
        TStringGrid& g = *v->grid();
        const int typeCol = 1, port = 180;
        const int versionCol = f.ws->table<TPortTable>().sysCol(TPField::VersionID);
        // Paged down to the port, as the user gets there.
        v->setFocus();
        for (int i = 0; i < 100 && v->currentGridRow() < port; ++i)
            QTest::keyClick(v, Qt::Key_PageDown);
        QVERIFY(v->currentGridRow() >= port);
        const QModelIndex at = v->gridModel()->indexOf(typeCol, port);
        QVERIFY(v->viewport()->rect().contains(v->visualRect(at).center()));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(at).center());
        QCOMPARE(v->currentGridRow(), port);
        const int scroll = v->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        const QStringList labels = f.form->pages()->currentPortLabels();
        QVERIFY(labels[0].endsWith(":" + g.cell(0, port)));

        QVERIFY(v->editGridCell(typeCol, port));
        auto* combo = qobject_cast<QComboBox*>(v->activeEditor());
        QVERIFY(combo);
        int pick = -1;
        for (int i = 0; i < combo->count() && pick < 0; ++i)
            if (!combo->itemText(i).isEmpty() && combo->itemText(i) != g.cell(typeCol, port) &&
                combo->itemText(i) != f.ws->str(474)) // "undefined" clears the type
                pick = i;
        QVERIFY(pick >= 0);
        const QString picked = combo->itemText(pick);
        const int before = f.ws->version().Version_Old;
        combo->setCurrentIndex(pick);
        emit combo->activated(pick);
        QCoreApplication::processEvents();

        QCOMPARE(g.cell(typeCol, port), picked);
        QCOMPARE(v->activeEditor(), nullptr);
        QCOMPARE(v->currentGridRow(), port);
        QCOMPARE(v->verticalScrollBar()->value(), scroll);
        QCOMPARE(f.form->pages()->currentPortLabels()[0], labels[0]);
        QCOMPARE(f.ws->version().Version_New, before + 1);
        QCOMPARE(g.cell(versionCol, port), QString::number(before + 1));
        QVERIFY(f.ws->dataLib().saveLocalLib(1));
        QCOMPARE(sysCfgValue(f.programDir + "Data/local_libB", "VERSION"), QString::number(before + 1));
    }

    // The current-port panel names the port under the cursor as the grid holds it, however the
    // cursor got there and whatever changed the row.
    void theCurrentPortPanelFollowsEveryMoveAndEdit() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        TGridView* v = f.view("AdvStringGrid1");
        TStringGrid& g = *v->grid();
        TPortTable& ports = f.ws->table<TPortTable>();
        auto panel = [&](int row) {
            return QStringList{g.cell(0, 0) + ":" + g.cell(0, row), g.cell(1, 0) + ":" + g.cell(1, row)};
        };
        auto shown = [&] { return f.form->pages()->currentPortLabels().mid(0, 2); };

        clickRow(v, 12);
        QCOMPARE(shown(), panel(12));

        // A jump from the Check dialog.
        ports.grid().setCell(ports.sysCol(TPField::serviceCalss), 40, "30");
        f.form->compare()->showCheck();
        TAudit_Form* audit = f.form->compare()->auditForm();
        QTreeWidgetItem* finding = nullptr;
        for (int i = 0; i < audit->list()->topLevelItemCount() && !finding; ++i)
            if (audit->list()->topLevelItem(i)->text(3).contains("service class 30"))
                finding = audit->list()->topLevelItem(i);
        QVERIFY(finding);
        emit audit->list()->itemActivated(finding, 0);
        audit->close();
        QCOMPARE(v->currentGridRow(), 40);
        QCOMPARE(shown(), panel(40));

        // A type picked in the cell's editor: the panel shows the new type at once.
        const QString before = g.cell(1, 40);
        QVERIFY(v->editGridCell(1, 40));
        auto* combo = qobject_cast<QComboBox*>(v->activeEditor());
        QVERIFY(combo);
        int pick = -1;
        for (int i = 0; i < combo->count() && pick < 0; ++i)
            if (!combo->itemText(i).isEmpty() && combo->itemText(i) != before &&
                combo->itemText(i) != f.ws->str(474))
                pick = i;
        QVERIFY(pick >= 0);
        combo->setCurrentIndex(pick);
        emit combo->activated(pick);
        QCoreApplication::processEvents();
        QCOMPARE(g.cell(1, 40), combo->itemText(pick));
        QCOMPARE(shown(), panel(40));

        // Undo from the Edit menu puts the old type back, and the panel with it.
        auto* undo = f.form->findChild<QMenu*>("EditMenu")->findChild<QAction*>("Undo");
        QVERIFY(undo);
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(g.cell(1, 40), before);
        QCOMPARE(shown(), panel(40));

        // The row's version stamp is shown, and cannot be typed over.
        const int versionCol = ports.sysCol(TPField::VersionID);
        QVERIFY(!v->isColumnHidden(versionCol));
        QVERIFY(v->columnWidth(versionCol) > 20);
        QVERIFY(!v->editGridCell(versionCol, 40));

        // With everything undone the Edit menu offers no undo, only a redo.
        auto* redo = f.form->findChild<QMenu*>("EditMenu")->findChild<QAction*>("Redo");
        for (int i = 0; i < 10 && undo->isEnabled(); ++i)
            undo->trigger();
        QVERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());
        QVERIFY(ports.grid().cell(ports.sysCol(TPField::serviceCalss), 40) != "30");
    }

    // The popup commands the tables offer, each on the grid it acts on, captioned by the pack.
    void theServiceClassMenuDeletesTheClassUnderTheCursor() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("srvClasses"));
        TGridView* classes = f.view("SrvClass_AdvStringGrid");
        TStringGrid& g = *classes->grid();
        auto* del = classes->findChild<QAction*>("N_SrvClass_Delete");
        QVERIFY(del);
        QVERIFY(classes->actions().contains(del));
        QCOMPARE(classes->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(del->text(), f.ws->str(111));
        const QStringList class1 = rowTexts(g, 1, 0, 6);
        QVERIFY(rowTexts(g, 2, 1, 6) != QStringList(6, QString()));
        clickRow(classes, 2);
        del->trigger();
        QCOMPARE(rowTexts(g, 2, 1, 6), QStringList(6, QString()));
        QCOMPARE(g.cell(0, 2), QString("2"));
        QCOMPARE(rowTexts(g, 1, 0, 6), class1);
        f.form->setLanguage(1);
        QCOMPARE(del->text(), f.ws->str(111));
    }

    void thePrefixMenuDeletesThePrefixUnderTheCursor() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("prefixes"));
        TGridView* ofc = f.view("OFC_AdvStringGrid");
        TStringGrid& g = *ofc->grid();
        auto* del = ofc->findChild<QAction*>("N6");
        QVERIFY(del);
        QVERIFY(ofc->actions().contains(del));
        QCOMPARE(del->text(), f.ws->str(115));
        // The sample library has prefix codes; put one more in a second row to see it kept.
        int row = 1;
        while (row < g.rowCount() && g.cell(1, row).isEmpty())
            ++row;
        QVERIFY2(row < g.rowCount(), "the sample library has no prefix code");
        const int other = row == 1 ? 2 : 1;
        g.setCell(1, other, "77");
        const QStringList shared = rowTexts(g, row, 6, g.colCount() - 1);
        clickRow(ofc, row);
        del->trigger();
        QCOMPARE(rowTexts(g, row, 1, 5), QStringList(5, QString()));
        QCOMPARE(rowTexts(g, row, 6, g.colCount() - 1), shared);
        QCOMPARE(g.cell(1, other), QString("77"));
        f.form->setLanguage(1);
        QCOMPARE(del->text(), f.ws->str(115));
        QCOMPARE(del->text(), QString("Delete"));
    }

    void theFunctionPageRestoresTheDefaultTable() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("functions"));
        TStringGrid& g = *f.view("Fun_AdvStringGrid")->grid();
        auto* restore = f.form->findChild<QPushButton*>("Button16");
        QVERIFY(restore);
        QVERIFY(restore->isVisible() && restore->isEnabled());
        QVERIFY(!restore->text().isEmpty());
        QFile file(f.programDir + "Template/fun_template.csv");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY(lines.size() > 5);
        const QString code5 = QString::fromLatin1(lines[5].split(',').value(1)).trimmed();
        g.setCell(1, 5, "*999");
        QTest::mouseClick(restore, Qt::LeftButton);
        QCOMPARE(g.cell(1, 5), code5);
        QVERIFY(f.answers.messages.isEmpty()); // without asking
        const QString zh = restore->text();
        f.form->setLanguage(1);
        QVERIFY(restore->text() != zh);
    }

    void columnsShowTheirHeadersAndKeepTheUsersWidth() {
        WindowFixture f(0);
        f.start(f.sampleLibrary());
        // In every language, also after switching to it in the window: no header is cut, and a
        // grid narrower than its page leaves no empty area beside its columns.
        for (int lang : {0, 1, 2, 1}) {
            if (lang != f.ws->langId()) f.form->setLanguage(lang);
            QCoreApplication::processEvents();
            for (int p = 0; p < f.form->tabs()->count(); ++p) {
                f.form->tabs()->setCurrentIndex(p);
                QCoreApplication::processEvents();
                for (TGridView* v : f.form->pages()->pages().at(p)->findChildren<TGridView*>()) {
                    if (!v->isVisible() || v->objectName().isEmpty()) continue;
                    int total = 0;
                    for (int c = 0; c < v->model()->columnCount(); ++c) {
                        if (v->isColumnHidden(c)) continue;
                        total += v->columnWidth(c);
                        QVERIFY2(v->columnWidth(c) >= v->horizontalHeader()->sectionSizeHint(c),
                                 qPrintable(QString("language %1: %2 column %3 \"%4\" is clipped")
                                                .arg(lang)
                                                .arg(v->objectName())
                                                .arg(c)
                                                .arg(v->model()->headerData(c, Qt::Horizontal).toString())));
                    }
                    // A pane beside another shows all its columns: nothing is cut at its edge.
                    if (v->objectName() == QLatin1String("SrvClass_AdvStringGrid") ||
                        v->objectName() == QLatin1String("RtnGrp_AdvStringGrid"))
                        QVERIFY2(v->horizontalScrollBar()->maximum() == 0,
                                 qPrintable(QString("language %1: %2 shows %3 of %4 px of its columns")
                                                .arg(lang)
                                                .arg(v->objectName())
                                                .arg(v->viewport()->width())
                                                .arg(total)));
                    QVERIFY2(total >= v->viewport()->width() - 1,
                             qPrintable(QString("%1: columns %2 px in a %3 px view")
                                            .arg(v->objectName())
                                            .arg(total)
                                            .arg(v->viewport()->width())));
                }
            }
        }
        // A column the user widens keeps its width when the library is reloaded (another
        // language), and the width is kept in the program's settings for the next run.
        TGridView* ports = f.view("AdvStringGrid1");
        int col = 1;
        while (ports->isColumnHidden(col))
            ++col;
        ports->horizontalHeader()->resizeSection(col, 333);
        f.form->setLanguage(0);
        QCOMPARE(ports->columnWidth(col), 333);
        QSettings saved(f.programDir + "ini/window.ini", QSettings::IniFormat);
        QCOMPARE(saved.value(QString("GridColumns/AdvStringGrid1/%1").arg(col)).toInt(), 333);
    }

    void theSipParameterPageGivesItsHeightToTheGrids() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        f.form->tabs()->setCurrentWidget(f.form->pages()->page("centCfg"));
        QWidget* page = f.form->pages()->page("centCfg");
        TGridView* list = f.view("AdvStringGrid_centCfg_List");
        QVERIFY(list->isVisible());
        QVERIFY2(list->height() > page->height() * 3 / 4,
                 qPrintable(QString("grid %1 px of a %2 px page").arg(list->height()).arg(page->height())));
        // The mode's labels sit in one line under the grids.
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty())
                QVERIFY(l->geometry().top() >= list->mapTo(page, QPoint(0, list->height())).y());
    }
};

QTEST_MAIN(TstMainPages)
#include "MainPagesTest.moc"
