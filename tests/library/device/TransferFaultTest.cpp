// A switch that drops the connection or stops answering at each step of a slot download, a slot
// upload (with its read-back check), a music upload and a login. Whatever the step: the sequence
// ends within the reply timeout with one message naming the file and what happened, the progress
// box is closed, the working library and the open library folder are as they were, no file is
// left half-written, and the session logs in again.
#include "DeviceFixture.h"

#include "TManage_DataLib.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <map>

using LibTest::readFile;
using LibTest::writeFile;

namespace {

enum class Seq { DownloadA, UploadA, UploadB, Music, Login };

struct FaultCase {
    const char* name;
    Seq seq;
    const char* rule; // the simulator's --fail rule
    const char* file; // what the message names (music: the local file's name)
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name << " (" << c.rule << ")";
}

// The control reports a closed connection by its code; the session words it with the pack.
const char* const kDropped = "The switch closed the connection";
const char* const kStalled = "did not answer";

// clang-format off
const FaultCase kCases[] = {
    // Download of slot A, which is also the open library.
    {"DownloadDropAtTheFirstRequest",     Seq::DownloadA, "close@6000#1",              "lib_a\\TP.csv"},
    {"DownloadDropInsideAFile",           Seq::DownloadA, "close@6010#3",              "lib_a\\TP.csv"},
    {"DownloadStallInsideAFile",          Seq::DownloadA, "silent@6010#3",             "lib_a\\TP.csv"},
    {"DownloadDropAtANeededSharedFile",   Seq::DownloadA, "close@6000:sys.cfg",        "sys.cfg"},
    {"DownloadStallAtAnOptionalFile",     Seq::DownloadA, "silent@6000:lib_a/ofc.csv", "lib_a\\ofc.csv"},
    {"DownloadDropAtTheLastFile",         Seq::DownloadA, "close@6000:{last}",         "{last}"},
    // Upload of a folder library to slot A.
    {"UploadDropAtTheFirstRequest",       Seq::UploadA,   "close@4000#1",              "lib_a\\TP.csv"},
    {"UploadStallInsideAFile",            Seq::UploadA,   "silent@4100#2",             "lib_a\\TP.csv"},
    {"UploadDropAtTheEndOfAFile",         Seq::UploadA,   "close@4200:lib_a/rtn.csv",  "lib_a\\rtn.csv"},
    {"UploadStallAtTheLastFile",          Seq::UploadA,   "silent@4000:{last}",        "{last}"},
    // Its read-back check, up to the last file before the activation.
    {"ReadBackDropAtItsFirstFile",        Seq::UploadA,   "close@6000#1",              "lib_a\\TP.csv"},
    {"ReadBackStallInsideAFile",          Seq::UploadA,   "silent@6010#3",             "lib_a\\TP.csv"},
    {"ReadBackDropJustBeforeActivation",  Seq::UploadA,   "close@6000:{last}",         "{last}"},
    {"ReadBackStallJustBeforeActivation", Seq::UploadA,   "silent@6010:{last}",        "{last}"},
    // Upload of the open slot library B.
    {"UploadBDropInsideAFile",            Seq::UploadB,   "close@4100#3",              "lib_b\\TP.csv"},
    {"UploadBStallAtTheEndOfAFile",       Seq::UploadB,   "silent@4200#2",             "lib_b\\fun.csv"},
    // Music upload of two files (two blocks each).
    {"MusicDropAtTheFirstFile",           Seq::Music,     "close@4000#1",              "music.pcm"},
    {"MusicStallInsideTheSecondFile",     Seq::Music,     "silent@4100#4",             "talk3.pcm"},
    // Login (as zvctl does it, without the waiting panel) and the task request after it.
    {"LoginDrop",                         Seq::Login,     "close@login",               ""},
    {"LoginStall",                        Seq::Login,     "silent@login",              ""},
    {"TaskDrop",                          Seq::Login,     "close@task",                ""},
    {"TaskStall",                         Seq::Login,     "silent@task",               ""},
};
// clang-format on

using Snapshot = std::map<QString, QByteArray>;

// Every file below `dir` with its bytes (not the hidden placeholders of empty folders).
Snapshot snapshot(const QString& dir) {
    Snapshot out;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out[QDir(dir).relativeFilePath(path)] = readFile(path);
    }
    return out;
}

// The files that differ between two snapshots (missing on one side, or other bytes).
QStringList differences(const Snapshot& a, const Snapshot& b) {
    QStringList out;
    for (const auto& [name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes) out << name;
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) out << name;
    return out;
}

QStringList names(const Snapshot& s) {
    QStringList out;
    for (const auto& [name, bytes] : s)
        out << name;
    return out;
}

} // namespace

class TransferFaultTest : public DeviceFixture, public ::testing::WithParamInterface<FaultCase> {
protected:
    static constexpr int kReplyTimeoutMs = 700;

    // The working library as its files: saved into a folder of Data of its own.
    Snapshot workingLibrary(const QString& probe) {
        QDir().mkpath(data(probe));
        EXPECT_TRUE(lib().saveLib(probe));
        return snapshot(data(probe));
    }
    QString pcm(const QString& name) {
        QDir().mkpath(tmp("music"));
        QByteArray bytes(1500, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 13);
        writeFile(tmp("music/") + name, bytes);
        return tmp("music/") + name;
    }
};

TEST_P(TransferFaultTest, EndsWithOneMessageAndLeavesEverythingIntact) {
    const FaultCase& c = GetParam();
    const QString rule = withLastFile(QString::fromLatin1(c.rule), true);
    const bool stall = rule.startsWith(QLatin1String("silent"));
    sampleOnSwitch(QStringLiteral("lib_a"));
    startSwitch({rule});
    startSession();
    session->setReplyTimeout(kReplyTimeoutMs);

    if (c.seq == Seq::Login) {
        QSignalSpy failed(session.get(), &TDeviceSession::loginFailed);
        session->login(QStringLiteral("127.0.0.1"), QStringLiteral("admin"), QStringLiteral("pw"), false);
        ASSERT_TRUE(DeviceTest::waitFor([&] { return failed.count() > 0; }, kReplyTimeoutMs + 3000));
        ASSERT_EQ(ui.messages.size(), 1) << ui.messageTexts().join("; ").toStdString();
        if (stall)
            EXPECT_EQ(ui.messages.first().text, english(706));
        else
            EXPECT_EQ(ui.messages.first().text,
                      QStringLiteral("no connection to 127.0.0.1:%1: %2")
                          .arg(QString::number(sim->port()), QString::fromUtf8(kDropped)));
        EXPECT_FALSE(session->isLoggedIn());
        EXPECT_FALSE(session->isWaitingForReply());
        return;
    }

    // The open library: slot A with local changes for a download (so a fetched file would show),
    // a folder library for an upload to A, slot B itself for an upload to B.
    QString openFolder;
    if (c.seq == Seq::DownloadA) {
        LibTest::copyDir(sample(), data("lib_a"));
        ASSERT_TRUE(lib().openLib(QStringLiteral("lib_a")));
        for (const QString& name : QDir(data("lib_a")).entryList(QDir::Files))
            writeFile(data("lib_a/") + name, readFile(data("lib_a/") + name) + "local");
        openFolder = data("lib_a");
    } else if (c.seq == Seq::UploadB) {
        LibTest::copyDir(sample(), data("lib_b"));
        ASSERT_TRUE(lib().openLib(QStringLiteral("lib_b")));
    } else {
        openFolder = sampleCopy(QStringLiteral("site"));
        ASSERT_TRUE(lib().openLibFromDir(openFolder));
    }
    const Snapshot openBefore = openFolder.isEmpty() ? Snapshot() : snapshot(openFolder);
    const Snapshot workingBefore = workingLibrary(QStringLiteral("probe_before"));
    const QString caption = ws->caption();
    loginOK();
    ui.reset();

    QString file = withLastFile(QString::fromUtf8(c.file), false);
    switch (c.seq) {
    case Seq::DownloadA:
        ASSERT_TRUE(session->downloadSlot(0));
        break;
    case Seq::UploadA:
        ASSERT_TRUE(session->uploadSlot(0));
        break;
    case Seq::UploadB:
        ASSERT_TRUE(session->uploadSlot(1));
        break;
    case Seq::Music: {
        TMusicList list;
        list.setFiles({pcm(QStringLiteral("music.pcm")), pcm(QStringLiteral("talk3.pcm"))});
        ASSERT_TRUE(session->uploadMusic(list, TMusicList::Custom));
        file = QDir::toNativeSeparators(tmp("music/") + file);
        break;
    }
    case Seq::Login:
        break;
    }
    EXPECT_FALSE(waitForEnd(kReplyTimeoutMs + 20000));

    // One message: the sequence, the file, what happened.
    ASSERT_EQ(ui.messages.size(), 1) << ui.messageTexts().join("; ").toStdString();
    const QString text = ui.messages.first().text;
    EXPECT_TRUE(text.contains(QLatin1Char('\n') + file + QStringLiteral(": "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(stall ? kStalled : kDropped))) << text.toStdString();
    EXPECT_FALSE(ui.progressVisible);
    EXPECT_FALSE(session->isBusy());
    EXPECT_FALSE(session->isWaitingForReply());
    EXPECT_EQ(sim->activateCount(), 0);

    // Nothing changed that the sequence had not finished.
    EXPECT_EQ(ws->caption(), caption);
    const Snapshot workingAfter = workingLibrary(QStringLiteral("probe_after"));
    EXPECT_EQ(differences(workingAfter, workingBefore), QStringList()) << "the working library changed";
    if (!openFolder.isEmpty()) {
        const Snapshot openAfter = snapshot(openFolder);
        EXPECT_EQ(differences(openAfter, openBefore), QStringList()) << "the open library folder changed";
    }
    // An upload's slot folder holds the complete saved files.
    if (c.seq == Seq::UploadA) EXPECT_EQ(differences(snapshot(data("lib_a")), workingAfter), QStringList());
    if (c.seq == Seq::UploadB) EXPECT_EQ(differences(snapshot(data("lib_b")), workingAfter), QStringList());
    for (const QString& name : names(snapshot(data(""))))
        EXPECT_FALSE(name.endsWith(QLatin1String(".part"))) << name.toStdString();
    if (c.seq == Seq::Music) EXPECT_TRUE(session->musicLog().last().endsWith(english(617)));

    // The session is usable again: a new login goes through.
    ui.reset();
    loginOK();
}

INSTANTIATE_TEST_SUITE_P(EveryStep, TransferFaultTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

// zvctl meets the same faults as processes: it exits 1 or 3 and prints the session's message.
namespace {

struct ZvctlFaultCase {
    const char* name;
    const char* rule;
    const char* command;  // "login", "download", "upload" or "music"
    QStringList expected; // parts of the message on stderr (a number: that language string)
};

void PrintTo(const ZvctlFaultCase& c, std::ostream* os) {
    *os << c.name << " (" << c.rule << ")";
}

// clang-format off
const ZvctlFaultCase kZvctlCases[] = {
    {"DownloadDropInsideAFile",          "close@6010#3",          "download", {"596", "\nlib_a\\TP.csv: The switch closed the connection\n", "was lost"}},
    {"DownloadStall",                    "silent@6010#3",         "download", {"596", "\nlib_a\\TP.csv: The switch did not answer within 1 seconds"}},
    {"ReadBackStallJustBeforeActivation","silent@6000:{last}",    "upload",   {"\n{last}: The switch did not answer within 1 seconds"}},
    {"MusicDrop",                        "close@4000#1",          "music",    {"talk3.pcm: The switch closed the connection\n", "was lost"}},
    {"LoginStall",                       "silent@login",          "download", {"706"}},
    {"LoginCommandStall",                "silent@login",          "login",    {"706"}},
    {"TaskDrop",                         "close@task",            "download", {"no connection to 127.0.0.1:", ": The switch closed the connection\n"}},
};
// clang-format on

} // namespace

class ZvctlFaultTest : public DeviceFixture, public ::testing::WithParamInterface<ZvctlFaultCase> {
protected:
    void TearDown() override {
        sw.kill();
        sw.waitForFinished(5000);
        DeviceFixture::TearDown();
    }
    // The simulator as a process with one fault rule; answers its port.
    int startSwitchProcess(const QString& rule) {
        sw.setProgram(QStringLiteral(ZV_PROGRAM_DIR) + "/zvswitch-sim");
        sw.setArguments({"--listen", "127.0.0.1:0", "--root", switchRoot(), "--user", "admin", "--password",
                         "pw", "--fail", rule});
        sw.start();
        if (!sw.waitForStarted(10000)) return 0;
        DeviceTest::waitFor([&] {
            swOut += QString::fromUtf8(sw.readAllStandardOutput());
            return swOut.contains('\n');
        });
        return swOut.section('\n', 0, 0).section(':', -1).trimmed().toInt();
    }

    QProcess sw;
    QString swOut;
};

TEST_P(ZvctlFaultTest, ExitsWithTheSessionsMessage) {
    const ZvctlFaultCase& c = GetParam();
    sampleOnSwitch(QStringLiteral("lib_a"));
    const int port = startSwitchProcess(withLastFile(QString::fromLatin1(c.rule), true));
    ASSERT_GT(port, 0) << swOut.toStdString();
    startWorkspace(1);

    QStringList args{"--program-dir", program(), "--lang", "1", QString::fromLatin1(c.command)};
    if (args.last() == "download") args << "A";
    if (args.last() == "upload") args << "A" << sampleCopy(QStringLiteral("site"));
    if (args.last() == "music") {
        QDir().mkpath(tmp("music"));
        writeFile(tmp("music/talk3.pcm"), QByteArray(1500, 'm'));
        args << "--voice"
             << "cust" << tmp("music/talk3.pcm");
    }
    args << "--host"
         << "127.0.0.1"
         << "--port" << QString::number(port) << "--user"
         << "admin"
         << "--password"
         << "pw"
         << "--timeout"
         << "1";
    const Snapshot slotBefore = snapshot(data("lib_a"));

    QProcess p;
    p.start(QStringLiteral(ZV_PROGRAM_DIR) + "/zvctl", args);
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(DeviceTest::waitFor(
        [&] {
            swOut += QString::fromUtf8(sw.readAllStandardOutput());
            return p.state() == QProcess::NotRunning;
        },
        30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // Each is a connection that stopped: one exit status, and no Windows socket number.
    EXPECT_EQ(p.exitCode(), 3) << err.toStdString();
    EXPECT_FALSE(err.contains("1005")) << err.toStdString();
    for (const QString& part : c.expected) {
        bool number = false;
        const int key = part.toInt(&number);
        const QString text = number ? english(key) : withLastFile(part, false);
        EXPECT_TRUE(err.contains(text)) << text.toStdString() << "\n--- stderr:\n" << err.toStdString();
    }
    if (args.contains("download")) EXPECT_TRUE(snapshot(data("lib_a")) == slotBefore);
}

INSTANTIATE_TEST_SUITE_P(Faults, ZvctlFaultTest, ::testing::ValuesIn(kZvctlCases),
                         [](const ::testing::TestParamInfo<ZvctlFaultCase>& info) {
                             return std::string(info.param.name);
                         });
