// The window over a real device session against the switch simulator on loopback: the login dialog
// follows the session, and a download of slot A opens the slot library in the pages.
#include "TDeviceSession.h"
#include "TLogin_Form.h"
#include "TMessage_Form.h"
#include "WindowFixture.h"
#include "dudor.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>

class TstSession : public QObject {
    Q_OBJECT
    QProcess m_sim;
    QTemporaryDir m_root;
    int m_port = 0;

    // The simulator over m_root with the given extra arguments; its port, or 0.
    int startSwitch(QProcess& sim, const QStringList& extra) {
        sim.start(QStringLiteral(ZV_PROGRAM_DIR "/zvswitch-sim"),
                  QStringList{"--listen", "127.0.0.1:0", "--root", m_root.path(), "--user", "tester",
                              "--password", "pw"} +
                      extra);
        if (!sim.waitForStarted(5000)) return 0;
        QRegularExpression re("listening 127\\.0\\.0\\.1:(\\d+)");
        QString out;
        for (int i = 0; i < 100 && !re.match(out).hasMatch(); ++i) {
            sim.waitForReadyRead(100);
            out += QString::fromUtf8(sim.readAllStandardOutput());
        }
        const auto m = re.match(out);
        if (!m.hasMatch()) qWarning("%s", qPrintable(out));
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }

    // Logs in through the login dialog to the simulator on `port`.
    static bool logIn(WindowFixture& f, int port) {
        f.form->control()->setRemotePort(port);
        TLogin_Form* login = f.form->loginForm();
        login->showLogin();
        login->hostEdit()->setText("127.0.0.1");
        login->userEdit()->setText("tester");
        login->passwordEdit()->setText("pw");
        QSignalSpy logged(f.form->session(), &TDeviceSession::loggedIn);
        login->clickLogin();
        return logged.wait(10000) && f.form->session()->isLoggedIn();
    }

private slots:
    void initTestCase() {
        // Slot A of the simulated switch holds the sample library; shared files sit at its root.
        const QString sample = QStringLiteral(ZV_PROGRAM_DIR "/Data/local_libA");
        QVERIFY(copyTree(sample, m_root.path() + "/lib_a"));
        for (const char* f :
             {"Sys.cfg", "hivr.cfg", "RADR.csv", "Skip.csv", "ABD.csv", "centcfg.csv", "IPMAC.csv"})
            QFile::copy(sample + "/" + f, m_root.path() + "/" + f);
        m_port = startSwitch(m_sim, {});
        QVERIFY(m_port > 0);
    }

    void cleanupTestCase() {
        m_sim.kill();
        m_sim.waitForFinished(5000);
    }

    void loginThenDownloadOpensTheSlotLibrary() {
        WindowFixture f;
        f.start();
        f.form->control()->setRemotePort(m_port);
        TLogin_Form* login = f.form->loginForm();
        login->showLogin();
        QVERIFY(login->isVisible());
        login->hostEdit()->setText("127.0.0.1");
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

        // Upload back to slot A: every file, the read-back check, then the activation.
        f.answers.reset();
        m_sim.readAllStandardOutput();
        f.form->pages()->uploadCommand(0);
        QTRY_VERIFY_WITH_TIMEOUT(f.answers.hasMessage(f.ws->str(960)), 30000);
        QVERIFY(f.form->isEnabled());
        QVERIFY(!f.ui.progressBox()->isVisible());
        QVERIFY(f.answers.statusTexts.contains("Check FileSize---OK!"));
        QString simLog;
        QTRY_VERIFY2((simLog += QString::fromUtf8(m_sim.readAllStandardOutput())).contains("\nactivate"),
                     qPrintable(simLog.right(600)));
    }

    void aRefusedLoginLeavesTheDialogOpenWithTheMessage() {
        WindowFixture f;
        f.start();
        f.form->control()->setRemotePort(m_port);
        TLogin_Form* login = f.form->loginForm();
        login->showLogin();
        login->hostEdit()->setText("127.0.0.1");
        login->userEdit()->setText("tester");
        login->passwordEdit()->setText("wrong");
        QSignalSpy failed(f.form->session(), &TDeviceSession::loginFailed);
        login->clickLogin();
        QVERIFY(failed.wait(10000));
        QVERIFY(login->isVisible());
        QVERIFY(!login->waitingPanel()->isVisibleTo(login));
        QVERIFY(!f.form->session()->isLoggedIn());
        QCOMPARE(f.answers.messages.size(), 1);
        QVERIFY(f.answers.messages[0].text.startsWith("errCode:"));
    }

    // A switch that stops answering in the middle of a slot download: after the reply timeout the
    // progress box is gone, the window takes input again, one message names the file, and nothing
    // of the slot was opened in the pages.
    void aSwitchThatStopsAnsweringMidDownloadFreesTheWindow() {
        QProcess sim;
        const int port = startSwitch(sim, {"--fail", "silent@6010#3"});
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
