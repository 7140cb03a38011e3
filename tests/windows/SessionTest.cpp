// The window over a real device session against the switch simulator on loopback: the login dialog
// follows the session, and a download of slot A opens the slot library in the pages.
#include "TDeviceSession.h"
#include "TLogin_Form.h"
#include "TMessage_Form.h"
#include "TManage_DataLib.h"
#include "TPortTable.h"
#include "WindowFixture.h"
#include "dudor.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>

class TstSession : public QObject {
    Q_OBJECT
    QProcess m_sim;
    QTemporaryDir m_root;
    int m_port = 0;

private slots:
    void initTestCase() {
        m_port = startSwitchSimulator(m_sim, m_root.path());
        QVERIFY(m_port > 0);
    }

    void cleanupTestCase() {
        m_sim.kill();
        m_sim.waitForFinished(5000);
    }

    void loginThenDownloadOpensTheSlotLibrary() {
        WindowFixture f;
        f.secrets.running = true;
        f.start();
        TLogin_Form* login = f.form->loginForm();
        login->showLogin();
        QVERIFY(login->isVisible());
        QCOMPARE(login->findChild<QLabel*>("passwordStore")->text(), f.ws->str(1042));
        QCOMPARE(login->portEdit()->value(), 5003);
        // "host:port" as typed for a switch behind a tunnel: the port goes to its own field.
        login->hostEdit()->setText(QStringLiteral("127.0.0.1:%1").arg(m_port));
        login->userEdit()->setText("tester");
        login->passwordEdit()->setText("pw");
        QSignalSpy logged(f.form->session(), &TDeviceSession::loggedIn);
        login->clickLogin();
        QVERIFY(login->waitingPanel()->isVisibleTo(login));
        QVERIFY(logged.wait(10000));
        QTRY_VERIFY(!login->isVisible());
        QVERIFY(f.form->session()->isLoggedIn());
        QCOMPARE(f.form->statusLine()->text(), f.ws->str(548));
        TProfile ini;
        QVERIFY(ini.load(f.programDir + "ini/sys.ini"));
        QCOMPARE(ini.readString("loginParam", "loginName"), QString("tester"));
        QCOMPARE(ini.readString("loginParam", "hostIP"), QString("127.0.0.1"));
        QCOMPARE(ini.readInteger("loginParam", "hostPort"), m_port);
        QCOMPARE(login->portEdit()->value(), m_port);
        QCOMPARE(login->hostEdit()->text(), QString("127.0.0.1"));
        // The accepted password is kept in the secret store under user, host and port, never in
        // the settings file.
        QCOMPARE(f.secrets.entries.value(QString("tester@127.0.0.1:%1").arg(m_port)), QString("pw"));
        QVERIFY(!ini.valueExists("loginParam", "passWord"));

        QVERIFY(f.form->tabs()->isHidden());
        QSignalSpy ended(f.form->session(), &TDeviceSession::sequenceEnded);
        QVERIFY(f.form->session()->isLoggedIn());
        QVERIFY2(f.answers.messages.isEmpty(), qPrintable(f.answers.messageTexts().join("\n")));
        f.form->pages()->downloadCommand(0);
        QVERIFY2(ended.wait(20000),
                 qPrintable((f.answers.messageTexts() + f.answers.statusTexts).join("\n")));
        QCOMPARE(ended[0][1].toBool(), true);
        QVERIFY(f.form->tabs()->isVisible());
        TGridView* ports = f.view("AdvStringGrid1");
        QVERIFY(WindowFixture::columnOf(*ports->grid(), 1, "8001") > 0);
        QVERIFY(f.form->isEnabled()); // the progress box is closed
        // The box named every file with its place in the list; the end says where the library went,
        // in one message and in the status line.
        QVERIFY2(f.answers.progressTitles.contains(f.ws->str(551) + "|" +
                                                   f.ws->str(1605).arg("lib_a\\TP.csv").arg(1).arg(14)),
                 qPrintable(f.answers.progressTitles.join("\n")));
        const QString downloaded =
            f.ws->str(1604).arg("A", QDir::toNativeSeparators(f.ws->dataLib().slotDir("lib_a")));
        QCOMPARE(f.answers.messageTexts(), QStringList{downloaded});
        QCOMPARE(f.form->statusLine()->text(), downloaded);

        // Ctrl+S on the slot's library: the slot folder mirrors the switch, so the save asks for a
        // folder and leaves the slot folder as downloaded.
        auto typeName = [&](const QString& text) {
            const int nameCol = f.ws->table<TPortTable>().sysCol(TPField::userName);
            QVERIFY(ports->editGridCell(nameCol, 1));
            auto* editor = qobject_cast<QLineEdit*>(ports->activeEditor());
            QVERIFY(editor);
            editor->setText(text);
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
            QVERIFY(f.form->windowTitle().startsWith('*'));
        };
        typeName("Saved elsewhere");
        const auto bytes = [](const QString& path) {
            QFile in(path);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        };
        const QString slotPort = f.ws->dataLib().slotDir("lib_a") + "TP.csv";
        const QByteArray asDownloaded = bytes(slotPort);
        const QString elsewhere = f.dir.path() + "/elsewhere/";
        QDir().mkpath(elsewhere);
        int asked = 0;
        f.form->setFolderChooser([&] {
            ++asked;
            return elsewhere;
        });
        QTest::keyClick(f.form.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(asked, 1);
        QVERIFY(bytes(elsewhere + "TP.csv").contains("Saved elsewhere"));
        QCOMPARE(bytes(slotPort), asDownloaded);
        QVERIFY(f.form->windowTitle().contains(elsewhere));
        QVERIFY(!f.form->windowTitle().startsWith('*'));

        // Upload back to slot A: every file, the read-back check, then the activation; what the
        // tables show is then on the switch, and nothing is marked unsaved.
        typeName("Uploaded");
        f.answers.reset();
        m_sim.readAllStandardOutput();
        f.form->pages()->uploadCommand(0);
        QTRY_VERIFY_WITH_TIMEOUT(f.answers.hasMessage(f.ws->str(960)), 30000);
        QVERIFY(f.form->isEnabled());
        QVERIFY(!f.ui.progressBox()->isVisible());
        QVERIFY(f.answers.statusTexts.contains(f.ws->str(1344)));
        QCOMPARE(f.answers.messageTexts(), QStringList{f.ws->str(960)});
        QCOMPARE(f.form->statusLine()->text(), f.ws->str(960));
        QVERIFY(!f.form->windowTitle().startsWith('*'));
        QString simLog;
        QTRY_VERIFY2((simLog += QString::fromUtf8(m_sim.readAllStandardOutput())).contains("\nactivate"),
                     qPrintable(simLog.right(600)));
    }

    void aRefusedLoginLeavesTheDialogOpenWithTheMessage() {
        WindowFixture f;
        f.start();
        QSignalSpy failed(f.form->session(), &TDeviceSession::loginFailed);
        TLogin_Form* login = clickLogin(f, m_port, "wrong");
        QVERIFY(failed.wait(10000));
        QVERIFY(login->isVisible());
        QVERIFY(!login->waitingPanel()->isVisibleTo(login));
        QVERIFY(!f.form->session()->isLoggedIn());
        QCOMPARE(f.answers.messages.size(), 1);
        // Worded by the pack, the switch's code and description kept.
        QCOMPARE(f.answers.messages[0].text,
                 f.ws->str(1340).arg(failed[0][0].toString(), failed[0][1].toString()));
        QCOMPARE(f.answers.messages[0].kind, IUserInterface::MsgKind::Error);
        QCOMPARE(f.form->statusLine()->text(), f.answers.messages[0].text);
    }

    // Logged in, then a second login with a wrong password: the first session was dropped, and the
    // status line no longer says "logged in".
    void aFailedSecondLoginLeavesNoSessionAndSaysSo() {
        WindowFixture f;
        f.start();
        QVERIFY(logIn(f, m_port));
        QCOMPARE(f.form->statusLine()->text(), f.ws->str(548));
        QSignalSpy failed(f.form->session(), &TDeviceSession::loginFailed);
        clickLogin(f, m_port, "wrong");
        QVERIFY(failed.wait(10000));
        QVERIFY(!f.form->session()->isLoggedIn());
        QVERIFY(f.form->statusLine()->text() != f.ws->str(548));
        QVERIFY2(f.form->statusLine()->text().startsWith(f.ws->str(1340).section('%', 0, 0)),
                 qPrintable(f.form->statusLine()->text()));
        // A download now asks for a login instead of failing on a dead connection.
        f.answers.reset();
        QVERIFY(!f.form->session()->downloadSlot(0));
        QCOMPARE(f.answers.messageTexts(), QStringList{f.ws->str(590)});
    }

    // A switch that stops answering in the middle of a slot download: after the reply timeout the
    // progress box is gone, the window takes input again, one message names the file, and nothing
    // of the slot was opened in the pages.
    void aSwitchThatStopsAnsweringMidDownloadFreesTheWindow() {
        QProcess sim;
        const int port = startSwitchSimulator(sim, m_root.path(), {"--fail", "silent@6010#3"});
        QVERIFY(port > 0);
        WindowFixture f;
        f.start();
        QVERIFY(logIn(f, port));
        f.form->session()->setReplyTimeout(1000);
        f.answers.reset();
        QSignalSpy ended(f.form->session(), &TDeviceSession::sequenceEnded);
        f.form->pages()->downloadCommand(0);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 15000);
        QCOMPARE(ended[0][1].toBool(), false);
        QTRY_VERIFY(!f.ui.progressBox()->isVisible());
        QVERIFY(f.form->isEnabled());
        QVERIFY(f.form->tabs()->isHidden());
        QCOMPARE(f.answers.messages.size(), 1);
        QVERIFY2(f.answers.messages[0].text.contains("TP.csv: "), qPrintable(f.answers.messages[0].text));
        QVERIFY(!f.form->session()->isBusy());
        sim.kill();
        sim.waitForFinished(5000);
    }
};

QTEST_MAIN(TstSession)
#include "SessionTest.moc"
