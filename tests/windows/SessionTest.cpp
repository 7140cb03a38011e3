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

private slots:
    void initTestCase() {
        // Slot A of the simulated switch holds the sample library; shared files sit at its root.
        const QString sample = QStringLiteral(ZV_PROGRAM_DIR "/Data/local_libA");
        QVERIFY(copyTree(sample, m_root.path() + "/lib_a"));
        for (const char* f :
             {"Sys.cfg", "hivr.cfg", "RADR.csv", "Skip.csv", "ABD.csv", "centcfg.csv", "IPMAC.csv"})
            QFile::copy(sample + "/" + f, m_root.path() + "/" + f);
        m_sim.start(
            QStringLiteral(ZV_PROGRAM_DIR "/zvswitch-sim"),
            {"--listen", "127.0.0.1:0", "--root", m_root.path(), "--user", "tester", "--password", "pw"});
        QVERIFY(m_sim.waitForStarted(5000));
        QRegularExpression re("listening 127\\.0\\.0\\.1:(\\d+)");
        QString out;
        for (int i = 0; i < 100 && !re.match(out).hasMatch(); ++i) {
            m_sim.waitForReadyRead(100);
            out += QString::fromUtf8(m_sim.readAllStandardOutput());
        }
        const auto m = re.match(out);
        QVERIFY2(m.hasMatch(), qPrintable(out));
        m_port = m.captured(1).toInt();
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
};

QTEST_MAIN(TstSession)
#include "SessionTest.moc"
