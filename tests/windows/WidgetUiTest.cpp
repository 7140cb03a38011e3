// The widget user interface: the progress box and its covered window, file-dialog filters, and the
// recording hooks that keep tests from waiting on a box.
#include "TMessage_Form.h"
#include "TRecordingUi.h"
#include "TWidgetUi.h"

#include <QMainWindow>
#include <QTest>

// Tests TWidgetUi against a real main window and a TRecordingUi. While the progress box is shown
// it disables the window it covers, starts at 5, and hides and re-enables the window once the
// position reaches 100 or more. File filters written as description|pattern pairs are turned into
// Qt name filters. Once answers are set, queued answers stand in for the boxes, and every text
// shown is recorded.
class TstWidgetUi : public QObject {
    Q_OBJECT
private slots:
    void theProgressBoxStartsAtFiveAndClosesAtHundredOrAbove() {
        QMainWindow main;
        main.show();
        TWidgetUi ui(&main);
        // Runs twice on the same ui, ending at exactly 100 and then past it, so the box must also
        // open again after it has closed.
        for (int last : {100, 150}) {
            ui.progressShow("Download", "lib_a/TP.csv");
            TMessage_Form* box = ui.progressBox();
            QVERIFY(box->isVisible());
            QCOMPARE(box->position(), 5);
            QCOMPARE(box->titleText(), QString("Download"));
            QVERIFY(!main.isEnabled());
            QVERIFY(box->isEnabled());
            ui.progressSet(75);
            QVERIFY(box->isVisible());
            QCOMPARE(box->position(), 75);
            ui.progressSet(last);
            QVERIFY(!box->isVisible());
            QVERIFY(main.isEnabled());
        }
    }

    void closingTheBoxByHandEnablesTheWindow() {
        QMainWindow main;
        main.show();
        TWidgetUi ui(&main);
        ui.progressShow("Upload", "x");
        QVERIFY(!main.isEnabled());
        // Closing by hand, without progressClose, must still enable the window again; a later show
        // then close must leave it enabled.
        ui.progressBox()->close();
        QVERIFY(main.isEnabled());
        ui.progressShow("Upload", "y");
        ui.progressClose();
        QVERIFY(main.isEnabled());
    }

    void fileFiltersBecomeQtNameFilters() {
        QCOMPARE(TWidgetUi::qtFilter("PCM格式音乐文件(*.pcm)|*.pcm"), QString("PCM格式音乐文件 (*.pcm)"));
        QCOMPARE(TWidgetUi::qtFilter("Library|*.ipzip"), QString("Library (*.ipzip)"));
        // Each description|patterns pair becomes "description (patterns)", joined by ";;"; a
        // parenthesised part already in the description is dropped, and ";" between patterns
        // becomes a space.
        QCOMPARE(TWidgetUi::qtFilter("A(*.a)|*.a|B files|*.b;*.c"), QString("A (*.a);;B files (*.b *.c)"));
        QCOMPARE(TWidgetUi::qtFilter(""), QString());
    }

    void recordedAnswersReplaceTheBoxes() {
        TRecordingUi answers;
        TWidgetUi ui;
        ui.setAnswers(&answers);
        QString status;
        ui.setStatusSink([&](const QString& s) { status = s; });
        // Each queued answer is taken by the next matching prompt: No makes askYesNo false, and
        // the queued path is what openFileDialog returns.
        answers.nextButtons.enqueue(IUserInterface::No);
        QVERIFY(!ui.askYesNo("Quit?"));
        answers.nextFiles.enqueue("/tmp/a.ipzip");
        QCOMPARE(ui.openFileDialog("Import", "Library(*.ipzip)|*.ipzip", "/tmp"), QString("/tmp/a.ipzip"));
        ui.statusText("Welcome!");
        QCOMPARE(status, QString("Welcome!"));
        QCOMPARE(answers.statusTexts, QStringList{"Welcome!"});
        QCOMPARE(answers.messageTexts(), QStringList{"Quit?"});
    }
};

QTEST_MAIN(TstWidgetUi)
#include "WidgetUiTest.moc"
