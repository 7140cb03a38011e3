// Editing the grids as in a spreadsheet, from the keyboard of the main window: Ctrl+Z / Ctrl+Y
// take back and redo whole user actions (a typed cell, a type pick with what it did to the row, a
// grid command, a paste), the unsaved mark follows, and texts from a spreadsheet paste over a
// range through each cell's rules, all or nothing.
#include "Form_TPRecordPaste.h"
#include "TGridPaste.h"
#include "TGridUndo.h"
#include "TManage_DataLib.h"
#include "TPortTable.h"
#include "WindowFixture.h"
#include <QUndoStack>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

namespace {

// Every text and read-only flag below the header, as one comparable list.
QStringList gridState(const TStringGrid& g) {
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r) {
        QString flags;
        for (int c = 0; c < g.colCount(); ++c)
            flags += g.isReadOnly(c, r) ? QLatin1Char('R') : QLatin1Char('-');
        out << g.rowTexts(r).join(QLatin1Char('|')) + QLatin1Char('#') + flags;
    }
    return out;
}

QString rowState(const TStringGrid& g, int row) {
    return gridState(g).value(row - 1);
}

// The sample library open, the window active (its shortcuts reach it), the port grid at hand.
struct PortWindow : WindowFixture {
    TGridView* ports = nullptr;
    int telCol = -1;
    bool open() {
        start(sampleLibrary());
        if (!QTest::qWaitForWindowActive(form.get())) return false;
        ports = view("AdvStringGrid1");
        telCol = ws->table<TPortTable>().sysCol(TPField::telNos);
        return ports && ports->grid();
    }
};

// The end of a user's action comes from the event loop (after what the action posted itself).
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

int changedRows(const QStringList& before, const QStringList& after) {
    int n = 0;
    for (int i = 0; i < before.size() && i < after.size(); ++i)
        n += before[i] != after[i];
    return n;
}

bool marked(const WindowFixture& f) {
    return f.form->windowTitle().startsWith(QLatin1Char('*'));
}

// Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y as the user presses them in the window.
void press(WindowFixture& f, QWidget* at, Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
    QCoreApplication::processEvents(); // the action before it is over
    QTest::keyClick(at ? at : f.form.get(), key, mods);
    QCoreApplication::processEvents();
}
void undo(WindowFixture& f, QWidget* at = nullptr) {
    press(f, at, Qt::Key_Z);
}
void redo(WindowFixture& f, QWidget* at = nullptr) {
    press(f, at, Qt::Key_Y);
}

// A port number no port has, from `from` upwards.
QString freeNumber(TPortTable& table, int from) {
    for (int n = from;; ++n)
        if (table.checkRepeat_TelNos(QString::number(n)) < 0) return QString::number(n);
}

// The first port from `from` with a type whose number cell can be typed into.
int typedPort(const TStringGrid& g, int telCol, int from) {
    for (int r = from; r < g.rowCount(); ++r)
        if (!g.cell(1, r).isEmpty() && !g.isReadOnly(telCol, r) && g.rules()->canEdit(telCol, r)) return r;
    return -1;
}

// Types `text` into a cell through its editor and ends with Enter.
void typeInto(TGridView* v, int col, int row, const QString& text) {
    v->setFocus();
    v->setCurrentGridCell(col, row);
    QTest::keyClick(v, Qt::Key_Return); // Enter starts editing
    auto* e = qobject_cast<QLineEdit*>(v->activeEditor());
    QVERIFY(e);
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
    settle();
}

// Picks another item of the port type list for `row`, as the user picks it from the drop-down.
QString pickOtherType(WindowFixture& f, TGridView* v, int row) {
    TStringGrid& g = *v->grid();
    if (!v->editGridCell(1, row)) return {};
    auto* combo = qobject_cast<QComboBox*>(v->activeEditor());
    if (!combo) return {};
    int pick = -1;
    for (int i = 0; i < combo->count() && pick < 0; ++i)
        if (!combo->itemText(i).isEmpty() && combo->itemText(i) != g.cell(1, row) &&
            combo->itemText(i) != f.ws->str(474)) // "undefined" clears the type
            pick = i;
    if (pick < 0) return {};
    combo->setCurrentIndex(pick);
    emit combo->activated(pick);
    QCoreApplication::processEvents();
    return combo->itemText(pick);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

template <class T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

class TstUndoPaste : public QObject {
    Q_OBJECT
private slots:
    void aTypedCellIsUndoneAndRedoneFromTheKeyboard() {
        PortWindow f;
        QVERIFY(f.open());
        TGridView* v = f.ports;
        TStringGrid& g = *v->grid();
        const int telCol = f.telCol;
        // What a save of the untouched library writes.
        QVERIFY(f.ws->dataLib().saveLocalLib(2));
        const QByteArray untouched = fileBytes(f.programDir + "Data/local_libC/TP.csv");
        QVERIFY(!marked(f));

        const int port = typedPort(g, telCol, 20);
        QVERIFY(port > 0);
        const QString before = g.cell(telCol, port);
        const QString typed = freeNumber(f.ws->table<TPortTable>(), 64000);
        typeInto(v, telCol, port, typed);
        QCOMPARE(g.cell(telCol, port), typed);
        QCOMPARE(v->currentGridRow(), port + 1); // Enter moved down
        QVERIFY(marked(f));

        undo(f, v);
        QCOMPARE(g.cell(telCol, port), before);
        QVERIFY(!marked(f));
        press(f, v, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(g.cell(telCol, port), typed);
        QVERIFY(marked(f));
        undo(f, v);
        redo(f, v);
        QCOMPARE(g.cell(telCol, port), typed);
        undo(f, v);
        QCOMPARE(g.cell(telCol, port), before);
        // Nothing more to undo: the library as opened stays.
        undo(f, v);
        QCOMPARE(g.cell(telCol, port), before);
        QVERIFY(!marked(f));
        QVERIFY(f.ws->dataLib().saveLocalLib(1));
        QCOMPARE(fileBytes(f.programDir + "Data/local_libB/TP.csv"), untouched);
    }

    void undoingATypePickGivesBackTheWholeRow() {
        PortWindow f;
        QVERIFY(f.open());
        TGridView* v = f.ports;
        TStringGrid& g = *v->grid();
        const int port = 180;
        const QString rowBefore = rowState(g, port);
        const QStringList gridBefore = gridState(g);
        const QString picked = pickOtherType(f, v, port);
        QVERIFY(!picked.isEmpty());
        QCOMPARE(g.cell(1, port), picked);
        const QStringList gridAfter = gridState(g);
        QVERIFY(rowState(g, port) != rowBefore);

        undo(f);
        // Texts, the version stamp and the read-only flags the type gave, as before the pick.
        QCOMPARE(rowState(g, port), rowBefore);
        QCOMPARE(gridState(g), gridBefore);
        QVERIFY(!marked(f));
        redo(f);
        QCOMPARE(gridState(g), gridAfter);
        QVERIFY(marked(f));
    }

    // Each command of the pages, however many cells it changes, is taken back by one Ctrl+Z.
    void everyGridCommandIsOneUndoStep_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("numbering of five ports") << 0;
        QTest::newRow("paste of a copied port") << 1;
        QTest::newRow("delete of ports") << 2;
        QTest::newRow("delete of a service class") << 3;
        QTest::newRow("delete of a prefix") << 4;
        QTest::newRow("restore of the feature codes") << 5;
    }
    void everyGridCommandIsOneUndoStep() {
        QFETCH(int, command);
        PortWindow f;
        QVERIFY(f.open());
        TMainPages* pages = f.form->pages();
        TGridView* ports = f.ports;
        const int telCol = f.telCol;
        TGridView* v = nullptr;
        const auto selectRows = [](TGridView* view, int col, int from, int to) {
            view->setCurrentGridCell(col, from);
            view->selectionModel()->select(
                QItemSelection(view->gridModel()->indexOf(col, from), view->gridModel()->indexOf(col, to)),
                QItemSelectionModel::ClearAndSelect);
        };
        std::function<void()> run;
        switch (command) {
        case 0:
        case 1:
            v = ports;
            ports->setCurrentGridCell(telCol, 1);
            pages->copyPortRow();
            selectRows(ports, telCol, 300, 302);
            if (command == 1) {
                run = [pages] { pages->pastePortRows(); };
                break;
            }
            run = [&f, pages] {
                Form_TPRecordPaste* dlg = pages->numberingDialog();
                const QString first = freeNumber(f.ws->table<TPortTable>(), 71000);
                QTimer::singleShot(0, dlg, [dlg, first] {
                    child<QSpinBox>(dlg, "TeSpinEdit_PortEnd")->setValue(304);
                    child<QLineEdit>(dlg, "TeEdit_InitTelNos")->setText(first);
                    child<QCheckBox>(dlg, "TeCheckBox_TelNoAutocode")->setChecked(true);
                    QTest::mouseClick(child<QPushButton>(dlg, "Confirm_TeButton"), Qt::LeftButton);
                    if (dlg->isVisible()) dlg->reject();
                });
                pages->batchPastePorts();
            };
            break;
        case 2:
            v = ports;
            selectRows(ports, telCol, 1, 6);
            run = [pages] { pages->deletePortRows(); };
            break;
        case 3:
        case 4: {
            f.form->tabs()->setCurrentWidget(f.form->pages()->page(command == 3 ? "srvClasses" : "prefixes"));
            v = f.view(command == 3 ? "SrvClass_AdvStringGrid" : "OFC_AdvStringGrid");
            int row = 1;
            while (row < v->grid()->rowCount() && v->grid()->cell(1, row).isEmpty())
                ++row;
            selectRows(v, 1, row, row);
            QAction* del = v->findChild<QAction*>(command == 3 ? "N_SrvClass_Delete" : "N6");
            QVERIFY(del);
            run = [del] { del->trigger(); };
            break;
        }
        case 5: {
            f.form->tabs()->setCurrentWidget(f.form->pages()->page("functions"));
            v = f.view("Fun_AdvStringGrid");
            for (int r = 1; r < 6; ++r)
                v->grid()->setCell(1, r, QString("*9%1").arg(r));
            QCoreApplication::processEvents(); // those edits are a step of their own
            auto* restore = f.form->findChild<QPushButton*>("Button16");
            run = [restore] { QTest::mouseClick(restore, Qt::LeftButton); };
            break;
        }
        }
        QCoreApplication::processEvents();
        TStringGrid& g = *v->grid();
        QCoreApplication::processEvents();
        const QStringList before = gridState(g);
        const int steps = f.form->gridUndo()->stack()->count();
        run();
        settle();
        QCOMPARE(f.form->gridUndo()->stack()->count(), steps + 1);
        // The dialog of the numbering gave the window back its focus.
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        const QStringList after = gridState(g);
        QVERIFY2(after != before, "the command changed nothing");
        if (command <= 2) QVERIFY(changedRows(before, after) >= 2);
        undo(f);
        QCOMPARE(gridState(g), before);
        redo(f);
        QCOMPARE(gridState(g), after);
    }

    void undoingARecordPasteGivesBackThePortsPasswords() {
        PortWindow f;
        QVERIFY(f.open());
        TGridView* v = f.ports;
        TStringGrid& g = *v->grid();
        const int pwdCol = f.ws->table<TPortTable>().sysCol(TPField::pwd);
        int from = -1, to = -1;
        for (int r = 1; r < g.rowCount() && to < 0; ++r)
            if (!g.cell(1, r).isEmpty() && g.rules()->canEdit(pwdCol, r) && !g.isReadOnly(pwdCol, r))
                (from < 0 ? from : to) = r;
        QVERIFY(to > 0);
        typeInto(v, pwdCol, from, "1111");
        typeInto(v, pwdCol, to, "2222");
        QVERIFY(f.ws->dataLib().saveLocalLib(1));
        QCOMPARE(g.cell(pwdCol, to), QString("******")); // stored, no longer shown
        // What the library read back saves as.
        QVERIFY(f.ws->dataLib().saveLocalLib(3));
        const QByteArray saved = fileBytes(f.programDir + "Data/local_libD/TP.csv");

        v->setCurrentGridCell(pwdCol, from);
        f.form->pages()->copyPortRow();
        v->setCurrentGridCell(pwdCol, to);
        f.form->pages()->pastePortRows();
        settle();
        QVERIFY(marked(f));
        undo(f);
        QVERIFY(!marked(f));
        // The port keeps its own password, not the one the paste stored for it.
        QVERIFY(f.ws->dataLib().saveLocalLib(2));
        QCOMPARE(fileBytes(f.programDir + "Data/local_libC/TP.csv"), saved);
    }

    void undoAfterALanguageChangeGivesTheOldTextInTheNewLanguage() {
        PortWindow f;
        QVERIFY(f.open());
        TGridView* v = f.ports;
        TStringGrid& g = *v->grid();
        int port = 100;
        while (g.cell(1, port).isEmpty() || !g.rules()->editor(1, port).items.contains(g.cell(1, port)))
            ++port;
        const QString rowBefore = rowState(g, port);
        const QString typeBefore = g.cell(1, port);
        const QStringList zhTypes = g.rules()->editor(1, port).items;
        QVERIFY(!pickOtherType(f, v, port).isEmpty());
        QCoreApplication::processEvents();
        f.form->setLanguage(1);
        QVERIFY(g.cell(1, port) != typeBefore);
        QVERIFY(marked(f));
        undo(f);
        const QStringList enTypes = g.rules()->editor(1, port).items;
        QCOMPARE(enTypes.size(), zhTypes.size());
        QCOMPARE(g.cell(1, port), enTypes[zhTypes.indexOf(typeBefore)]);
        QVERIFY(!marked(f));
        redo(f);
        undo(f);
        f.form->setLanguage(0);
        QCOMPARE(rowState(g, port), rowBefore);
        QVERIFY(!marked(f));
    }

    void aSaveIsTheCleanStateAndAnotherLibraryStartsANewHistory() {
        PortWindow f;
        QVERIFY(f.open());
        TGridView* v = f.ports;
        TStringGrid& g = *v->grid();
        const int telCol = f.telCol;
        const int port = typedPort(g, telCol, 40);
        const QString before = g.cell(telCol, port);
        const QString first = freeNumber(f.ws->table<TPortTable>(), 65000);
        typeInto(v, telCol, port, first);
        const QString second = freeNumber(f.ws->table<TPortTable>(), first.toInt() + 1);
        typeInto(v, telCol, port, second);
        QVERIFY(marked(f));
        QVERIFY(f.ws->dataLib().saveLocalLib(1));
        QVERIFY(!marked(f));
        // Back past the save is an unsaved edit again; forward to it is clean.
        undo(f, v);
        QCOMPARE(g.cell(telCol, port), first);
        QVERIFY(marked(f));
        redo(f, v);
        QCOMPARE(g.cell(telCol, port), second);
        QVERIFY(!marked(f));
        undo(f, v);
        undo(f, v);
        QCOMPARE(g.cell(telCol, port), before);
        QVERIFY(marked(f));

        // The library saved is opened over the edits: nothing of the earlier history applies.
        f.answers.nextButtons.enqueue(IUserInterface::Yes);
        QVERIFY(f.ws->dataLib().openLocalLib(1));
        QCoreApplication::processEvents();
        QCOMPARE(g.cell(telCol, port), second);
        QVERIFY(!marked(f));
        const QStringList opened = gridState(g);
        undo(f, v);
        QCOMPARE(gridState(g), opened);
        QVERIFY(!marked(f));
    }

    // Texts copied from a spreadsheet, pasted with Ctrl+V at the current cell.
    void rangesPasteThroughEachCellsRules_data() {
        QTest::addColumn<QString>("paste"); // %1, %2: two free port numbers
        QTest::addColumn<int>("startCol");  // 0: the number column, 1: the type column
        QTest::addColumn<bool>("atLastPort");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("named"); // a text the refusal names
        QTest::addColumn<int>("namedRow");  // the port (from the first) the refusal names, or -1
        QTest::newRow("two numbers down") << "%1\r\n%2\r\n" << 0 << false << true << "" << -1;
        QTest::newRow("a number the port cannot take") << "%1\n12ab" << 0 << false << false << "" << 1;
        QTest::newRow("a type not in the list")
            << "no such type" << 1 << false << false << "no such type" << 0;
        QTest::newRow("past the last port") << "%1\n%2" << 0 << true << false << "" << -1;
        QTest::newRow("the same number twice") << "%1\n%1" << 0 << false << false << "" << 1;
        // The port grid selects whole rows: one text goes into the current cell only.
        QTest::newRow("one number with two ports selected") << "%1" << 0 << false << true << "" << -1;
    }
    void rangesPasteThroughEachCellsRules() {
        QFETCH(QString, paste);
        QFETCH(int, startCol);
        QFETCH(bool, atLastPort);
        QFETCH(bool, accepted);
        QFETCH(QString, named);
        QFETCH(int, namedRow);
        PortWindow f;
        QVERIFY(f.open());
        TGridView* v = f.ports;
        TStringGrid& g = *v->grid();
        const int telCol = f.telCol;
        const int col = startCol == 0 ? telCol : 1;
        int port = atLastPort ? typedPort(g, telCol, g.rowCount() - 1) : -1;
        for (int r = 30; !atLastPort && port < 0 && r < g.rowCount() - 1; ++r)
            if (typedPort(g, telCol, r) == r && typedPort(g, telCol, r + 1) == r + 1) port = r;
        if (atLastPort && port < 0) {
            // The last port gets a type first, as the user would give it.
            port = g.rowCount() - 1;
            QVERIFY(!pickOtherType(f, v, port).isEmpty());
        }
        QVERIFY(port > 0);
        const QString n1 = freeNumber(f.ws->table<TPortTable>(), 73000);
        const QString n2 = freeNumber(f.ws->table<TPortTable>(), n1.toInt() + 1);
        const QString text = paste.contains("%2")   ? paste.arg(n1, n2)
                             : paste.contains("%1") ? paste.arg(n1)
                                                    : paste;
        QCoreApplication::processEvents();
        const QStringList before = gridState(g);
        const bool wasMarked = marked(f);

        v->setFocus();
        v->setCurrentGridCell(col, port);
        if (QTest::currentDataTag() == QByteArray("one number with two ports selected"))
            v->selectionModel()->select(
                QItemSelection(v->gridModel()->indexOf(col, port), v->gridModel()->indexOf(col, port + 1)),
                QItemSelectionModel::ClearAndSelect);
        QApplication::clipboard()->setText(text);
        QTest::keyClick(v, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();

        if (!accepted) {
            QCOMPARE(gridState(g), before); // nothing half-applied
            QVERIFY2(f.answers.messages.size() == 1, qPrintable(f.answers.messageTexts().join("\n--\n")));
            const QString message = f.answers.messages.first().text;
            QVERIFY2(named.isEmpty() || message.contains(named), qPrintable(message));
            // The refused cell is named by its port.
            if (namedRow >= 0) QVERIFY2(message.contains(g.cell(0, port + namedRow)), qPrintable(message));
            QCOMPARE(marked(f), wasMarked);
            return;
        }
        QVERIFY2(f.answers.messages.isEmpty(), qPrintable(f.answers.messageTexts().join('\n')));
        QCOMPARE(g.cell(col, port), n1);
        if (paste.contains("%2")) QCOMPARE(g.cell(col, port + 1), n2);
        QCOMPARE(changedRows(before, gridState(g)), int(TGridPaste::parse(text).size()));
        QVERIFY(marked(f));
        undo(f, v);
        QCOMPARE(gridState(g), before);
        QVERIFY(!marked(f));
    }

    void aCopiedRangeIsTabbedLinesThatPasteBack() {
        PortWindow f;
        QVERIFY(f.open());
        TGridView* v = f.ports;
        TStringGrid& g = *v->grid();
        const int telCol = f.telCol;
        int next = telCol + 1;
        while (v->isColumnHidden(next))
            ++next;
        v->setFocus();
        v->setCurrentGridCell(telCol, 2);
        v->selectionModel()->select(
            QItemSelection(v->gridModel()->indexOf(telCol, 2), v->gridModel()->indexOf(next, 4)),
            QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
        QString expected;
        for (int r = 2; r <= 4; ++r)
            expected += g.cell(telCol, r) + '\t' + g.cell(next, r) + '\n';
        QCOMPARE(QApplication::clipboard()->text(), expected);
    }

    void enterEditsAndTheKeyColumnStaysInView() {
        PortWindow f;
        QVERIFY(f.open());
        TGridView* v = f.ports;
        v->setFocus();
        v->setCurrentGridCell(1, 5);
        QTest::keyClick(v, Qt::Key_Return);
        QVERIFY(v->activeEditor());
        QTest::keyClick(v->activeEditor(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(!v->activeEditor());

        // Scrolled to the right, the port labels are still at the left edge, row for row.
        auto* frozen = v->findChild<QTableView*>("FrozenColumns");
        QVERIFY(frozen);
        QVERIFY(!frozen->isVisible());
        v->verticalScrollBar()->setValue(40);
        v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum());
        QCoreApplication::processEvents();
        QVERIFY(v->horizontalScrollBar()->value() > 0);
        QVERIFY(frozen->isVisible());
        QCOMPARE(frozen->geometry().left(), v->frameWidth());
        const int row = v->rowAt(v->viewport()->height() / 2);
        const QModelIndex key = v->model()->index(row, 0);
        const QRect shown = frozen->visualRect(key);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.top(),
                 v->visualRect(v->model()->index(row, v->columnAt(v->viewport()->width() / 2))).top());
        QVERIFY(!frozen->isColumnHidden(0));
        QVERIFY(frozen->isColumnHidden(1));
    }
};

QTEST_MAIN(TstUndoPaste)
#include "UndoPasteTest.moc"
