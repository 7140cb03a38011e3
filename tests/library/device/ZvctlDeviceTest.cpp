// zvctl's device commands as processes against the simulator as a process, over loopback.
#include "DeviceFixture.h"

#include "FileNames.h"
#include "TProfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>

#include <functional>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using LibTest::readFile;

namespace {

struct ZvctlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// Each test gets its own simulator, started in SetUp and killed in TearDown. Every helper appends
// the simulator's stdout to swOut, so tests can search its log lines, such as "activate" or "put
// ", and the pipe is drained while zvctl runs.
class ZvctlDeviceTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        sw.setProgram(QStringLiteral(ZV_PROGRAM_DIR) + "/zvswitch-sim");
        sw.setArguments(
            {"--listen", "127.0.0.1:0", "--root", switchRoot(), "--user", "admin", "--password", "pw"});
        // Separate channels keep stderr out of readAllStandardOutput, so the first line read is
        // the listening line and not a diagnostic.
        sw.setProcessChannelMode(QProcess::SeparateChannels);
        sw.start();
        ASSERT_TRUE(sw.waitForStarted(10000));
        // Reads may return part of a line, so chunks accumulate until a newline shows that the
        // whole first line has arrived.
        ASSERT_TRUE(DeviceTest::waitFor([&] {
            swOut += QString::fromUtf8(sw.readAllStandardOutput());
            return swOut.contains('\n');
        }));
        const QString first = swOut.section('\n', 0, 0).trimmed();
        ASSERT_TRUE(first.startsWith("listening 127.0.0.1:")) << first.toStdString();
        port = first.section(':', -1).toInt();
        // A failed ASSERT here aborts SetUp, so no test body runs with port 0.
        ASSERT_GT(port, 0);
    }
    void TearDown() override {
        // The simulator is killed rather than asked to stop. Waiting for it ensures it has ended
        // before the base fixture's TearDown runs.
        sw.kill();
        sw.waitForFinished(5000);
        DeviceFixture::TearDown();
    }

    ZvctlRun zvctl(const QStringList& args,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                   const QString& lang = QStringLiteral("1")) {
        // Runs zvctl with the fixture's program folder and a language pack ("1" gives the English
        // texts the tests expect) placed before `args`. The caller's `env` decides, among other
        // things, whether ZVCTL_PASSWORD is set.
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProgram(QStringLiteral(ZV_PROGRAM_DIR) + "/zvctl");
        p.setArguments(QStringList{"--program-dir", program(), "--lang", lang} + args);
        p.start();
        ZvctlRun r;
        // A process that never starts is reported as exit -1 with no output, and every exit status
        // check then fails on it.
        if (!p.waitForStarted(10000)) return r;
        // The simulator runs beside it: keep reading its lines so it never blocks on a full pipe.
        DeviceTest::waitFor(
            [&] {
                swOut += QString::fromUtf8(sw.readAllStandardOutput());
                return p.state() == QProcess::NotRunning;
            },
            60000);
        // Still running after 60 s counts as a hang: the process is killed and its partial output
        // is dropped.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
            return r;
        }
        // A crash or kill becomes -1, so it can never match an expected status such as 0.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // Result of zvctlOnTerminal.
    struct TerminalRun {
        int exit = -1;   // -1: it did not exit normally
        QByteArray seen; // what it wrote on the terminal
    };
    // Runs zvctl with stderr on a terminal (and stdin too with `input`); `onOutput` sees what the
    // terminal got so far and may answer on it.
    TerminalRun
    zvctlOnTerminal(const QStringList& zvctlArgs, bool input,
                    const std::function<void(const QByteArray& seen, int terminal)>& onOutput = {}) {
        // Every early return (openpty or fork failing) leaves exit at -1, which fails the caller's
        // exit check.
        TerminalRun r;
        int master = -1;
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return r;
        // The argument vector is built before fork. The char pointers in `args` point into argv's
        // byte arrays, so argv must stay alive until execv. No --lang is added here, so callers
        // pass it themselves.
        QList<QByteArray> argv{QFile::encodeName(QStringLiteral(ZV_PROGRAM_DIR) + "/zvctl"), "--program-dir",
                               QFile::encodeName(program())};
        for (const QString& a : zvctlArgs)
            argv << a.toUtf8();
        std::vector<char*> args;
        for (QByteArray& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        const pid_t pid = fork();
        if (pid < 0) return r;
        if (pid == 0) {
            // The child drops ZVCTL_PASSWORD so a prompt cannot be skipped through the
            // environment. stdout goes to /dev/null, so `seen` holds only stderr (plus echo of
            // typed input). Without `input`, stdin is /dev/null and zvctl has no terminal to
            // prompt on.
            unsetenv("ZVCTL_PASSWORD");
            const int null = open("/dev/null", O_RDWR);
            dup2(input ? slave : null, 0);
            dup2(null, 1);
            dup2(slave, 2);
            execv(args[0], args.data());
            // This line is reached only if execv fails; the parent then sees exit 127.
            _exit(127);
        }
        // The parent closes its copy of the slave side, so once the child's descriptors close,
        // reading the master returns an error and the loop below ends.
        close(slave);
        QElapsedTimer clock;
        clock.start();
        // Each pass drains the simulator, waits up to 100 ms for terminal output, and passes the
        // whole text seen so far to onOutput. This lets a callback spot a prompt that arrived
        // split over several reads.
        for (;;) {
            if (clock.hasExpired(60000)) {
                kill(pid, SIGKILL); // a zvctl that waits for ever fails the test instead of hanging it
                break;
            }
            swOut += QString::fromUtf8(sw.readAllStandardOutput());
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char buf[4096];
                const ssize_t n = read(master, buf, sizeof buf);
                if (n > 0) {
                    r.seen.append(buf, n);
                    if (onOutput) onOutput(r.seen, master);
                    // After data arrives, the next read is tried at once instead of waiting on the
                    // simulator.
                    continue;
                }
                // A read of 0 bytes, or one interrupted by EINTR or EAGAIN, keeps looping; such a
                // loop ends only on a later error or the 60 s limit.
                if (n < 0 && errno != EINTR && errno != EAGAIN) break; // the child closed the terminal
            }
            // A zero timeout lets Qt take up the simulator's pending data without delaying the
            // poll loop.
            sw.waitForReadyRead(0);
        }
        close(master);
        int status = -1;
        // waitpid blocks until the child is gone, also after SIGKILL. A child ended by a signal
        // leaves exit at -1.
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exit = WEXITSTATUS(status);
        return r;
    }

    // The connection options; `password` replaces the right one.
    QStringList to(const QString& password = QStringLiteral("pw")) const {
        // Connection options for the fixture's simulator as user admin. to("wrong") gives the
        // refused-login case used by several tests.
        return {"--host", "127.0.0.1", "--port",     QString::number(port),
                "--user", "admin",     "--password", password};
    }

    // The simulator process, started in SetUp.
    QProcess sw;
    // Everything the simulator wrote on stdout so far, appended to by every helper and every wait
    // loop.
    QString swOut;
    // The simulator's port, parsed from its listening line; 0 until SetUp sets it.
    int port = 0;
};

// Log in, upload a folder library to slot A (read back, checked, activated), download slot A again.
TEST_F(ZvctlDeviceTest, LoginUploadAndDownloadRoundTrip) {
    // A successful login is expected to print the switch's reply code 1000 on stdout.
    ZvctlRun r = zvctl(QStringList{"login"} + to());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("1000"));
    // The control's log is the program folder's own, not shared with other runs.
    EXPECT_FALSE(QDir(program()).entryList({QStringLiteral("mtcLog.txt*")}, QDir::Files).isEmpty());
    // Login stores the user name in the program folder's sys.ini, under loginParam/loginName.
    TProfile ini;
    ini.load(program() + "ini/sys.ini");
    EXPECT_EQ(ini.readString("loginParam", "loginName"), QStringLiteral("admin"));

    const QString src = sampleCopy(QStringLiteral("site"));
    r = zvctl(QStringList{"upload", "A", src} + to());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("uploaded lib_a")) << r.out.toStdString();
    // zvctl may exit before the simulator has logged the activate request, so swOut is polled. The
    // leading "\n" requires "activate" at the start of a later line.
    ASSERT_TRUE(DeviceTest::waitFor([&] {
        swOut += QString::fromUtf8(sw.readAllStandardOutput());
        return swOut.contains("\nactivate");
    })) << swOut.toStdString();
    // After the upload, the switch's file must equal both the program folder's lib_a copy and the
    // lib_downloadTemp copy.
    EXPECT_EQ(readFile(switchFile("lib_a/TP.csv")), readFile(data("lib_a/TP.csv")));
    EXPECT_EQ(readFile(switchFile("lib_a/TP.csv")), readFile(data("lib_downloadTemp/TP.csv")));

    // Download into a slot folder emptied first: every file comes back as the upload saved it.
    QMap<QString, QByteArray> saved;
    // Each file is saved under its catalogue name and found case-insensitively, because the slot
    // folder may spell names with different case.
    for (const QString& name : catalogue().downloadOrder())
        saved[name] = readFile(FileNames::findNoCase(data("lib_a"), name));
    QDir(data("lib_a")).removeRecursively();
    QDir().mkpath(data("lib_a"));
    // Lower-case "a" names the same slot as "A".
    r = zvctl(QStringList{"download", "a"} + to());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const QString& name : catalogue().downloadOrder()) {
        // An empty saved copy would make the equality below prove nothing, so each copy must have
        // content.
        EXPECT_FALSE(saved[name].isEmpty()) << name.toStdString();
        EXPECT_EQ(readFile(FileNames::findNoCase(data("lib_a"), name)), saved[name]) << name.toStdString();
    }
}

// One kind of failure, one exit status and one JSON code on every command that can meet it; the
// message is in the language asked for and keeps the switch's code; no Windows socket numbers.
TEST_F(ZvctlDeviceTest, OneFailureOneExitStatusOnEveryCommand) {
    sampleOnSwitch(QStringLiteral("lib_a"));
    const QString src = sampleCopy(QStringLiteral("site"));
    // The music command gets 1000 zero bytes; their content is not checked.
    LibTest::writeFile(tmp("tune.pcm"), QByteArray(1000, '\0'));
    // Every command that talks to the switch, given the connection options `o`.
    const auto talking = [&](const QStringList& o) {
        return QList<QStringList>{QStringList{"login"} + o,
                                  QStringList{"get", "lib_a\\TP.csv", tmp("got.csv")} + o,
                                  QStringList{"put", src + "TP.csv", "lib_a\\TP.csv"} + o,
                                  QStringList{"reboot"} + o,
                                  QStringList{"activate"} + o,
                                  QStringList{"download", "A"} + o,
                                  QStringList{"download", "A", "--dest", tmp("dest")} + o,
                                  QStringList{"upload", "A", src} + o,
                                  QStringList{"music", tmp("tune.pcm")} + o,
                                  QStringList{"summary", "slot:A"} + o,
                                  QStringList{"diff", "slot:A", src} + o};
    };
    // A port that was listened on and then closed has no listener, so connecting to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString freePort = QString::number(closed.serverPort());
    closed.close();
    // These options carry no --user; the connection fails before a login would need one.
    const QStringList closedPort{"--host", "127.0.0.1", "--port", freePort, "--password", "pw"};
    const QString broken = sampleCopy(QStringLiteral("broken"));
    {
        // The broken copy has the line starting "2,8002," rewritten. `at` is the CRLF before that
        // line, so the line spans at+2 to `end`; if at=100 and end=150, bytes 102..149 are
        // replaced and both CRLFs stay.
        QByteArray tpc = readFile(broken + "TP.csv");
        const int at = tpc.indexOf("\r\n2,8002,");
        const int end = tpc.indexOf("\r\n", at + 2);
        QList<QByteArray> f = tpc.mid(at + 2, end - at - 2).split(',');
        f[4] = "63"; // a service class no entry defines
        LibTest::writeFile(broken + "TP.csv", tpc.left(at + 2) + f.join(',') + tpc.mid(end));
    }

    struct Case {
        const char* kind;
        int exit;
        QList<QStringList> commands;
        const char* rule;    // the JSON rule
        const char* said;    // a text the English message holds
    };
    // Exit statuses per kind: login 4 (rule 1002), connection 3, switch 5 (rule 6001, slot B
    // absent on the switch), usage 2 (slot E, a --host of 5033, --mode 15), check 1 (the broken
    // copy), file 7 (missing paths).
    const Case cases[] = {
        {"login", 4, talking(to("wrong")), "1002", "password is wrong"},
        {"connection", 3, talking(closedPort), "ECONNREFUSED", "ECONNREFUSED"},
        {"switch", 5,
         {QStringList{"download", "B"} + to(), QStringList{"download", "B", "--dest", tmp("b")} + to(),
          QStringList{"get", "lib_b\\TP.csv", tmp("b.csv")} + to(), QStringList{"summary", "slot:B"} + to(),
          QStringList{"diff", "slot:B", src} + to()},
         "6001", "does not exist"},
        {"usage", 2,
         {QStringList{"download", "E"} + to(), QStringList{"upload", "E", src} + to(),
          QStringList{"login", "--host", "5033", "--password", "pw"},
          QStringList{"download", "A", "--host", "5033", "--password", "pw"},
          QStringList{"login"} + to() + QStringList{"--mode", "15"}},
         nullptr, nullptr},
        {"check", 1,
         {QStringList{"check", broken}, QStringList{"convert", broken, tmp("out")},
          QStringList{"export", broken, tmp("out.ipzip")}, QStringList{"upload", "A", broken} + to()},
         nullptr, nullptr},
        {"file", 7,
         {QStringList{"check", tmp("nowhere")}, QStringList{"convert", tmp("nowhere"), tmp("out")},
          QStringList{"export", tmp("nowhere"), tmp("out.ipzip")},
          QStringList{"import", tmp("nowhere.ipzip"), tmp("out")}, QStringList{"upload", "A", tmp("nowhere")} + to(),
          QStringList{"summary", tmp("nowhere")}, QStringList{"diff", tmp("nowhere"), src}},
         nullptr, nullptr},
    };
    // Each command runs with --json first, so the last stdout line must be the result object,
    // whatever progress lines come before it.
    for (const Case& c : cases)
        for (const QStringList& command : c.commands) {
            SCOPED_TRACE((QString::fromLatin1(c.kind) + ": " + command.join(' ')).toStdString());
            const ZvctlRun r = zvctl(QStringList{"--json"} + command);
            EXPECT_EQ(r.exitCode, c.exit) << r.err.toStdString() << r.out.toStdString();
            const QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
            const QJsonObject result = QJsonDocument::fromJson(lines.last().toUtf8()).object();
            EXPECT_EQ(result.value("type").toString(), QStringLiteral("result")) << r.out.toStdString();
            // The default of true makes a missing "ok" field fail this check.
            EXPECT_FALSE(result.value("ok").toBool(true));
            EXPECT_EQ(result.value("exit").toInt(), c.exit);
            EXPECT_EQ(result.value("code").toString(), QString::fromLatin1(c.kind)) << r.out.toStdString();
            if (c.rule) {
                EXPECT_EQ(result.value("rule").toString(), QString::fromLatin1(c.rule)) << r.out.toStdString();
                EXPECT_TRUE(result.value("message").toString().contains(QString::fromLatin1(c.said)))
                    << r.out.toStdString();
                EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.said))) << r.err.toStdString();
            }
            // For the switch's own refusals (exits 4 and 5), switchCode must equal the rule read
            // as a number ("1002" gives 1002), and stderr must still show that code.
            if (c.exit == 4 || c.exit == 5) {
                EXPECT_EQ(result.value("switchCode").toInt(), QString::fromLatin1(c.rule).toInt());
                EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.rule))) << "the switch's code stays";
            }
            // Applied to every case, not only to refused connections.
            EXPECT_FALSE(r.err.contains("10061") || r.out.contains("10061")) << r.err.toStdString();
            // Only usage errors (exit 2) may leave the message empty.
            EXPECT_FALSE(result.value("message").toString().isEmpty() && c.exit != 2) << r.out.toStdString();
        }
}

// A refusal is worded in the language asked for, with the switch's code in it.
TEST_F(ZvctlDeviceTest, RefusalsInTheLanguageAskedFor) {
    struct Case {
        const char* lang;
        const char* password;
        const char* user;
        const char* said;
    };
    // Three packs get a wrong password; the English pack also gets an unknown user with the right
    // password.
    const Case cases[] = {
        {"0", "wrong", "admin", "登录密码不正确"},   {"1", "wrong", "admin", "The password is wrong"},
        {"2", "wrong", "admin", "登入密碼不正確"},   {"1", "pw", "nobody", "The user name does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.user);
        const ZvctlRun r = zvctl({"login", "--host", "127.0.0.1", "--port", QString::number(port), "--user", c.user,
                                  "--password", c.password},
                                 QProcessEnvironment::systemEnvironment(), QString::fromLatin1(c.lang));
        const QString& err = r.err;
        EXPECT_EQ(r.exitCode, 4) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.said))) << err.toStdString();
        // Only the prefix "100" is checked, so one test holds for whichever 100x code each refusal
        // carries.
        EXPECT_TRUE(err.contains(QStringLiteral("100"))) << err.toStdString();
        if (QByteArray(c.lang) == "1") {
            // In English output, no character from U+4E00 to U+9FFF may appear, so no text from
            // another pack leaks in.
            static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
            EXPECT_FALSE(han.match(err).hasMatch()) << err.toStdString();
        }
    }
}

// A library downloaded from the switch goes back as it came, without --force, although it holds
// values a person could not type (ALU ports with an empty pick-up group, as older versions wrote).
TEST_F(ZvctlDeviceTest, ASwitchLibraryUploadsBackUnchanged) {
    sampleOnSwitch(QStringLiteral("lib_a"));
    QByteArray tp = readFile(switchFile("lib_a/TP.csv"));
    // Splitting on '\n' alone keeps each '\r' inside its line, so join('\n') rebuilds the bytes
    // exactly except for the emptied fields.
    QList<QByteArray> lines = tp.split('\n');
    int emptied = 0;
    for (QByteArray& line : lines) {
        QList<QByteArray> f = line.split(',');
        // Lines with 14 or fewer fields, such as short or blank lines, are skipped; only ALU ports
        // are changed.
        if (f.size() > 14 && f[3] == "ALU") {
            f[14] = QByteArray(); // the pick-up group, field 19
            line = f.join(',');
            ++emptied;
        }
    }
    // Without any ALU port the test would prove nothing, so it stops here.
    ASSERT_GT(emptied, 0);
    LibTest::writeFile(switchFile("lib_a/TP.csv"), lines.join('\n'));
    const QByteArray before = readFile(switchFile("lib_a/TP.csv"));

    ZvctlRun r = zvctl(QStringList{"download", "A", "--dest", tmp("slot")} + to());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // check runs locally, without connection options. Exit 0 with warnings and no errors is what
    // lets the later upload go through without --force.
    r = zvctl({"--json", "check", tmp("slot")});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\"severity\":\"warning\"")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("\"severity\":\"error\"")) << r.out.toStdString();

    r = zvctl(QStringList{"upload", "A", tmp("slot")} + to());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The header line is written in the language zvctl speaks; the ports go back as they came.
    const QByteArray after = readFile(switchFile("lib_a/TP.csv"));
    // Comparison starts at the first '\n', so the header line may differ in wording while every
    // data line must match byte for byte.
    EXPECT_EQ(after.mid(after.indexOf('\n')), before.mid(before.indexOf('\n')));
}

// Options typed before the command word; with --json one progress object per file, then the result.
TEST_F(ZvctlDeviceTest, OptionsBeforeTheCommandAndJsonProgressPerFile) {
    const QString src = sampleCopy(QStringLiteral("site"));
    // All connection options come before the command word.
    ZvctlRun r = zvctl(to() + QStringList{"--json", "upload", "A", src});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // --json goes first, then the connection options, then the command.
    r = zvctl(QStringList{"--json"} + to() + QStringList{"download", "A"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Here stderr is a pipe, not a terminal.
    EXPECT_FALSE(r.err.contains(QLatin1Char('\r'))) << "no terminal, no progress line";

    const QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    QStringList files;
    int count = 0;
    // Every line but the last must be a progress object. Positions run 1, 2, 3, … in order, and
    // the final count must equal the number of progress lines.
    for (const QString& line : lines.mid(0, lines.size() - 1)) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        ASSERT_EQ(o.value("type").toString(), QStringLiteral("progress")) << line.toStdString();
        EXPECT_EQ(o.value("command").toString(), QStringLiteral("download"));
        EXPECT_EQ(o.value("direction").toString(), QStringLiteral("download"));
        EXPECT_EQ(o.value("position").toInt(), files.size() + 1);
        count = o.value("count").toInt();
        files << o.value("file").toString();
    }
    EXPECT_EQ(files.size(), count);
    // Names use the switch's backslash paths and are compared case-insensitively.
    EXPECT_TRUE(files.contains(QStringLiteral("lib_a\\TP.csv"), Qt::CaseInsensitive))
        << files.join(' ').toStdString();
    const QJsonObject result = QJsonDocument::fromJson(lines.last().toUtf8()).object();
    EXPECT_EQ(result.value("type").toString(), QStringLiteral("result"));
    EXPECT_EQ(result.value("exit").toInt(), 0);
}

// On a terminal the progress is one line rewritten in place: file, blocks, overall percent; it is
// cleared at the end. Its words are the pack's (English here).
TEST_F(ZvctlDeviceTest, ProgressOnATerminalIsOneRewrittenLine) {
    // Slot A must hold the sample before it can be downloaded.
    ASSERT_EQ(zvctl(QStringList{"upload", "A", sampleCopy(QStringLiteral("site"))} + to()).exitCode, 0);

    // With input false, stdin is /dev/null and only stderr reaches the terminal.
    const TerminalRun run = zvctlOnTerminal(QStringList{"download", "A", "--lang", "1"} + to(), false);
    const QByteArray& err = run.seen;
    EXPECT_EQ(run.exit, 0) << err.toStdString();

    const QString text = QString::fromUtf8(err);
    // Each rewrite begins with "\r\x1b[K" (carriage return, erase to end of line), so splitting on
    // it gives the frames. For example, "download lib_a\TP.csv 3/12 block 2 25%" is one frame.
    const QStringList frames = text.split(QStringLiteral("\r\x1b[K"), Qt::SkipEmptyParts);
    ASSERT_GE(frames.size(), 2) << err.toStdString();
    static const QRegularExpression line(QStringLiteral("^download \\S+ \\d+/\\d+( block \\d+)? \\d+%$"));
    for (const QString& f : frames)
        EXPECT_TRUE(line.match(f).hasMatch()) << f.toStdString();
    // At least one frame must carry the optional block part.
    EXPECT_TRUE(text.contains(QStringLiteral(" block "))) << err.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('\n'))) << "one line, rewritten";
    // The last thing written is the erase sequence, leaving the line empty.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\x1b[K"))) << "cleared at the end";
}

// A switch that stops answering: the single commands and the library transfers end alike, with
// exit status 3 after the timeout, whichever runs.
TEST_F(ZvctlDeviceTest, ASilentSwitchEndsEveryCommandWithNoConnection) {
    ASSERT_EQ(zvctl(QStringList{"upload", "A", sampleCopy(QStringLiteral("site"))} + to()).exitCode, 0);
    // A second simulator over the same root, started with a --fail option, serves as the switch
    // that stops answering.
    QProcess silent;
    silent.setProgram(QStringLiteral(ZV_PROGRAM_DIR) + "/zvswitch-sim");
    silent.setArguments({"--listen", "127.0.0.1:0", "--root", switchRoot(), "--user", "admin", "--password",
                         "pw", "--fail", "silent@6000"});
    silent.start();
    ASSERT_TRUE(silent.waitForStarted(10000));
    QString first;
    ASSERT_TRUE(DeviceTest::waitFor([&] {
        first += QString::fromUtf8(silent.readAllStandardOutput());
        return first.contains('\n');
    }));
    // The port is taken as text from the first line, with no check of the "listening" prefix.
    const QString silentPort = first.section('\n', 0, 0).section(':', -1).trimmed();
    // --timeout 1 keeps each failing command short.
    const QStringList options{"--host", "127.0.0.1",  "--port", silentPort,  "--user",
                              "admin",  "--password", "pw",     "--timeout", "1"};
    for (const QStringList& command :
         {QStringList{"get", "lib_a\\TP.csv", tmp("got.csv")}, QStringList{"download", "A"}}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const ZvctlRun r = zvctl(command + options);
        EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    silent.kill();
    silent.waitForFinished(5000);
}

// A library the check refuses reaches the switch only with --force; nothing is sent before that.
TEST_F(ZvctlDeviceTest, UploadOfALibraryWithCheckErrorsSendsNothingUnlessForced) {
    const QString src = sampleCopy(QStringLiteral("undefined-class"));
    QByteArray tp = readFile(src + "TP.csv");
    // Port 1's line (starting "1,8001,") is changed. The ASSERT stops the test if the sample lacks
    // that line.
    const int at = tp.indexOf("\r\n1,8001,");
    ASSERT_GE(at, 0);
    const int end = tp.indexOf("\r\n", at + 2);
    QList<QByteArray> fields = tp.mid(at + 2, end - at - 2).split(',');
    fields[4] = "63"; // a service class no entry defines
    tp = tp.left(at + 2) + fields.join(',') + tp.mid(end);
    LibTest::writeFile(src + "TP.csv", tp);

    ZvctlRun r = zvctl(QStringList{"upload", "A", src} + to());
    // Exit 1 matches the "check" kind in the failure table above.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("service class 63")) << r.err.toStdString();
    // The simulator's output is drained first, so any "put " request made during the refused
    // upload would show up in swOut.
    swOut += QString::fromUtf8(sw.readAllStandardOutput());
    EXPECT_FALSE(swOut.contains("put ")) << swOut.toStdString();
    // This test never placed the sample on the switch, so the file exists only if the refused
    // upload sent it.
    EXPECT_FALSE(QFileInfo::exists(switchFile("lib_a/TP.csv")));

    // --force may follow the source folder.
    r = zvctl(QStringList{"upload", "A", src, "--force"} + to());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(switchFile("lib_a/TP.csv")));
}

// The password need not be on the command line: a file, the environment, or a prompt on a terminal.
TEST_F(ZvctlDeviceTest, PasswordFromAFileTheEnvironmentOrAPrompt) {
    // Connection options without a password, so each case supplies it another way.
    const QStringList host{"--host", "127.0.0.1", "--port", QString::number(port), "--user", "admin"};
    // The right file ends in "\n" and must still log in, so the line end is not part of the
    // password. The wrong file's exit 4 comes from "nope", not from its "\r\n".
    LibTest::writeFile(tmp("right"), "pw\n");
    LibTest::writeFile(tmp("wrong"), "nope\r\n");
    struct Case {
        const char* name;
        QStringList args;
        const char* env; // ZVCTL_PASSWORD, nullptr: unset
        int exit;
    };
    const Case cases[] = {
        {"file", {"--password-file", tmp("right")}, nullptr, 0},
        {"file with a wrong password", {"--password-file", tmp("wrong")}, nullptr, 4},
        {"missing file", {"--password-file", tmp("missing")}, nullptr, 2},
        {"environment", {}, "pw", 0},
        {"wrong environment", {}, "nope", 4},
        {"the option wins over the environment", {"--password", "pw"}, "nope", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ZVCTL_PASSWORD is removed from the inherited environment first, so a value set where the
        // tests run cannot change any case.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("ZVCTL_PASSWORD"));
        if (c.env) env.insert(QStringLiteral("ZVCTL_PASSWORD"), QString::fromLatin1(c.env));
        const ZvctlRun r = zvctl(QStringList{"login"} + host + c.args, env);
        EXPECT_EQ(r.exitCode, c.exit) << r.err.toStdString();
    }

    // On a terminal it asks, without echoing what is typed.
    bool typed = false;
    // The callback sees the whole text on every chunk, so `typed` makes it answer the prompt only
    // once.
    const TerminalRun run = zvctlOnTerminal(
        QStringList{"--lang", "1", "login"} + host, true, [&typed](const QByteArray& seen, int terminal) {
            if (!typed && seen.contains("password for admin@127.0.0.1:")) {
                typed = true;
                EXPECT_EQ(write(terminal, "pw\n", 3), 3);
            }
        });
    const QByteArray& seen = run.seen;
    EXPECT_EQ(run.exit, 0) << seen.toStdString();
    EXPECT_TRUE(typed) << seen.toStdString();
    // Echoed input would show "pw" followed by a line end, in either pty form; neither may appear.
    EXPECT_FALSE(seen.contains("pw\r\n") || seen.contains("pw\n")) << "echoed: " << seen.toStdString();
}

// download --dest puts the slot where the user says, as a folder or an archive, and leaves the
// program folder's slot folders alone.
TEST_F(ZvctlDeviceTest, DownloadToAFolderOrArchiveOfTheUsersChoosing) {
    // The program's lib_a is emptied, so the isEmpty checks below catch any download that writes
    // there.
    ASSERT_EQ(zvctl(QStringList{"upload", "A", sampleCopy(QStringLiteral("site"))} + to()).exitCode, 0);
    QDir(data("lib_a")).removeRecursively();
    QDir().mkpath(data("lib_a"));

    // An earlier copy's file that the slot does not have goes; other files stay.
    QDir().mkpath(tmp("copy"));
    LibTest::writeFile(tmp("copy/Skip.csv"), "stale");
    LibTest::writeFile(tmp("copy/notes.txt"), "mine");
    // Skip.csv is removed from the switch, so the slot lacks it and the stale copy in the
    // destination must be deleted.
    ASSERT_TRUE(QFile::remove(switchFile("Skip.csv")));
    ZvctlRun r = zvctl(QStringList{"download", "A", "--dest", tmp("copy")} + to());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(tmp("copy/TP.csv")), readFile(switchFile("lib_a/TP.csv")));
    EXPECT_FALSE(QFileInfo::exists(tmp("copy/Skip.csv")));
    EXPECT_TRUE(QFileInfo::exists(tmp("copy/notes.txt")));
    EXPECT_TRUE(QDir(data("lib_a")).isEmpty()) << "the program's slot folder stays as it was";

    // A --dest ending in .ipzip makes zvctl write an archive instead of a folder.
    r = zvctl(QStringList{"--json", "download", "A", "--dest", tmp("slot-a.ipzip")} + to());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("\"ok\":true")) << r.out.toStdString();
    // Exit 0 from diff means the archive and the folder download hold the same library.
    r = zvctl({"diff", tmp("slot-a.ipzip"), tmp("copy")});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(QDir(data("lib_a")).isEmpty());
}
