// Properties, persistence, login and mode negotiation, socket notifications.
#include "IPropertyBag.h"
#include "SettingsPropertyBag.h"
#include "TestSupport.h"

#include <QSettings>

using namespace mdlPublic;

namespace {

// Property bag held in memory. Writing a value equal to its default removes the key, so the map
// holds only properties that differ from their defaults.
class MapBag : public IPropertyBag {
public:
    QVariantMap values;
    QVariant readProperty(const QString& name, const QVariant& def) const override {
        return values.contains(name) ? values.value(name) : def;
    }
    void writeProperty(const QString& name, const QVariant& value, const QVariant& def) override {
        if (value == def)
            values.remove(name);
        else
            values.insert(name, value);
    }
};

} // namespace

TEST_F(ControlTest, FreshControlAndPersistence) {
    // A fresh control starts with these defaults and with every file-name property empty.
    EXPECT_EQ(control->userName(), "admin");
    EXPECT_EQ(control->password(), "unwpc");
    EXPECT_EQ(control->remoteHostIP(), "192.168.0.235");
    EXPECT_EQ(control->remotePort(), 5003);
    EXPECT_EQ(control->getRemoteFile() + control->getLocalFile() + control->putlocalFile() +
                  control->putRemoteFile(),
              "");

    MapBag bag;
    control->writeProperties(bag);
    EXPECT_TRUE(bag.values.isEmpty()) << "defaults are not stored";

    control->setRemoteHostIP(QStringLiteral("10.1.2.3"));
    control->setRemotePort(6000);
    control->setUserName(QStringLiteral("ops"));
    control->writeProperties(bag);
    // QVariantMap keys come back sorted, so this is the exact set of the three changed properties.
    EXPECT_EQ(bag.values.keys(), (QStringList{"remoteHostIP", "remotePort", "userName"}));

    dudor other(nullptr, new ScriptedTransport);
    // With remotePort dropped from the bag, the new control must fall back to 5003 instead of
    // keeping a stale value.
    bag.values.remove(QStringLiteral("remotePort"));
    other.readProperties(bag);
    EXPECT_EQ(other.remoteHostIP(), "10.1.2.3");
    EXPECT_EQ(other.remotePort(), 5003) << "a missing key takes the default";
    EXPECT_EQ(other.userName(), "ops");

    QSettings settings(path(QStringLiteral("bag.ini")), QSettings::IniFormat);
    SettingsPropertyBag sbag(settings, QStringLiteral("mtc1"));
    // Setting the port back to its default makes writeProperties leave it out of the settings
    // group, while the changed host address is stored.
    control->setRemotePort(5003);
    control->writeProperties(sbag);
    EXPECT_FALSE(sbag.contains(QStringLiteral("remotePort")));
    EXPECT_TRUE(sbag.contains(QStringLiteral("remoteHostIP")));
    dudor third(nullptr, new ScriptedTransport);
    third.readProperties(sbag);
    EXPECT_EQ(third.remoteHostIP(), "10.1.2.3");

    // In design mode, setFileHand is refused with error 387, and the handle stays 0.
    control->setDesignMode(true);
    EXPECT_FALSE(control->setFileHand(3));
    EXPECT_EQ(control->lastErrorNumber(), 387);
    EXPECT_EQ(control->fileHand(), 0);
}

TEST_F(ControlTest, LoginArgumentsAndConnect) {
    control->setRemoteHostIP(QStringLiteral("127.0.0.1"));
    control->setRemotePort(5100);
    // Empty arguments keep the stored user name and password, and only the connection is started.
    control->login(QString(), QString());
    EXPECT_EQ(control->userName(), "admin");
    EXPECT_EQ(control->password(), "unwpc");
    EXPECT_EQ(transport->host, "127.0.0.1");
    EXPECT_EQ(transport->port, 5100);
    EXPECT_TRUE(transport->sent.isEmpty()) << "nothing before the connection is up";

    control->login(QStringLiteral("u"), QString());
    EXPECT_EQ(control->userName(), "u");
    EXPECT_EQ(control->password(), "unwpc");
    // Once the connection is accepted, the first frame is the mode-14 login with the new user and
    // the kept password.
    transport->accept();
    ASSERT_EQ(transport->sent.size(), 1);
    EXPECT_EQ(transport->lastSent(), buildLogin14("u", "unwpc"));
    EXPECT_EQ(control->loginMode(), 14);
}

// Login code 3000 leads straight to the 1000 task request. loginOK and then loginOK2, carrying the
// login code, are raised only when the task reply 1110 arrives.
TEST_F(ControlTest, Mode14LoginRaisesLoginOkThenRole) {
    control->login(QStringLiteral(" admin "), QStringLiteral("pw"));
    transport->accept();
    EXPECT_EQ(transport->lastSent().mid(12, 6), QByteArray("admin\0", 6)) << "trimmed in mode 14";
    transport->deliver(loginReply("3000"));
    EXPECT_EQ(transport->lastSent(), buildCommand14(ClassData, "1000"));
    EXPECT_TRUE(recorder->events.isEmpty());
    transport->deliver(statusReply("1000", "1110"));
    EXPECT_EQ(recorder->events, (QStringList{"loginOK", "loginOK2(3000)"}));
    EXPECT_EQ(control->retCode(), "3000");
    EXPECT_TRUE(logText().contains("14登录成功！返回码:[3000]"));
}

TEST_F(ControlTest, Mode04FallbackAndAlternation) {
    control->login(QStringLiteral(" admin"), QStringLiteral("pw"));
    transport->accept();
    // Code 1004 switches to the other login mode on the same connection, with the user sent
    // untrimmed for mode 04. The modes then alternate up to four frames, after which the
    // connection is closed and loginErr 1004 is raised.
    transport->deliver(loginReply("1004"));
    ASSERT_EQ(transport->sent.size(), 2);
    EXPECT_EQ(transport->sent[1], buildLogin04(" admin", "pw")) << "same connection, untrimmed";
    EXPECT_EQ(control->loginMode(), 4);
    EXPECT_EQ(transport->connectCalls, 1);
    transport->deliver(loginReply("1004", 4));
    EXPECT_EQ(transport->sent[2], buildLogin14(" admin", "pw"));
    EXPECT_EQ(control->loginMode(), 14);
    transport->deliver(loginReply("1004"));
    transport->deliver(loginReply("1004", 4));
    EXPECT_EQ(transport->sent.size(), 4) << "at most four login frames per login";
    EXPECT_FALSE(transport->open);
    EXPECT_EQ(recorder->joined(), "loginErr(1004|交换机不支持此登录类型!)");
    EXPECT_TRUE(logText().contains("交换机不支持14登录类型，已切换到另一登录类型04"));
    EXPECT_TRUE(logText().contains("交换机不支持4登录类型，已切换到另一登录类型14"));

    // A mode-04 login: "1000" then the 19-byte task request; loginOK without loginOK2.
    recorder->events.clear();
    control->login();
    transport->accept();
    transport->deliver(loginReply("1004"));
    transport->deliver(loginReply("1000", 4));
    EXPECT_EQ(transport->lastSent(), buildRequest04("1000"));
    transport->deliver(statusReply("1000", "1110", 4));
    EXPECT_EQ(recorder->events, (QStringList{"loginOK"}));
}

// Codes 1001 and 1002 keep the connection open for another try. 1003 and unknown codes close it,
// and an unknown code is reported with an empty code field.
TEST_F(ControlTest, LoginRefusals) {
    struct Case {
        int mode;
        const char* code;
        const char* event;
        bool staysOpen;
    } cases[] = {
        {14, "1001", "loginErr(1001|用户名不存在!)", true},
        {14, "1002", "loginErr(1002|登录密码不正确!)", true},
        {14, "1003", "loginErr(1003|用户已登录!)", false},
        {14, "1999", "loginErr(|登录时出现未知错误!)", false},
        {4, "1001", "loginErr(1001|用户名不存在!)", true},
        {4, "1002", "loginErr(1002|登录密码不正确!)", true},
        {4, "1003", "loginErr(1003|用户已登录!)", false},
        {4, "2000", "loginErr(|登录时出现未知错误!)", false}, // mode 04 accepts only "1000"
    };
    for (const auto& c : cases) {
        recorder->events.clear();
        control->setFirstLoginMode(c.mode);
        control->login();
        transport->accept();
        transport->deliver(loginReply(c.code, c.mode));
        EXPECT_EQ(recorder->joined(), c.event) << c.mode << " " << c.code;
        EXPECT_EQ(transport->open, c.staysOpen) << c.mode << " " << c.code;
        // Closing after each case makes every case start with a new connection.
        transport->close();
    }
}

// After a wrong password the connection stays up, so the next login sends its frame at once
// without connecting again.
TEST_F(ControlTest, SecondLoginAfterWrongPasswordReusesTheConnection) {
    control->login(QStringLiteral("admin"), QStringLiteral("bad"));
    transport->accept();
    transport->deliver(loginReply("1002"));
    ASSERT_TRUE(transport->open);
    control->login(QStringLiteral("admin"), QStringLiteral("good"));
    EXPECT_EQ(transport->connectCalls, 1);
    EXPECT_EQ(transport->lastSent(), buildLogin14("admin", "good"));
}

// Task subcode 1111 closes the connection and 1112 keeps it. Any other subcode is reported as
// loginErr 1000 and closes it.
TEST_F(ControlTest, TaskReplies) {
    struct Case {
        int mode;
        const char* subcode;
        const char* event;
        bool staysOpen;
    } cases[] = {
        {14, "1111", "loginErr(1111|远程主机创建任务失败!)", false},
        {14, "1112", "loginErr(1112|不能同时运行升级程序和远程维护!)", true},
        {14, "1119", "loginErr(1000|未知错误1000!)", false},
        {4, "1111", "loginErr(1111|远程主机创建任务失败!)", false},
        {4, "1112", "loginErr(1112|不能同时运行升级程序和远程维护!)", true},
        {4, "7", "loginErr(1000|未知错误1000!)", false},
    };
    for (const auto& c : cases) {
        recorder->events.clear();
        control->setFirstLoginMode(c.mode);
        control->login();
        transport->accept();
        transport->deliver(loginReply("1000", c.mode));
        transport->deliver(statusReply("1000", c.subcode, c.mode));
        EXPECT_EQ(recorder->joined(), c.event) << c.mode << " " << c.subcode;
        EXPECT_EQ(transport->open, c.staysOpen) << c.mode << " " << c.subcode;
        transport->close();
    }
}

// A socket failure raises loginErr with the socket's code and text and logs "(code):text". A close
// by the switch keeps the last login mode. logout closes without sending a frame or raising an
// event.
TEST_F(ControlTest, SocketNotifications) {
    control->login();
    transport->fail(10061, QStringLiteral("Connection refused"));
    EXPECT_EQ(recorder->joined(), "loginErr(10061|Connection refused)");
    EXPECT_TRUE(logText().contains("(10061):Connection refused"));

    recorder->events.clear();
    loginAs(14);
    transport->peerClose();
    EXPECT_TRUE(recorder->events.isEmpty()) << "a close by the switch is no event";
    EXPECT_EQ(control->loginMode(), 14) << "kept after the connection ends";

    loginAs(14);
    control->logout();
    EXPECT_FALSE(transport->open);
    EXPECT_TRUE(transport->sent.isEmpty());
    EXPECT_TRUE(recorder->events.isEmpty());
}

// In mode 14, code 2000 is warned about each time it arrives, and a frame of another class is
// dropped without an event. In mode 04, 2000 is ignored while 5000 still raises the warning.
TEST_F(ControlTest, UnknownClass3CodesAndOtherClasses) {
    loginAs(14);
    transport->deliver(statusReply("2000", "0"));
    transport->deliver(statusReply("2000", "0", 4)); // still mode 14: the flavour word of replies is not read
    transport->deliver(buildCommand14(9, "4000"));   // another class: ignored
    EXPECT_EQ(recorder->events.size(), 2);
    EXPECT_EQ(recorder->events[0], "warn(文件传输|远程主机返回未知子类型码（2000))");

    recorder->events.clear();
    loginAs(4);
    transport->deliver(statusReply("2000", "0", 4)); // ignored in mode 04
    transport->deliver(statusReply("5000", "0", 4));
    EXPECT_EQ(recorder->joined(), "warn(文件传输|远程主机返回未知子类型码（5000))");
}

TEST_F(ControlTest, DeviceCommandsInBothModes) {
    // Before any login frame, both commands fail with error 40006.
    EXPECT_FALSE(control->reboot()) << "no login frame sent yet: nothing";
    EXPECT_TRUE(control->activeDataBase() == false && control->lastErrorNumber() == 40006);

    loginAs(14);
    EXPECT_TRUE(control->reboot());
    EXPECT_TRUE(control->activeDataBase());
    // A reboot sends the frame for the current login mode. The activate frame is the same in both
    // modes.
    EXPECT_EQ(transport->sent, (QList<QByteArray>{buildReboot14(), buildActivate()}));
    transport->close();
    EXPECT_FALSE(control->reboot()) << "mode 14 fails to the host instead of a box";
    EXPECT_EQ(control->lastErrorNumber(), 40006);
    EXPECT_TRUE(recorder->events.isEmpty());

    loginAs(4);
    EXPECT_TRUE(control->reboot());
    EXPECT_TRUE(control->activeDataBase());
    EXPECT_EQ(transport->sent, (QList<QByteArray>{buildReboot04(), buildActivate()}));
    transport->close();
    EXPECT_FALSE(control->reboot());
    EXPECT_EQ(recorder->joined(), "warn(远程重启|未登录远程交换机，不能重新启动)");
}
