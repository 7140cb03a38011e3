// The two pages that exist but are never shown: radio routes with the direct-route class fields, and
// the VPN heads with their text field. They show the library, edit their tables, and follow the
// configuration-edit right.
#include "TRadioRouteTable.h"
#include "TRoleRights.h"
#include "TVpnHeadTable.h"
#include "TextKeys.h"
#include "WindowFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Replaces the value of `key` in a library's Sys.cfg (an ASCII line in a GBK file).
void setSysCfgValue(const QString& library, const QByteArray& key, const QByteArray& value) {
    // Reads the whole file, finds "\n" + key + "=" so that only a whole key at the start of a line
    // matches, and replaces the bytes between '=' and the line end. For "\nVPN_CAPS=1,2\r\n" only
    // "1,2" is replaced. Because it works on raw bytes, the rest of the file keeps its encoding.
    // It is called before start so the library is loaded with the new value.
    QFile f(library + "/Sys.cfg");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    const QByteArray from = "\n" + key + "=";
    const int at = int(text.indexOf(from));
    QVERIFY(at >= 0);
    const int end = int(text.indexOf('\n', at + 1));
    int lineEnd = end;
    // A CRLF line keeps its '\r' after the new value.
    if (lineEnd > 0 && text[lineEnd - 1] == '\r') --lineEnd;
    // The replaced length runs from just after '=' up to lineEnd.
    text.replace(at + from.size(), lineEnd - at - int(from.size()), value);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Returns null when no push button of that name exists on the form.
QPushButton* button(const WindowFixture& f, const char* name) {
    return f.form->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Opens the cell editor, replaces its text, and commits with Return. The editor must be a line
// edit. The events that Return queues are then processed so that the commit reaches the grid
// before the caller checks the cell.
void typeInto(TGridView* v, int col, int row, const QString& text) {
    QVERIFY(v->editGridCell(col, row));
    auto* editor = qobject_cast<QLineEdit*>(v->activeEditor());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

// Each slot builds its own fixture, so stored values and routes edited in one slot are not seen by
// the others.
class TstRadioVpn : public QObject {
    Q_OBJECT
private slots:
    // Both pages are built and filled from the library but are missing from the tab widget, whose
    // count equals the pages shown.
    void thePagesShowTheLibraryWithoutBeingShown() {
        WindowFixture f;
        // "5,6,,8" has an empty third class; the eight class fields are expected to show 5, 6,
        // empty, 8 and then four empties.
        setSysCfgValue(f.sampleLibrary(), "RADIO_LONG_DISTANCE_SRVCLS", "5,6,,8");
        // The quoted entry keeps its space and loses its quotes, becoming the single head "8 03".
        setSysCfgValue(f.sampleLibrary(), "VPN_CAPS", "801,802,\"8 03\"");
        f.start(f.sampleLibrary());
        QTabWidget* tabs = f.form->tabs();
        QVERIFY(tabs->isVisible());
        QCOMPARE(tabs->indexOf(f.form->pages()->page("radioRoutes")), -1);
        QCOMPARE(tabs->indexOf(f.form->pages()->page("vpnHeads")), -1);
        QCOMPARE(tabs->count(), f.form->pages()->shownPageCount());
        QCOMPARE(f.form->pages()->pageCaption("radioRoutes"), f.ws->str(855));
        QCOMPARE(f.form->pages()->pageCaption("vpnHeads"), f.ws->str(Txt::VPNHeads1806));

        TGridView* radio = f.view("AdvStringGrid_RadioRoute");
        QCOMPARE(radio->grid(), &f.ws->table<TRadioRouteTable>().grid());
        QCOMPARE(radio->gridModel()->rowCount(), 2);
        QCOMPARE(radio->model()->headerData(0, Qt::Horizontal).toString(), f.ws->str(857));
        // Row 1, column 0 of the sample library's radio routes holds 138.
        QCOMPARE(radio->gridModel()->data(radio->gridModel()->index(1, 0)).toString(), QString("138"));
        const QStringList fields{"5", "6", "", "8", "", "", "", ""};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(f.form->pages()->radioRouteClassEdit(i)->text(), fields[i]);
        auto* value = f.form->findChild<QLineEdit*>("RadioRouteClassValue");
        QCOMPARE(value->text(), QString("5,6,,8"));

        TGridView* vpn = f.view("AdvStringGrid_VPNHead");
        QCOMPARE(vpn->gridModel()->rowCount(), TVpnHeadTable::EntryCount);
        QCOMPARE(vpn->grid()->cell(1, 1), QString("801"));
        QCOMPARE(vpn->grid()->cell(1, 3), QString("8 03"));
        // Only three heads are given, so head 4 is empty.
        QCOMPARE(vpn->grid()->cell(1, 4), QString());
        QCOMPARE(f.form->pages()->vpnCapsEdit()->text(), QString("801,802,\"8 03\""));

        // The pages' own captions follow the language; the tables' headers too.
        f.form->setLanguage(1);
        QCOMPARE(button(f, "tefxButton2")->text(), f.ws->str(862));
        QCOMPARE(button(f, "tefxButton6")->text(), f.ws->str(863));
        QCOMPARE(f.form->pages()->pageCaption("radioRoutes"), f.ws->str(855));
        QCOMPARE(radio->model()->headerData(1, Qt::Horizontal).toString(), f.ws->str(858));
        QCOMPARE(vpn->model()->headerData(1, Qt::Horizontal).toString(), f.ws->str(761));
        // The restored snapshot keeps the classes and the heads.
        QCOMPARE(f.form->pages()->radioRouteClassEdit(3)->text(), QString("8"));
        QCOMPARE(vpn->grid()->cell(1, 2), QString("802"));
        QVERIFY(f.answers.messages.isEmpty());
    }

    // Typing 7 into the empty third field updates the table at once, and the joined value becomes
    // "5,6,7,8".
    void theClassFieldsEditTheStoredValue() {
        WindowFixture f;
        setSysCfgValue(f.sampleLibrary(), "RADIO_LONG_DISTANCE_SRVCLS", "5,6,,8");
        f.start(f.sampleLibrary());
        QLineEdit* third = f.form->pages()->radioRouteClassEdit(2);
        QTest::keyClicks(third, "7");
        QCOMPARE(f.ws->table<TRadioRouteTable>().radioRouteClass(2), QString("7"));
        QCOMPARE(f.ws->table<TRadioRouteTable>().RADR_GetRadioRouteClassFromEdits(), QString("5,6,7,8"));
        auto* value = f.form->findChild<QLineEdit*>("RadioRouteClassValue");
        QCOMPARE(value->text(), QString("5,6,7,8"));
        QLineEdit* last = f.form->pages()->radioRouteClassEdit(3);
        last->selectAll();
        QTest::keyClick(last, Qt::Key_Backspace);
        // Clearing the last field drops its entry and leaves no trailing comma: "5,6,7", not
        // "5,6,7,".
        QCOMPARE(value->text(), QString("5,6,7"));
    }

    void addAndDeleteActOnTheRadioRoutes() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* radio = f.view("AdvStringGrid_RadioRoute");
        TRadioRouteTable& table = f.ws->table<TRadioRouteTable>();

        // Adding takes the sample's two routes to three and moves the cursor onto the new one.
        button(f, "tefxButton2")->click();
        QCOMPARE(radio->gridModel()->rowCount(), 3);
        QCOMPARE(radio->currentGridRow(), 3); // the cursor is on the new route
        typeInto(radio, 1, 3, "13912345678");
        // Each route is written as its three columns joined by commas. The new route has only its
        // number, hence ",13912345678,".
        QCOMPARE(table.RADR_Lines(),
                 (QStringList{table.grid().cell(0, 1) + ",13000000000," + table.grid().cell(2, 1),
                              table.grid().cell(0, 2) + ",13800000000," + table.grid().cell(2, 2),
                              ",13912345678,"}));

        // Delete removes the route under the cursor.
        radio->setCurrentGridCell(0, 1);
        QTest::mouseClick(radio->viewport(), Qt::LeftButton, {},
                          radio->visualRect(radio->gridModel()->indexOf(0, 1)).center());
        button(f, "tefxButton6")->click();
        QCOMPARE(radio->gridModel()->rowCount(), 2);
        // With row 1 deleted, the former row 2 (138) moves up and the new route becomes row 2.
        QCOMPARE(table.grid().cell(0, 1), QString("138"));
        QCOMPARE(table.grid().cell(1, 2), QString("13912345678"));

        // The last remaining route is emptied instead of removed.
        button(f, "tefxButton6")->click();
        // The first of these two deletes leaves one route; the second empties that route instead
        // of removing it.
        button(f, "tefxButton6")->click();
        QCOMPARE(radio->gridModel()->rowCount(), 1);
        QCOMPARE(table.RADR_Lines(), QStringList{",,"});

        // At most 128 routes: the next add says so and adds nothing.
        for (int i = 1; i < TRadioRouteTable::kMaxRoutes; ++i)
            button(f, "tefxButton2")->click();
        QCOMPARE(radio->gridModel()->rowCount(), TRadioRouteTable::kMaxRoutes);
        QVERIFY(f.answers.messages.isEmpty());
        // One add past the limit adds nothing and shows message 821 with Ok and Cancel buttons.
        button(f, "tefxButton2")->click();
        QCOMPARE(radio->gridModel()->rowCount(), TRadioRouteTable::kMaxRoutes);
        QCOMPARE(f.answers.messageTexts(), QStringList{f.ws->str(821)});
        QCOMPARE(f.answers.messages[0].buttons, int(IUserInterface::Ok | IUserInterface::Cancel));
    }

    void theVpnTextAndGridFillEachOther() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* vpn = f.view("AdvStringGrid_VPNHead");
        QLineEdit* text = f.form->pages()->vpnCapsEdit();
        // The text uses both a comma and a space as separators, and each becomes a boundary
        // between heads.
        QTest::keyClicks(text, "11,22 33");
        button(f, "Button_VPNCaps_TextToGrid")->click();
        QCOMPARE(vpn->grid()->cell(1, 1), QString("11"));
        QCOMPARE(vpn->grid()->cell(1, 2), QString("22"));
        QCOMPARE(vpn->grid()->cell(1, 3), QString("33"));
        // The number column shows two digits, so head 3 is numbered "03".
        QCOMPARE(vpn->grid()->cell(0, 3), QString("03"));

        typeInto(vpn, 1, 16, "99");
        QCOMPARE(vpn->grid()->cell(1, 16), QString("99"));
        // The number column cannot be edited, while the head column can.
        QVERIFY(!vpn->editGridCell(0, 5)); // the numbers stay
        button(f, "Button_VPNCaps_GirdToText")->click();
        // Heads are joined with commas. Heads 4 to 15 are empty, so 13 commas separate 33 from 99,
        // and the text ends at 99.
        QCOMPARE(text->text(), QString("11,22,33") + QString(",").repeated(13) + "99");
        // The table keeps the same text as the field, so writing the grid back updates the stored
        // value as well.
        QCOMPARE(f.ws->table<TVpnHeadTable>().Edit_VPNCaps, text->text());
    }

    // The configuration-edit right switches the editing controls of both pages together, and
    // switches them again after each login reply.
    void theConfigurationRightGovernsBothPages() {
        WindowFixture f;
        f.start(f.sampleLibrary());
        TGridView* radio = f.view("AdvStringGrid_RadioRoute");
        TGridView* vpn = f.view("AdvStringGrid_VPNHead");
        QPushButton* add = button(f, "tefxButton2");
        QPushButton* del = button(f, "tefxButton6");
        QPushButton* toGrid = button(f, "Button_VPNCaps_TextToGrid");
        QPushButton* toText = button(f, "Button_VPNCaps_GirdToText");
        QLineEdit* vpnText = f.form->pages()->vpnCapsEdit();
        auto controlsOn = [&](bool on) {
            QCOMPARE(add->isEnabled(), on);
            QCOMPARE(del->isEnabled(), on);
            for (int i = 0; i < TRadioRouteTable::kClassFields; ++i)
                QCOMPARE(f.form->pages()->radioRouteClassEdit(i)->isEnabled(), on);
            QCOMPARE(toGrid->isEnabled(), on);
            QCOMPARE(vpnText->isReadOnly(), !on);
            QVERIFY(toText->isEnabled()); // only writes the text field
        };

        controlsOn(true);
        // Each check opens an editor and escapes it, so no editor remains open for the later
        // checks.
        QVERIFY(radio->editGridCell(2, 1));
        QTest::keyClick(radio->activeEditor(), Qt::Key_Escape);
        QVERIFY(vpn->editGridCell(1, 1));
        QTest::keyClick(vpn->activeEditor(), Qt::Key_Escape);

        f.ws->roles().loginReply("3000"); // maintenance: no configuration-edit right
        controlsOn(false);
        // Without the right, neither grid opens an editor.
        QVERIFY(!radio->editGridCell(2, 1));
        QVERIFY(!vpn->editGridCell(1, 1));

        f.ws->roles().loginReply("2000"); // administrator: the right again
        controlsOn(true);
        QVERIFY(radio->editGridCell(2, 1));
    }
};

QTEST_MAIN(TstRadioVpn)
#include "RadioVpnTest.moc"
