// The control and the device-command runner against the switch simulator over loopback TCP.
#include "DeviceCommandRunner.h"
#include "PasswordCodec.h"
#include "SwitchSimulator.h"
#include "TcpTransport.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>

namespace {

// Spins the Qt event loop in 20 ms slices until the predicate holds or `ms` runs out, then tests
// the predicate once more so a condition that turns true during the last slice still counts.
// Signals from the control, the simulator and the runner only arrive while events are processed
// here.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Byte i is (i*seed + seed) mod 256, so seed 7 gives 7, 14, 21, and so on. Different seeds make
// the files of different tests distinguishable.
QByteArray pattern(int size, int seed) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * seed + seed) & 0xFF);
    return b;
}

// Returns a readable marker instead of an empty array when the file can't be opened, so a missing
// file shows up plainly in a failed EXPECT_EQ.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class LoopbackTest : public ::testing::Test {
protected:
    // testApp() comes first because the sockets need a QCoreApplication. The log goes into the
    // work folder, and the served root gets lib_a/sys.cfg, the user list that the login cases rely
    // on.
    void SetUp() override {
        testApp();
        ASSERT_TRUE(root.isValid() && work.isValid());
        MtcLog::setFolder(work.path());
        QDir(root.path()).mkdir(QStringLiteral("lib_a"));
        writeSysCfg();
    }
    // The control is released before the simulator. The log folder is reset because `work` is
    // deleted along with the fixture.
    void TearDown() override {
        control.reset();
        simulator.reset();
        MtcLog::setFolder(QString());
    }

    // Passwords are stored in the form that PasswordCodec::EncryptStr produces, with CRLF line
    // ends. The guest entry has an empty PWD3, which the empty-password login case uses.
    void writeSysCfg() {
        QFile f(root.filePath(QStringLiteral("lib_a/sys.cfg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[USERINFO]\r\nUSERNAME=admin\r\nPASSWORD=" + PasswordCodec::EncryptStr("root").toLatin1() +
                "\r\nGUEST1=ops\r\nPWD1=" + PasswordCodec::EncryptStr("opspw").toLatin1() +
                "\r\nGUEST3=guest\r\nPWD3=\r\n");
    }

    // Port 0 lets the simulator pick a free port, which is read back through port(). Each fail
    // spec goes through SwitchOptions::parseFail, and a bad spec stops the test with the parser's
    // error. Calling this again replaces the simulator, the control and the recorder, with the
    // simulator replaced first.
    void startSimulator(SwitchOptions::Modes modes = SwitchOptions::Modes::Both, QStringList fails = {}) {
        SwitchOptions o;
        o.address = QHostAddress::LocalHost;
        o.port = 0;
        o.root = root.path();
        o.modes = modes;
        for (const QString& f : fails) {
            FailRule r;
            QString error;
            ASSERT_TRUE(SwitchOptions::parseFail(f, &r, &error)) << error.toStdString();
            o.fails << r;
        }
        simulator = std::make_unique<SwitchSimulator>(o);
        QObject::connect(simulator.get(), &SwitchSimulator::line, [this](const QString& l) { lines << l; });
        QString error;
        ASSERT_TRUE(simulator->start(&error)) << error.toStdString();
        // The control is created only once the simulator listens. The recorder is attached before
        // any login so that no event is missed.
        control = std::make_unique<dudor>();
        recorder = std::make_unique<EventRecorder>(*control);
        control->setRemoteHostIP(QStringLiteral("127.0.0.1"));
        control->setRemotePort(simulator->port());
    }

    // Returns as soon as the first event of any kind arrives, success or error, within waitFor's
    // default 5 s. Callers read recorder->events to see which one it was.
    bool loginAndWait(const QString& user, const QString& password) {
        control->login(user, password);
        return waitFor([&] { return !recorder->events.isEmpty(); });
    }

    // Requires startSimulator first, because it reads simulator->port(). The defaults are the
    // admin entry written to sys.cfg.
    DeviceCommandOptions runnerOptions(const QString& user = "admin",
                                       const QString& password = "root") const {
        DeviceCommandOptions o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = simulator->port();
        o.user = user;
        o.password = password;
        o.timeoutMs = 5000;
        return o;
    }

    QTemporaryDir root;
    QTemporaryDir work;
    std::unique_ptr<SwitchSimulator> simulator;
    std::unique_ptr<dudor> control;
    std::unique_ptr<EventRecorder> recorder;
    QStringList lines;
};

// Every case logs out first and must match the events exactly. A good login gives loginOK, then
// loginOK2 with the role (1000, 2000 or 4000 for the three sys.cfg users). A bad one gives
// loginErr with 1002 for a wrong password or 1001 for an unknown user.
TEST_F(LoopbackTest, LoginRolesAndRefusals) {
    startSimulator();
    struct Case {
        const char* user;
        const char* password;
        const char* events;
    } cases[] = {
        {"admin", "root", "loginOK; loginOK2(1000)"},    {"ops", "opspw", "loginOK; loginOK2(2000)"},
        {"guest", "", "loginOK; loginOK2(4000)"},        {"ops", "wrong", "loginErr(1002|登录密码不正确!)"},
        {"nobody", "x", "loginErr(1001|用户名不存在!)"},
    };
    for (const auto& c : cases) {
        recorder->events.clear();
        control->logout();
        if (QString(c.password).isEmpty()) control->setPassword(QString());
        ASSERT_TRUE(loginAndWait(c.user, c.password)) << c.user;
        EXPECT_EQ(recorder->joined(), c.events) << c.user;
    }
}

// With Both the control ends in login mode 14, and with Only04 in mode 4. Sizes 799, 800 and 801
// straddle the 800-byte block seen in UploadTest, and 9000 bytes needs 12 blocks (11 full ones
// plus 200 bytes).
TEST_F(LoopbackTest, UploadAndDownloadRoundTripInBothModes) {
    for (auto modes : {SwitchOptions::Modes::Both, SwitchOptions::Modes::Only04}) {
        startSimulator(modes);
        ASSERT_TRUE(loginAndWait("admin", "root"));
        ASSERT_EQ(recorder->events.first(), "loginOK");
        EXPECT_EQ(control->loginMode(), modes == SwitchOptions::Modes::Only04 ? 4 : 14);
        for (int size : {1, 799, 800, 801, 2000, 9000}) {
            recorder->events.clear();
            const QString local = work.filePath(QStringLiteral("up%1.bin").arg(size));
            QFile f(local);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(pattern(size, 7));
            f.close();
            // The remote name uses a backslash, yet the file lands at lib_b/up.bin under root.
            control->putFile(local, QStringLiteral("lib_b\\up.bin"));
            ASSERT_TRUE(waitFor([&] { return !recorder->events.isEmpty(); })) << size;
            ASSERT_EQ(recorder->joined(), "putFileOK(" + local + ")") << size;
            EXPECT_EQ(readAll(root.filePath("lib_b/up.bin")), pattern(size, 7)) << size;

            recorder->events.clear();
            const QString back = work.filePath(QStringLiteral("back.bin"));
            ASSERT_TRUE(control->getFile(QStringLiteral("LIB_B/UP.BIN"), back)); // names ignore case
            ASSERT_TRUE(waitFor([&] { return !recorder->events.isEmpty(); })) << size;
            ASSERT_EQ(recorder->joined(), "getFileOK(LIB_B/UP.BIN)") << size;
            EXPECT_EQ(readAll(back), pattern(size, 7)) << size;
        }
        // startSimulator replaces the simulator before the control, so the old control is released
        // here first, the same order TearDown keeps.
        control.reset();
    }
}

// lib_a/TP.csv is refused with 4011 on creation, the 3000-byte upload to fun.csv meets 4111 while
// writing, and lib_a/sys.cfg is served grown. Names leading out of root with "../" are refused
// with 4011 on upload and 6002 on download.
TEST_F(LoopbackTest, SwitchRefusalsAndUnsafeNames) {
    startSimulator(SwitchOptions::Modes::Both,
                   {"4011@4000:lib_a/TP.csv", "4111@4100#2", "grow@6000:lib_a/sys.cfg"});
    ASSERT_TRUE(loginAndWait("admin", "root"));
    const QString local = work.filePath(QStringLiteral("x.bin"));
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pattern(3000, 3));
    f.close();
    struct Case {
        bool upload;
        const char* remote;
        QString event;
    } cases[] = {
        {true, "lib_a/TP.csv", "putFileErr(" + local + "|4011|主机创建文件错误)"},
        {true, "lib_a/fun.csv", "putFileErr(" + local + "|4111|主机写数据错误)"},
        {true, "../evil.txt", "putFileErr(" + local + "|4011|主机创建文件错误)"},
        {false, "../x.bin", "getFileErr(../x.bin|6002|远程主机打开文件错误)"},
        {false, "lib_a/none.csv", "getFileErr(lib_a/none.csv|6001|文件不存在)"},
    };
    for (const auto& c : cases) {
        recorder->events.clear();
        if (c.upload)
            control->putFile(local, c.remote);
        else
            control->getFile(c.remote, work.filePath("got.bin"));
        ASSERT_TRUE(waitFor([&] { return !recorder->events.isEmpty(); })) << c.remote;
        EXPECT_EQ(recorder->joined(), c.event) << c.remote;
    }
    // The refused "../evil.txt" must not appear in the folder that contains root.
    EXPECT_FALSE(QFile::exists(QFileInfo(root.path()).absolutePath() + "/evil.txt"));
    EXPECT_FALSE(QFile::exists(root.filePath("lib_a/fun.csv"))) << "a failed upload leaves no file";

    recorder->events.clear(); // the simulator can serve a file one byte longer (size checks)
    control->getFile(QStringLiteral("lib_a/sys.cfg"), work.filePath("sys.cfg"));
    ASSERT_TRUE(waitFor([&] { return !recorder->events.isEmpty(); }));
    EXPECT_EQ(recorder->joined(), "getFileOK(lib_a/sys.cfg)");
    // The served copy is one byte longer than the file on disk, and the control still reports
    // getFileOK.
    EXPECT_EQ(QFileInfo(work.filePath("sys.cfg")).size(),
              QFileInfo(root.filePath("lib_a/sys.cfg")).size() + 1);
}

// exitStatus is 0 on success, 1 when the switch or a local check refuses (the switch's code goes
// in `code`), and 2 for an unknown command or wrong arguments. RunnerWithoutASwitch shows 3 for
// connection failures.
TEST_F(LoopbackTest, RunnerCommands) {
    startSimulator();
    DeviceCommandRunner runner(runnerOptions());
    DeviceCommandResult r = runner.login();
    EXPECT_EQ(r.exitStatus, 0) << r.description.toStdString();
    // "1000" is the admin role, the same one the control reports through loginOK2.
    EXPECT_EQ(r.roleCode, "1000");

    const QString local = work.filePath(QStringLiteral("p.bin"));
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pattern(4321, 5));
    f.close();
    r = runner.put(local, QStringLiteral("lib_c/p.bin"));
    EXPECT_EQ(r.exitStatus, 0) << r.description.toStdString();
    r = runner.get(QStringLiteral("lib_c/p.bin"), work.filePath("g.bin"));
    EXPECT_EQ(r.exitStatus, 0) << r.description.toStdString();
    EXPECT_EQ(readAll(work.filePath("g.bin")), pattern(4321, 5));

    r = runner.get(QStringLiteral("lib_c/none"), work.filePath("n.bin"));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.code, "6001");
    // A missing local file also yields status 1.
    r = runner.put(work.filePath("missing"), QStringLiteral("x"));
    EXPECT_EQ(r.exitStatus, 1);
    r = runner.put(local, QStringLiteral("lib_c/a_much_too_long_name.csv")); // a warning box of the control
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.description, "上传文件名太长");
    // put with a single argument is a usage error (status 2), the same as the unknown command
    // frob.
    r = runner.run(QStringLiteral("put"), {local});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(runner.run(QStringLiteral("frob"), {}).exitStatus, 2);

    EXPECT_EQ(runner.activate().exitStatus, 0);
    EXPECT_EQ(runner.reboot().exitStatus, 0);
    // The simulator's counters are polled through waitFor, because they change only while events
    // are processed.
    EXPECT_TRUE(waitFor([&] { return simulator->rebootCount() == 1 && simulator->activateCount() == 1; }));

    DeviceCommandRunner wrong(runnerOptions("admin", "bad"));
    r = wrong.login();
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.code, "1002");

    // When mode 4 is forced, the login succeeds with roleCode "-" and loginMode 4.
    DeviceCommandOptions o4 = runnerOptions();
    o4.mode = 4;
    r = DeviceCommandRunner(o4).login();
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.roleCode, "-");
    EXPECT_EQ(r.loginMode, 4);
}

TEST_F(LoopbackTest, RunnerWithoutASwitch) {
    testApp();
    // The probe server closes at the end of the block, leaving a port with no listener. The runner
    // reports that refused connection as status 3 with code "10061".
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    DeviceCommandOptions o;
    o.port = closedPort;
    o.timeoutMs = 3000;
    DeviceCommandResult r = DeviceCommandRunner(o).login();
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_EQ(r.code, "10061");

    QTcpServer mute; // accepts and never answers
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    o.port = mute.serverPort();
    // The short timeout keeps the wait for the mute server brief. The runner still answers with
    // status 3 and a description starting with "no reply".
    o.timeoutMs = 300;
    r = DeviceCommandRunner(o).login();
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_TRUE(r.description.startsWith("no reply")) << r.description.toStdString();
}

TEST_F(LoopbackTest, SimulatorProgram) {
    QProcess sim;
    sim.setProgram(QStringLiteral(ZV_PROGRAM_DIR "/zvswitch-sim"));
    sim.setArguments({"--listen", "127.0.0.1:0", "--root", root.path(), "--mode", "04", "--user", "tech",
                      "--password", "tpw"});
    sim.start();
    ASSERT_TRUE(sim.waitForStarted(5000));
    // The stderr text is attached so that a program that fails to start shows why.
    ASSERT_TRUE(waitFor([&] { return sim.canReadLine(); }, 5000)) << sim.readAllStandardError().toStdString();
    const QString first = QString::fromUtf8(sim.readLine()).trimmed();
    ASSERT_TRUE(first.startsWith("listening 127.0.0.1:")) << first.toStdString();
    DeviceCommandOptions o;
    o.port = quint16(first.section(':', -1).toUInt());
    o.user = "tech";
    o.password = "tpw";
    o.timeoutMs = 5000;
    const DeviceCommandResult r = DeviceCommandRunner(o).login();
    EXPECT_EQ(r.exitStatus, 0) << r.description.toStdString();
    EXPECT_EQ(r.loginMode, 4) << "mode-14 login answered with 1004, then mode 04";
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    // stdout is read only after the process has finished, so every log line is present.
    const QString out = QString::fromUtf8(sim.readAllStandardOutput());
    EXPECT_TRUE(out.contains("login mode 14 not supported")) << out.toStdString();
    EXPECT_TRUE(out.contains("login tech role 1000 mode 04")) << out.toStdString();

    QProcess bad;
    // Started without --root, the program must exit on its own with code 2.
    bad.start(QStringLiteral(ZV_PROGRAM_DIR "/zvswitch-sim"), {"--listen", "127.0.0.1:0"});
    ASSERT_TRUE(bad.waitForFinished(5000));
    EXPECT_EQ(bad.exitCode(), 2) << "--root is required";
}
