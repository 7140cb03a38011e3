// zvctl's command line as a user types it: options before or after the command word, help,
// version, and what wrong input says.
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "TestFiles.h"
#include "ZvctlProgramFolder.h"

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exit = -1;
    QString out;
    QString err;
};

class ZvctlCommandLine : public ZvctlProgramFolder {
protected:
    // zvctl with exactly these arguments; ZVMANAGE_HOME names the program folder.
    Outcome zvctl(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZVMANAGE_HOME"), program());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZV_PROGRAM_DIR "/zvctl"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }
};

TEST_F(ZvctlCommandLine, OptionsWorkBeforeAndAfterTheCommandWord) {
    const Outcome before = zvctl({"--lang", "1", "--json", "check", sample()});
    ASSERT_EQ(before.exit, 0) << before.err.toStdString();
    EXPECT_TRUE(before.out.contains(QStringLiteral("\"type\":\"result\""))) << before.out.toStdString();
    for (const QStringList& args : {QStringList{"check", sample(), "--lang", "1", "--json"},
                                    QStringList{"check", "--json", sample(), "--lang", "1"},
                                    QStringList{"--json", "check", sample(), "--lang", "1"}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Outcome r = zvctl(args);
        EXPECT_EQ(r.exit, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, before.out);
    }
}

// The options of a command that compares libraries and downloads slots reach it from either side.
TEST_F(ZvctlCommandLine, DiffTakesItsOptionsAndTheDeviceOptionsBeforeTheCommandWord) {
    const Outcome after = zvctl({"diff", sample(), sample(), "--stat"});
    EXPECT_EQ(after.exit, 0) << after.err.toStdString();
    const Outcome before = zvctl({"--stat", "diff", sample(), sample()});
    EXPECT_EQ(before.exit, 0) << before.err.toStdString();
    EXPECT_EQ(before.out, after.out);

    // A port nobody listens on: the connection is refused at once, so the run ends with status 3
    // only when --host and --port reached the download of the slot.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(closed.serverPort());
    closed.close();
    const Outcome slot =
        zvctl({"--host", "127.0.0.1", "--port", port, "--timeout", "5", "diff", "slot:A", sample()});
    EXPECT_EQ(slot.exit, 3) << slot.err.toStdString();
}

TEST_F(ZvctlCommandLine, HelpShowsTheCommandsAndTheDeviceOptions) {
    const Outcome r = zvctl({"--help"});
    EXPECT_EQ(r.exit, 0);
    for (const char* word :
         {"check",    "convert",   "export",  "import", "login",     "get",           "put",    "reboot",
          "activate", "download",  "upload",  "music",  "--host",    "--port",        "--user", "--password",
          "--mode",   "--timeout", "--voice", "--json", "--version", "Device options"})
        EXPECT_TRUE(r.out.contains(QLatin1String(word))) << word;

    const Outcome sub = zvctl({"download", "--help"});
    EXPECT_EQ(sub.exit, 0);
    EXPECT_TRUE(sub.out.contains(QStringLiteral("SLOT"))) << sub.out.toStdString();
    EXPECT_TRUE(sub.out.contains(QStringLiteral("--host"))) << sub.out.toStdString();
}

TEST_F(ZvctlCommandLine, VersionIsTheSuitesVersion) {
    const Outcome r = zvctl({"--version"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("zvctl " ZV_VERSION));
}

// Wrong input: exit status 2 and a message that names what is wrong, before any connection.
TEST_F(ZvctlCommandLine, WrongInputSaysWhatIsWrong) {
    struct Case {
        QStringList args;
        const char* says;
    };
    const QList<Case> cases = {
        {{}, "a command is required"},
        {{"--json"}, "a command is required"},
        {{"downlod", "A"}, "'downlod' is not a command"},
        {{"--host", "10.0.0.5", "frobnicate"}, "'frobnicate' is not a command"},
        {{"check"}, "DIR is required"},
        {{"check", sample(), "extra"}, "extra"},
        {{"check", sample(), "--host", "10.0.0.5"}, "--host is not an option of check"},
        {{"--voice", "en", "login", "--host", "127.0.0.1"}, "--voice is not an option of login"},
        {{"--lang", "7", "check", sample()}, "--lang"},
        {{"--no-such-option", "check", sample()}, "--no-such-option"},
        {{"login", "--port", "70000", "--host", "127.0.0.1"}, "--port"},
        {{"--mode", "15", "login", "--host", "127.0.0.1"}, "--mode"},
        {{"--timeout", "-1", "login", "--host", "127.0.0.1"}, "--timeout"},
        {{"--lang", "1", "download", "E", "--host", "127.0.0.1"}, "SLOT must be A, B, C or D"},
        {{"upload", "A", "--host", "127.0.0.1"}, "SRC is required"},
        {{"--lang", "1", "music", "--host", "127.0.0.1", "no-such.pcm"}, "no such music file"},
        {{"music", "--voice", "fr", "x.pcm"}, "--voice"},
        {{"--stat", "check", sample()}, "--stat is not an option of check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Outcome r = zvctl(c.args);
        EXPECT_EQ(r.exit, 2);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

} // namespace
