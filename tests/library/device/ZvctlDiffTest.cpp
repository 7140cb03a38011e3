// zvctl diff as a process against the simulator as a process, over loopback: a slot of the switch
// against library folders and archives, the listing, --json and --stat, and the exit status.
#include "DeviceFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>

using LibTest::readFile;
using LibTest::writeFile;

// Slot A of the switch holds the sample before the simulator starts. The simulator is started,
// drained and killed the same way as in the device tests.
class ZvctlDiffTest : public DeviceFixture {
protected:
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    void SetUp() override {
        DeviceFixture::SetUp();
        sampleOnSwitch(QStringLiteral("lib_a"));
        sw.setProgram(QStringLiteral(ZV_PROGRAM_DIR) + "/zvswitch-sim");
        sw.setArguments(
            {"--listen", "127.0.0.1:0", "--root", switchRoot(), "--user", "admin", "--password", "pw"});
        sw.start();
        ASSERT_TRUE(sw.waitForStarted(10000));
        ASSERT_TRUE(DeviceTest::waitFor([&] {
            swOut += QString::fromUtf8(sw.readAllStandardOutput());
            return swOut.contains('\n');
        }));
        // The port is the text after the last colon of the first line, with no check of the line's
        // prefix.
        port = swOut.section('\n', 0, 0).trimmed().section(':', -1).toInt();
        ASSERT_GT(port, 0);
    }
    void TearDown() override {
        sw.kill();
        sw.waitForFinished(5000);
        DeviceFixture::TearDown();
    }
    // A diff gets the connection options of the simulator (or of `switchPort`).
    Run zvctl(const QStringList& args, int switchPort = 0) {
        // Connection options are appended only when args contain "diff", so export runs without
        // them. A switchPort of 0 means the fixture's simulator, and --timeout 5 bounds the wait
        // on an unreachable one.
        QProcess p;
        p.setProgram(QStringLiteral(ZV_PROGRAM_DIR) + "/zvctl");
        QStringList all = QStringList{"--program-dir", program(), "--lang", "1"} + args;
        if (args.contains("diff"))
            all += QStringList{
                "--host",    "127.0.0.1", "--port",     QString::number(switchPort ? switchPort : port),
                "--user",    "admin",     "--password", "pw",
                "--timeout", "5"};
        p.setArguments(all);
        p.start();
        Run r;
        if (!p.waitForStarted(10000)) return r;
        DeviceTest::waitFor(
            [&] {
                swOut += QString::fromUtf8(sw.readAllStandardOutput());
                return p.state() == QProcess::NotRunning;
            },
            60000);
        // A run still going after 60 s is killed and reported as exit -1 with no output.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // A copy of the sample whose port 1 has the number 8201.
    QString changedCopy() {
        const QString dir = sampleCopy(QStringLiteral("changed"));
        QByteArray tp = readFile(dir + "TP.csv");
        // QByteArray::replace changes every match, but the anchor "\r\n1,8001," fits only port 1's
        // line. Without a match the copy would equal the sample, and the diff tests would then
        // fail on their exit status.
        tp.replace("\r\n1,8001,", "\r\n1,8201,");
        writeFile(dir + "TP.csv", tp);
        return dir;
    }

    QProcess sw;
    QString swOut;
    int port = 0;
};

TEST_F(ZvctlDiffTest, SlotAgainstFolderListsTheChangeAndLeavesTheSlotFoldersAlone) {
    // The switch holds the sample, so comparing it with the sample folder gives exit 0.
    Run r = zvctl({"diff", "slot:A", sample()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("no differences")) << r.out.toStdString();

    const QString copy = changedCopy();
    // Lower-case "a" names the same slot.
    r = zvctl({"diff", "slot:a", copy});
    ASSERT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Ports (TP.csv): 0 added, 0 removed, 1 changed")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\"8001\" -> \"8201\"")) << r.out.toStdString();
    // The download went into a program folder of its own.
    EXPECT_FALSE(QFile::exists(data("lib_a/TP.csv")));

    r = zvctl({"--json", "diff", "slot:A", copy});
    ASSERT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split('\n');
    // Exactly one change object and the result object are expected.
    ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
    const QJsonObject change = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    EXPECT_EQ(change["type"].toString(), "change");
    EXPECT_EQ(change["table"].toString(), "TP.csv");
    EXPECT_EQ(change["kind"].toString(), "changed");
    EXPECT_EQ(change["key"].toString(), "1");
    const QJsonObject field = change["fields"].toArray().at(0).toObject();
    EXPECT_EQ(field["before"].toString(), "8001");
    EXPECT_EQ(field["after"].toString(), "8201");
    // The port file binds its columns by field ID: the number is field 2 in every language.
    EXPECT_EQ(field["field"].toString(), "id002");
    const QJsonObject result = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    EXPECT_EQ(result["exit"].toInt(), 1);
    EXPECT_FALSE(result["equal"].toBool());

    // --stat may come before the operands, and their order may be reversed; only the summary line
    // is printed.
    r = zvctl({"diff", "--stat", copy, "slot:A"});
    ASSERT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "Ports (TP.csv): 0 added, 0 removed, 1 changed");
}

TEST_F(ZvctlDiffTest, ArchivesFoldersAndTheExitStatus) {
    const QString copy = changedCopy();
    const QString archive = tmp("changed.ipzip");
    // The archive holds the changed copy, so diffing it against that copy is equal (0) and against
    // the sample differs (1).
    ASSERT_EQ(zvctl({"export", copy, archive}).exitCode, 0);
    EXPECT_EQ(zvctl({"diff", archive, copy}).exitCode, 0);
    EXPECT_EQ(zvctl({"diff", sample(), archive}).exitCode, 1);

    // E is not a valid slot, so usage (2); a missing folder or archive gives file (7); a single
    // operand gives usage (2).
    EXPECT_EQ(zvctl({"diff", "slot:E", copy}).exitCode, 2);
    EXPECT_EQ(zvctl({"diff", tmp("missing"), copy}).exitCode, 7);
    EXPECT_EQ(zvctl({"diff", tmp("missing.ipzip"), copy}).exitCode, 7);
    EXPECT_EQ(zvctl({"diff", copy}).exitCode, 2);

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const int closedPort = closed.serverPort();
    closed.close();
    // A refused connection to the slot gives exit 3.
    EXPECT_EQ(zvctl({"diff", "slot:A", copy}, closedPort).exitCode, 3);
}

// A slot whose route file the library cannot read whole is not compared: nothing is listed as
// removed, the file and line are named.
TEST_F(ZvctlDiffTest, ASlotThatDidNotLoadCleanlyIsNotCompared) {
    // The switch may spell the route file either way, so both names are tried.
    QByteArray rtn = readFile(switchFile("lib_a/rtn.csv"));
    if (rtn.isEmpty()) rtn = readFile(switchFile("lib_a/Rtn.csv"));
    const int at = rtn.indexOf("\r\n2,1,");
    ASSERT_GE(at, 0);
    // Five bytes, "\r\n2,1", become "\r\nx,1", so that line's first field is no longer a number.
    // The file is written back under whichever name exists.
    rtn.replace(at, 5, "\r\nx,1");
    for (const char* name : {"lib_a/rtn.csv", "lib_a/Rtn.csv"})
        if (QFile::exists(switchFile(name))) writeFile(switchFile(name), rtn);

    Run r = zvctl({"diff", "slot:A", sample()});
    EXPECT_EQ(r.exitCode, 7) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("slot:A did not load cleanly")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Rtn.csv", Qt::CaseInsensitive)) << r.err.toStdString();
    // Lines the library could not read must not appear as removed.
    EXPECT_FALSE(r.out.contains("removed")) << r.out.toStdString();
    // With the operands reversed, the result is still exit 7, the JSON code "file", and no ok:true
    // object.
    r = zvctl({"--json", "diff", sample(), "slot:A"});
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_TRUE(r.out.contains("\"code\":\"file\"")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\"ok\":false")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("\"ok\":true")) << r.out.toStdString();
}
