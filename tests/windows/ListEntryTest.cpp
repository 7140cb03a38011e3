// Typing into list cells from the keyboard, as a user types: the keys go to the view, which opens
// the cell's list editor, and on to that editor; Enter ends the edit. What was typed is what the
// grid holds and what the saved file holds; a text that names no item is refused and nothing is
// stored before the edit ends.
#include "TGridDelegate.h"
#include "TPortTable.h"
#include "TWindowTexts.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// One key with its text, to the open editor or else to the view (which opens the editor).
void typeKey(TGridView* v, QChar ch) {
    QWidget* to = v->activeEditor() ? v->activeEditor() : static_cast<QWidget*>(v);
    const Qt::Key key = ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, to, key, QString(ch), Qt::NoModifier);
}

void pressKey(TGridView* v, Qt::Key key) {
    QWidget* to = v->activeEditor() ? v->activeEditor() : static_cast<QWidget*>(v);
    QTest::keyClick(to, key);
    QCoreApplication::processEvents(); // the delegate ends an edit through a queued call
    QCoreApplication::processEvents();
}

// Puts the cursor on a cell of a shown page and types `text` there, key by key.
void typeAt(WindowFixture& f, TGridView* v, int col, int row, const QString& text) {
    for (QWidget* w = v; w; w = w->parentWidget())
        if (f.form->tabs()->indexOf(w) >= 0) f.form->tabs()->setCurrentWidget(w);
    v->setFocus();
    v->setCurrentGridCell(col, row);
    for (QChar ch : text)
        typeKey(v, ch);
}

struct ListCell {
    TGridView* view;
    int col;
    int row;
    QStringList items;
};

// The first row the view shows where column `col` offers a list; -1 when none does.
ListCell listAt(TGridView* v, int col) {
    TStringGrid* g = v->grid();
    for (int m = 0; m < v->gridModel()->rowCount(); ++m) {
        const int row = v->gridModel()->gridRow(m);
        // A port without a type or number is left out of the file: keep to ports it writes.
        if (v->objectName() == QLatin1String("AdvStringGrid1") && (g->cell(1, row).isEmpty() || g->cell(2, row).isEmpty()))
            continue;
        if (!g->rules()->canEdit(col, row)) continue;
        const EditorSpec e = g->rules()->editor(col, row);
        if (e.kind == EditorKind::Combo) return {v, col, row, e.items};
    }
    return {v, col, -1, {}};
}

// Every column of every shown grid that offers a list.
QList<ListCell> listCells(WindowFixture& f) {
    QList<ListCell> cells;
    for (TGridView* v : f.form->tabs()->findChildren<TGridView*>()) {
        TStringGrid* g = v->grid();
        if (!g || !g->rules() || v->objectName() == QLatin1String("FrozenColumns")) continue;
        bool shownPage = false;
        for (QWidget* w = v; w; w = w->parentWidget())
            shownPage = shownPage || f.form->tabs()->indexOf(w) >= 0;
        if (!shownPage) continue;
        for (int col = 0; col < g->colCount(); ++col)
            if (!v->isColumnHidden(col) && listAt(v, col).row > 0) cells << listAt(v, col);
    }
    return cells;
}

// Items worth typing into a list: one whose first key alone names another item ("12" after "1",
// "30" after "3", "AMU" after "ALU"), and one that begins another item ("1" before "10"); else any
// other item.
QStringList trickyItems(const QStringList& items, const QString& current, const QString& never) {
    QComboBox probe;
    probe.addItems(items);
    QStringList out;
    auto usable = [&](const QString& t) { return !t.isEmpty() && t != current && t != never; };
    for (int i = 0; i < items.size() && out.isEmpty(); ++i)
        if (usable(items[i]) && items[i].size() > 1 && TGridDelegate::typedItem(&probe, items[i].left(1)) != i)
            out << items[i];
    for (int i = 0; i < items.size(); ++i) {
        bool begins = false;
        for (int j = 0; j < items.size(); ++j)
            begins = begins || (j != i && items[j].startsWith(items[i], Qt::CaseInsensitive));
        if (usable(items[i]) && begins && !out.contains(items[i])) {
            out << items[i];
            break;
        }
    }
    for (int i = items.size() - 1; i >= 0 && out.isEmpty(); --i)
        if (usable(items[i]) && items.indexOf(items[i]) == i) out << items[i];
    return out;
}

QString where(const ListCell& c) {
    return QStringLiteral("%1 col %2 (%3) row %4")
        .arg(c.view->objectName())
        .arg(c.col)
        .arg(c.view->grid()->cell(c.col, 0))
        .arg(c.row);
}

// The fields of one port's line of a saved TP.csv, by the field ID its header ends in.
QString portField(const QString& file, const QString& port, int fieldId) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("(no file)");
    const QList<QByteArray> lines = in.readAll().split('\n');
    const QList<QByteArray> header = lines.value(0).trimmed().split(',');
    int col = -1;
    for (int i = 0; i < header.size(); ++i)
        if (header[i].endsWith(QByteArray::number(fieldId).rightJustified(3, '0'))) col = i;
    for (const QByteArray& line : lines)
        if (line.split(',').value(0) == port.toLatin1())
            return QString::fromLocal8Bit(line.trimmed().split(',').value(col));
    return QStringLiteral("(no port)");
}

} // namespace

class TstListEntry : public QObject {
    Q_OBJECT
private slots:
    // The case a user met: a port of service class 3; "12" and "30" typed into the cell.
    void aTypedServiceClassIsTheNumberTyped() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        TStringGrid& g = *ports->grid();
        TPortTable& table = f.ws->table<TPortTable>();
        const int classCol = table.sysCol(TPField::serviceCalss);
        int row = -1;
        for (int r = 1; r < g.rowCount() && row < 0; ++r)
            if (g.rules()->canEdit(classCol, r) && !g.cell(2, r).isEmpty() &&
                g.rules()->editor(classCol, r).items.contains("12"))
                row = r;
        QVERIFY(row > 0);
        g.setCell(classCol, row, "3");
        f.ws->changes().librarySaved(); // as if opened so

        typeAt(f, ports, classCol, row, "1");
        // The first key changes nothing yet: the editor is open on the item it names.
        auto* combo = qobject_cast<QComboBox*>(ports->activeEditor());
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), QString("1"));
        QCOMPARE(g.cell(classCol, row), QString("3"));
        typeKey(ports, '2');
        QCOMPARE(combo->currentText(), QString("12"));
        QCOMPARE(g.cell(classCol, row), QString("3"));
        pressKey(ports, Qt::Key_Return);
        QVERIFY(!ports->activeEditor());
        QCOMPARE(g.cell(classCol, row), QString("12"));

        typeAt(f, ports, classCol, row, "30");
        pressKey(ports, Qt::Key_Tab);
        QCOMPARE(g.cell(classCol, row), QString("30"));

        // Backspace takes back the last key: "31" becomes "3".
        typeAt(f, ports, classCol, row, "31");
        pressKey(ports, Qt::Key_Backspace);
        pressKey(ports, Qt::Key_Return);
        QCOMPARE(g.cell(classCol, row), QString("3"));
        QVERIFY(f.answers.messages.isEmpty());

        typeAt(f, ports, classCol, row, "12");
        pressKey(ports, Qt::Key_Return);
        const QString dir = f.dir.path() + "/saved/";
        QDir().mkpath(dir);
        f.form->setFolderChooser([dir] { return dir; });
        QVERIFY(f.form->saveLibraryAs());
        QCOMPARE(portField(dir + "TP.csv", g.cell(0, row), TPField::serviceCalss), QString("12"));
    }

    // A text that is no item is refused with the cell's message; the editor stays open on it
    // and the cell keeps its value; Esc leaves it so. Neither the wheel nor the arrow keys store an
    // item before the edit ends.
    void aTextThatIsNoItemIsRefused() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        TStringGrid& g = *ports->grid();
        const int classCol = f.ws->table<TPortTable>().sysCol(TPField::serviceCalss);
        int row = -1;
        for (int r = 1; r < g.rowCount() && row < 0; ++r)
            if (g.rules()->canEdit(classCol, r) && g.rules()->editor(classCol, r).items.contains("32")) row = r;
        QVERIFY(row > 0);
        const QString before = g.cell(classCol, row);
        const bool markedBefore = f.form->windowTitle().startsWith('*');

        typeAt(f, ports, classCol, row, "99");
        auto* combo = qobject_cast<QComboBox*>(ports->activeEditor());
        QVERIFY(combo);
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->placeholderText(), QString("99")); // what was typed stays in sight
        pressKey(ports, Qt::Key_Return);
        QCOMPARE(f.answers.messageTexts().size(), 1);
        const QString message = f.answers.messageTexts().first();
        QVERIFY2(message.contains("\"99\"") && message.contains(g.cell(0, row)) &&
                     message.contains(g.cell(classCol, 0)),
                 qPrintable(message));
        QCOMPARE(ports->activeEditor(), combo);
        QCOMPARE(g.cell(classCol, row), before);
        pressKey(ports, Qt::Key_Escape);
        QVERIFY(!ports->activeEditor());
        QCOMPARE(g.cell(classCol, row), before);

        // Arrow keys and the wheel move what the closed list shows, not the cell.
        QVERIFY(ports->editGridCell(classCol, row));
        combo = qobject_cast<QComboBox*>(ports->activeEditor());
        QVERIFY(combo);
        const int at = combo->currentIndex();
        QTest::keyClick(combo, Qt::Key_Down);
        QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(combo, &wheel);
        QCoreApplication::processEvents();
        QCOMPARE(ports->activeEditor(), combo);
        QCOMPARE(combo->currentIndex(), at + 1);
        QCOMPARE(g.cell(classCol, row), before);
        pressKey(ports, Qt::Key_Escape);
        QCOMPARE(g.cell(classCol, row), before);
        QCOMPARE(f.form->windowTitle().startsWith('*'), markedBefore);
    }

    // Every list cell on every page: the text of an item, typed key by key, selects that item and
    // Enter stores it; retyping the value a cell holds is no edit. The saved files hold what was typed.
    void everyListCellStoresTheItemTyped() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        const QList<ListCell> cells = listCells(f);
        QStringList pages;
        for (const ListCell& c : cells)
            if (!pages.contains(c.view->objectName())) pages << c.view->objectName();
        for (const char* name : {"AdvStringGrid1", "Srv_AdvStringGrid", "AdvStringGrid_SIPType",
                                 "AdvStringGrid_TrustList"})
            QVERIFY2(pages.contains(name), qPrintable(pages.join(' ')));
        const int typeCol = 1;
        struct Typed {
            TGridView* view;
            int col, row;
            QString text;
        };
        QList<Typed> typed;
        QStringList wrong;
        for (ListCell c : cells) {
            TStringGrid& g = *c.view->grid();
            // What a master grid's cursor shows in its detail grid changes as the test goes on.
            c = listAt(c.view, c.col);
            if (c.row <= 0) {
                wrong << c.view->objectName() + QStringLiteral(" col %1: no row shown offers the list").arg(c.col);
                continue;
            }
            const bool portType = c.view->objectName() == QLatin1String("AdvStringGrid1") && c.col == typeCol;
            for (const QString& item : trickyItems(c.items, g.cell(c.col, c.row), f.ws->str(474))) {
                // A port type picked empties the row for the type's defaults: a spare port takes it.
                // An item typed may move the row out of the view (the routes of another group).
                int row = listAt(c.view, c.col).row;
                if (row <= 0 || g.cell(c.col, row) == item) continue;
                if (portType)
                    for (row = 3000; row > 0 && !g.cell(typeCol, row).isEmpty(); --row) {
                    }
                f.answers.reset();
                QStringList rowBefore;
                for (int col = 0; col < g.colCount(); ++col)
                    rowBefore << g.cell(col, row);
                typeAt(f, c.view, c.col, row, item.left(1));
                if (g.cell(c.col, row) == item) wrong << where(c) + ": stored at the first key";
                for (QChar ch : item.mid(1))
                    typeKey(c.view, ch);
                pressKey(c.view, Qt::Key_Return);
                if (c.view->activeEditor()) {
                    // The table may refuse an item for reasons of its own (a route group another
                    // entry of the class uses); the list itself must not.
                    const QString notInList = WindowTexts::text(WindowTexts::PasteNotInList, f.ws->lang()).arg(item);
                    if (f.answers.messageTexts().join(' ').contains(notInList) || g.cell(c.col, row) != rowBefore[c.col])
                        wrong << where(c) + ": " + item + " refused: " + f.answers.messageTexts().join(" / ");
                    pressKey(c.view, Qt::Key_Escape);
                    continue;
                }
                // A grid kept in order of the column (the routes by group) moves the row: it is the
                // row that holds everything else the typed row held.
                int at = row;
                for (int r = 1; r < g.rowCount() && g.cell(c.col, at) != item; ++r) {
                    bool same = g.cell(c.col, r) == item;
                    for (int col = 0; col < g.colCount() && same; ++col)
                        same = col == c.col || g.cell(col, r) == rowBefore[col];
                    if (same) at = r;
                }
                if (g.cell(c.col, at) != item)
                    wrong << where(c) + QStringLiteral(": typed \"%1\", holds \"%2\"").arg(item, g.cell(c.col, row))
                         ;
                else if (!portType) {
                    // The cell holds the last item typed into it.
                    typed.removeIf([&](const Typed& t) { return t.view == c.view && t.col == c.col && t.row == at; });
                    typed.append({c.view, c.col, at, item});
                }
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
        QVERIFY(typed.size() >= cells.size() - 2);

        // The columns shown: a hidden one may be a numbering the file gives (the route's own).
        const auto rowText = [](const TGridView* v, const TStringGrid& g, int row) {
            QStringList cells;
            for (int col = 0; col < g.colCount(); ++col)
                if (!v->isColumnHidden(col)) cells << g.cell(col, row);
            return cells.join(QLatin1Char('|'));
        };
        QStringList wantedRows;
        for (const Typed& t : typed)
            wantedRows << rowText(t.view, *t.view->grid(), t.row);
        const QString dir = f.dir.path() + "/saved/";
        QDir().mkpath(dir);
        f.form->setFolderChooser([dir] { return dir; });
        QVERIFY(f.form->saveLibraryAs());
        // Retyping what a cell holds is no edit: the saved library stays unmarked.
        // A port: the port grid keeps its rows in place.
        const auto port = std::find_if(typed.cbegin(), typed.cend(), [](const Typed& t) {
            return t.view->objectName() == QLatin1String("AdvStringGrid1");
        });
        QVERIFY(port != typed.cend());
        const Typed& last = *port;
        QCOMPARE(last.view->grid()->cell(last.col, last.row), last.text);
        typeAt(f, last.view, last.col, last.row, last.text);
        pressKey(last.view, Qt::Key_Return);
        QVERIFY(!f.form->windowTitle().startsWith('*'));

        // Read back in a window of its own: each typed row is there as it was typed (a file kept
        // in another order, the routes by group, may give it another place).
        WindowFixture reread(1);
        reread.start(dir);
        for (int i = 0; i < typed.size(); ++i) {
            const Typed& t = typed[i];
            const TStringGrid& saved = *reread.view(qPrintable(t.view->objectName()))->grid();
            const QString& wanted = wantedRows[i];
            bool found = false;
            for (int r = 1; r < saved.rowCount() && !found; ++r)
                found = saved.cell(t.col, r) == t.text && rowText(t.view, saved, r) == wanted;
            if (!found)
                wrong << QStringLiteral("%1 col %2 row %3: typed \"%4\", the saved file gives \"%5\"")
                             .arg(t.view->objectName())
                             .arg(t.col)
                             .arg(t.row)
                             .arg(t.text, t.row < saved.rowCount() ? rowText(t.view, saved, t.row) : QString());
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    }

    // A number typed into a spin cell replaces the number it held.
    void aNumberTypedIntoASpinCellReplacesIt() {
        WindowFixture f(1);
        f.start(f.sampleLibrary());
        TGridView* ports = f.view("AdvStringGrid1");
        TStringGrid& g = *ports->grid();
        const int col = f.ws->table<TPortTable>().sysCol(TPField::trunkGrp);
        int row = -1;
        for (int r = 1; r < g.rowCount() && row < 0; ++r)
            if (g.rules()->canEdit(col, r) && g.rules()->editor(col, r).kind == EditorKind::Spin) row = r;
        QVERIFY(row > 0);
        typeAt(f, ports, col, row, "12");
        QVERIFY(qobject_cast<QSpinBox*>(ports->activeEditor()));
        pressKey(ports, Qt::Key_Return);
        QCOMPARE(g.cell(col, row), QString("12"));
    }
};

QTEST_MAIN(TstListEntry)
#include "ListEntryTest.moc"
