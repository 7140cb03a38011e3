// The login sequence, the waiting panel and the reboot command against the simulated switch.
#include "DeviceFixture.h"

#include "PasswordCodec.h"
#include "TManage_DataLib.h"
#include "TProfile.h"
#include "TRoleRights.h"

#include <QDir>
#include <QFile>

#include <functional>

using LibTest::readFile;
using LibTest::writeFile;

class LoginTest : public DeviceFixture {
protected:
    // The switch's accounts: super user admin/root, maintenance maint/mpw.
    void writeAccounts() {
        QDir().mkpath(switchFile("lib_a"));
        writeFile(switchFile("lib_a/sys.cfg"),
                  "[USERINFO]\r\nUSERNAME=admin\r\nPASSWORD=" + PasswordCodec::EncryptStr("root").toLatin1() +
                      "\r\nGUEST2=maint\r\nPWD2=" + PasswordCodec::EncryptStr("mpw").toLatin1() + "\r\n");
    }
    QString iniValue(const QString& key) {
        TProfile ini;
        ini.load(program() + "ini/sys.ini");
        return ini.readString(QStringLiteral("loginParam"), key, QStringLiteral("<none>"));
    }
};

// A maintenance login: the role and rights follow the reply code, host and user become the stored
// login parameters (the password is never written), the status line greets.
TEST_F(LoginTest, LoginSetsTheRoleAndStoresHostAndUser) {
    writeAccounts();
    QByteArray ini = readFile(program() + "ini/sys.ini");
    ini.replace("hostIP=127.0.0.1", "hostIP=10.9.8.7").replace("passWord=", "passWord=stored");
    writeFile(program() + "ini/sys.ini", ini);
    startSwitch();
    startSession();
    ASSERT_EQ(ws->loginParam().hostIP, QStringLiteral("10.9.8.7"));
    QSignalSpy ok(session.get(), &TDeviceSession::loggedIn);

    session->login(QStringLiteral("127.0.0.1"), QStringLiteral("maint"), QStringLiteral("mpw"));
    EXPECT_TRUE(session->isLoginWaitShown());
    ASSERT_TRUE(DeviceTest::waitFor([&] { return ok.count() == 1 && ws->roles().role() == 2; }))
        << ui.messageTexts().join("; ").toStdString();
    EXPECT_TRUE(session->isLoggedIn());
    EXPECT_FALSE(session->isLoginWaitShown());
    EXPECT_TRUE(ws->rights().portEdit);
    EXPECT_FALSE(ws->rights().configEdit);
    EXPECT_FALSE(ws->rights().safetyEdit);
    EXPECT_EQ(ui.statusTexts.last(), english(548));
    EXPECT_EQ(ws->loginParam().hostIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ws->loginParam().longinName, QStringLiteral("maint"));
    EXPECT_EQ(iniValue(QStringLiteral("hostIP")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(iniValue(QStringLiteral("loginName")), QStringLiteral("maint"));
    EXPECT_EQ(iniValue(QStringLiteral("passWord")), QStringLiteral("stored"));
    EXPECT_FALSE(readFile(program() + "ini/sys.ini").contains("mpw"));
    EXPECT_TRUE(ui.messages.isEmpty());

    // A connection error reported later shows its text and leaves the session logged in.
    emit mtc->loginErr(QStringLiteral("10054"), QStringLiteral("connection reset"));
    // A socket error names the address and the system's words, not a Windows number.
    ASSERT_EQ(ui.messageTexts().size(), 1);
    EXPECT_TRUE(ui.messageTexts().first().startsWith(QStringLiteral("no connection to 127.0.0.1:")))
        << ui.messageTexts().first().toStdString();
    EXPECT_TRUE(ui.messageTexts().first().endsWith(QStringLiteral(": connection reset")));
    EXPECT_TRUE(session->isLoggedIn());
}

// A refused login shows the switch's code and text; nothing is stored and nobody is logged in.
TEST_F(LoginTest, RefusedLoginShowsTheCodeAndText) {
    writeAccounts();
    startSwitch();
    startSession();
    QSignalSpy failed(session.get(), &TDeviceSession::loginFailed);
    QSignalSpy wait(session.get(), &TDeviceSession::loginWaitChanged);

    session->login(QStringLiteral("127.0.0.1"), QStringLiteral("maint"), QStringLiteral("wrong"));
    ASSERT_TRUE(DeviceTest::waitFor([&] { return failed.count() == 1; }));
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral("Login failed: The password is wrong! (code 1002)")});
    EXPECT_FALSE(session->isLoggedIn());
    EXPECT_FALSE(session->isLoginWaitShown());
    EXPECT_FALSE(wait.last().at(0).toBool());
    EXPECT_EQ(iniValue(QStringLiteral("loginName")), QStringLiteral("admin"));
    EXPECT_EQ(ws->roles().role(), 0);
}

// A switch that never answers: the bar climbs in 300 ms steps, after nine steps the panel hides and
// the timeout message shows; the session is not logged in.
TEST_F(LoginTest, SilentSwitchEndsTheWaitWithTheTimeoutMessage) {
    startSwitch({QStringLiteral("silent@login")});
    startSession();
    QSignalSpy wait(session.get(), &TDeviceSession::loginWaitChanged);
    QElapsedTimer clock;
    clock.start();

    session->login(QStringLiteral("127.0.0.1"), QStringLiteral("admin"), QStringLiteral("pw"));
    ASSERT_TRUE(DeviceTest::waitFor([&] { return !ui.messages.isEmpty(); }, 6000));
    EXPECT_GE(clock.elapsed(), 9 * TDeviceSession::LoginWaitStepMs - 100);
    EXPECT_EQ(ui.messageTexts(), QStringList{english(706)});
    QList<int> positions;
    for (const QList<QVariant>& s : wait)
        positions << s.at(1).toInt();
    EXPECT_EQ(positions, (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_FALSE(wait.last().at(0).toBool());
    EXPECT_FALSE(session->isLoggedIn());
}

// Reboot: needs a login and a Yes; afterwards the session counts as logged out.
TEST_F(LoginTest, RebootNeedsLoginAndConfirmationAndEndsTheSession) {
    startSwitch();
    startSession();
    EXPECT_FALSE(session->rebootSwitch());
    EXPECT_EQ(ui.messageTexts(), QStringList{english(628)});

    loginOK();
    ui.reset();
    ui.nextButtons.enqueue(IUserInterface::No);
    EXPECT_FALSE(session->rebootSwitch());
    // The question names the switch that would go down.
    EXPECT_EQ(ui.messages.first().text,
              english(629) +
                  "\nSwitch: " + QStringLiteral("%1:%2").arg(mtc->remoteHostIP()).arg(mtc->remotePort()));
    EXPECT_TRUE(session->isLoggedIn());

    EXPECT_TRUE(session->rebootSwitch());
    ASSERT_TRUE(DeviceTest::waitFor([&] { return sim->rebootCount() == 1; }));
    EXPECT_FALSE(session->isLoggedIn());
    ui.reset();
    EXPECT_FALSE(session->uploadSlot(0));
    EXPECT_EQ(ui.messageTexts(), QStringList{english(601)});
}

// The control's own checks before it sends anything reach the user in the user's language, with
// the values they name.
TEST_F(LoginTest, TheControlsOwnWarningsAreWorded) {
    startSwitch();
    startSession();
    const QString file = tmp("TP-upload.csv"), missing = tmp("no such folder/TP.csv");
    writeFile(file, "x");
    const struct {
        std::function<void()> call;
        int text, title;
        QStringList args;
    } cases[] = {
        {[&] { mtc->getFile("TP.csv", missing); }, 1055, 1061, {tmp("no such folder/")}},
        {[&] { mtc->getFile("TP.csv", tmp("TP.csv")); }, 1056, 1061, {}},
        {[&] { mtc->putFile(file, "a_very_long_name.csv"); }, 1048, 1060, {}},
        {[&] { mtc->putFile(file, "lib_a\\"); }, 1047, 1060, {}},
        {[&] { mtc->putFile(file, "TP.csv"); }, 1049, 1060, {}},
    };
    for (const auto& c : cases) {
        ui.reset();
        c.call();
        QString text = english(c.text);
        for (const QString& a : c.args)
            text = text.arg(a);
        ASSERT_EQ(ui.messages.size(), 1) << c.text;
        EXPECT_EQ(QDir::fromNativeSeparators(ui.messages.first().text), QDir::fromNativeSeparators(text));
        EXPECT_EQ(ui.messages.first().title, english(c.title));
    }
}

// A switch that speaks only the older flavour: the login completes without a role report, so the
// role stays, and a whole slot downloads in that flavour.
TEST_F(LoginTest, OlderFlavourSwitchKeepsTheRoleAndDownloads) {
    sampleOnSwitch(QStringLiteral("lib_c"));
    startSwitch({}, SwitchOptions::Modes::Only04);
    startSession();
    ws->roles().refreshRoleRight(3);
    loginOK();
    EXPECT_EQ(mtc->loginMode(), 4);
    EXPECT_EQ(ws->roles().role(), 3);

    ASSERT_TRUE(session->downloadSlot(2));
    ASSERT_TRUE(waitForEnd()) << ui.messageTexts().join("; ").toStdString();
    EXPECT_EQ(lib().opened().slot, QStringLiteral("lib_c"));
    EXPECT_EQ(readFile(data("lib_c/TP.csv")), readFile(sample() + "TP.csv"));
    EXPECT_EQ(readFile(data("lib_c/IPMAC.csv")), readFile(sample() + "IPMAC.csv"));
}

// The address field takes a host name or an address, with ":port" if need be; a bare number is
// refused before anything is sent (the resolver would read "5033" as 0.0.19.169).
TEST_F(LoginTest, TheAddressIsAHostNameOrAnAddressNeverABareNumber) {
    struct Case {
        const char* typed;
        bool ok;
        const char* host;
        quint16 port;
    };
    const Case cases[] = {
        {"10.0.0.5", true, "10.0.0.5", 0},   {"10.0.0.5:5004", true, "10.0.0.5", 5004},
        {"pbx.example", true, "pbx.example", 0}, {"pbx:15003", true, "pbx", 15003},
        {"[::1]:5003", true, "::1", 5003},   {"::1", true, "::1", 0},
        {"5033", false, "", 0},              {"10.5", false, "", 0},
        {"10.0.0.256", false, "", 0},        {"host:0", false, "", 0},
        {"host:x", false, "", 0},            {"", false, "", 0},
        {"a b", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString host;
        quint16 port = 0;
        EXPECT_EQ(TDeviceSession::splitHost(QString::fromLatin1(c.typed), &host, &port), c.ok);
        if (c.ok) {
            EXPECT_EQ(host, QString::fromLatin1(c.host));
            EXPECT_EQ(port, c.port);
        }
    }

    writeAccounts();
    startSwitch();
    startSession();
    QSignalSpy failed(session.get(), &TDeviceSession::loginFailed);
    session->login(QStringLiteral("5033"), QStringLiteral("maint"), QStringLiteral("mpw"));
    EXPECT_EQ(failed.count(), 1);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().text.contains(QStringLiteral("\"5033\""))) << ui.messages.first().text.toStdString();
    EXPECT_FALSE(session->isLoggedIn());

    // "host:port" reaches the port it names.
    session->login(QStringLiteral("127.0.0.1:%1").arg(sim->port()), QStringLiteral("maint"), QStringLiteral("mpw"));
    ASSERT_TRUE(DeviceTest::waitFor([&] { return session->isLoggedIn(); }));
}
