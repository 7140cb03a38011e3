// getFile: local checks, blocks in both modes, refusals, the local file on every ending path.
#include "TestSupport.h"

#include <QDir>
#include <QFile>

using namespace mdlPublic;

namespace {

// Deterministic bytes (i*13+5) mod 256, for example 5, 18, 31, ..., and i=20 gives 265 & 0xFF = 9.
// A dropped, repeated or shifted byte therefore changes the comparison.
QByteArray pattern(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 13 + 5) & 0xFF);
    return b;
}

// A file that cannot be opened reads as "<missing>", so it never equals any expected content,
// including the empty content of a 0-byte download.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A switch serving `content` in blocks of `block` bytes.
std::function<QList<QByteArray>(const QByteArray&)> serve(const QByteArray& content, int block, int mode) {
    // The read position lives in a shared_ptr, so the lambda returned by value keeps advancing it
    // across calls. The request code is read from offset 12, 7 bytes wide: as a decimal in mode 4
    // and as text in mode 14.
    auto pos = std::make_shared<qsizetype>(0);
    return [=](const QByteArray& f) -> QList<QByteArray> {
        const QString code = mode == 4 ? decimalField(f, 12, 7).value_or("") : textField(f, 12, 7);
        // A 6000 open request is accepted with 6000/6008. Any code other than 6000 or 6010 gets no
        // reply at all.
        if (code == "6000") return {statusReply("6000", "6008", mode)};
        if (code != "6010") return {};
        // Each 6010 request returns the next block of at most `block` bytes. Once the content is
        // used up, the reply is the 6010/6018 end status.
        if (*pos < content.size()) {
            const QByteArray chunk = content.mid(*pos, block);
            *pos += chunk.size();
            return {blockReply(chunk, mode)};
        }
        return {statusReply("6010", "6018", mode)};
    };
}

} // namespace

class DownloadTest : public ControlTest {};

// Each case gives a file size, a block size and the expected number of frames sent: one 6000, one
// 6010 per block, and one 6010 that gets the end status. For example, 2500 in blocks of 1000 gives
// 1 + 3 + 1 = 5, and an empty file gives 6000 + end = 2.
TEST_F(DownloadTest, BlocksInBothModesReplaceTheLocalFile) {
    struct Case {
        int size;
        int block;
        int exchanges;
    } cases[] = {{300, 1000, 3}, {2500, 1000, 5}, {2004, 1002, 4}, {0, 1000, 2}};
    for (int mode : {14, 4}) {
        for (const auto& c : cases) {
            loginAs(mode);
            // The old file of 5000 bytes is longer than every case, so a download that only
            // overwrote would leave a tail that the comparison catches.
            const QString local = writeFile("d.bin", QByteArray(5000, 'O')); // a longer old file
            transport->responder = serve(pattern(c.size), c.block, mode);
            // getFile only starts the download. pump() then plays the whole scripted exchange.
            ASSERT_TRUE(control->getFile("lib_a\\TP.csv", local));
            transport->pump();
            EXPECT_EQ(transport->sent.size(), c.exchanges) << mode << " " << c.size;
            EXPECT_EQ(readAll(local), pattern(c.size)) << mode << " " << c.size << ": no old tail";
            EXPECT_EQ(recorder->joined(), "getFileOK(lib_a\\TP.csv)") << mode << " " << c.size;
            EXPECT_FALSE(control->isTransferRunning());
            EXPECT_GT(control->fileHand(), 0);
            const int nameSize = mode == 4 ? 16 : 41;
            // The name goes out with backslashes turned into '/', at offset 19, in a 16-byte field
            // in mode 4 and a 41-byte field in mode 14.
            EXPECT_EQ(textField(transport->sent[0], 19, nameSize), "lib_a/TP.csv");
        }
    }
    EXPECT_TRUE(logText().contains("<updateProcess>14下载长度:1000,文件lib_a\\TP.csv下载进行中..."));
}

// The block carries 300 bytes but its length field says 100, and only those 100 bytes reach the
// file.
TEST_F(DownloadTest, Mode04BlockLengthFieldIsHonoured) {
    loginAs(4);
    const QString local = path("x.bin");
    control->getFile("x", local);
    transport->deliver(statusReply("6000", "6008", 4));
    QByteArray data = pattern(300);
    transport->deliver(blockReply(data, 4, "100")); // writes exactly frame bytes 45 to 144
    transport->deliver(statusReply("6010", "6018", 4));
    EXPECT_EQ(readAll(local), data.left(100));
}

// Each refusal gives exactly one getFileErr with its subcode and message and stops the transfer.
// Refusals of 6000 come before the local file exists. Refusals of 6010 come after the open was
// accepted, so only they leave a file behind.
TEST_F(DownloadTest, RefusalsCloseTheFileAndReportOnce) {
    struct Case {
        int mode;
        const char* code;
        const char* subcode;
        const char* event;
    } cases[] = {
        {14, "6000", "6001", "getFileErr(r.csv|6001|文件不存在)"},
        {4, "6000", "6001", "getFileErr(r.csv|6001|文件不存在)"},
        {14, "6000", "6002", "getFileErr(r.csv|6002|远程主机打开文件错误)"},
        {14, "6010", "6011", "getFileErr(r.csv|6011|远程主机分配文件缓冲区时产生错误)"},
        {4, "6010", "6011", "getFileErr(r.csv|6011|远程主机分配文件缓冲区时产生错误)"},
        {14, "6010", "6012", "getFileErr(r.csv|6012|远程主机读文件时产生错误)"},
        {4, "6010", "6012", "getFileErr(r.csv|6012|远程主机读文件时产生错误)"},
    };
    for (const auto& c : cases) {
        loginAs(c.mode);
        // Each case uses its own local name, so a file left by an earlier case cannot satisfy the
        // exists check.
        const QString local = path(QStringLiteral("r%1%2.csv").arg(c.mode).arg(c.subcode));
        control->getFile("r.csv", local);
        // A 6010 refusal needs the open to be accepted first, so these cases get a 6000/6008 reply
        // before the refusal.
        if (QString(c.code) == "6010") transport->deliver(statusReply("6000", "6008", c.mode));
        transport->deliver(statusReply(c.code, c.subcode, c.mode));
        EXPECT_EQ(recorder->joined(), c.event) << c.mode << " " << c.subcode;
        EXPECT_FALSE(control->isTransferRunning());
        EXPECT_EQ(QFile::exists(local), QString(c.code) == "6010") << "6001 creates no local file";
    }
    // Unknown subcodes are ignored and the download goes on.
    loginAs(14);
    control->getFile("r.csv", path("u.csv"));
    // Subcodes 6007 and 6017 are not known refusals. They raise no event, and the transfer keeps
    // running.
    transport->deliver(statusReply("6000", "6007"));
    transport->deliver(statusReply("6000", "6008"));
    transport->deliver(statusReply("6010", "6017"));
    EXPECT_TRUE(recorder->events.isEmpty());
    EXPECT_TRUE(control->isTransferRunning());
}

// Each block's length field claims more than the block carries, or is negative, or is not a
// number. For example, 50 bytes sent with "51" must fail with 6019 before anything is written and
// before another block is requested.
TEST_F(DownloadTest, BlockClaimingMoreThanItCarriesFails) {
    struct Case {
        int mode;
        QByteArray frame;
    } cases[] = {
        {14, blockReply(QByteArray(50, 'x'), 14, "51")},
        {14, blockReply(QByteArray(1100, 'x'), 14, "1003")}, // beyond the 1072 bytes read in mode 14
        {14, blockReply(QByteArray(5, 'x'), 14, "-1")},
        {4, blockReply(QByteArray(50, 'x'), 4, "80")},
        {4, blockReply(QByteArray(5, 'x'), 4, "abc")},
    };
    for (const auto& c : cases) {
        loginAs(c.mode);
        control->getFile("r.csv", path("bad.bin"));
        transport->deliver(statusReply("6000", "6008", c.mode));
        // The count taken before the bad block shows that the failure sends nothing afterwards.
        const auto sentBefore = transport->sent.size();
        transport->deliver(c.frame);
        EXPECT_EQ(recorder->joined(), "getFileErr(r.csv|6019|下载数据块长度错误)") << c.mode;
        EXPECT_EQ(transport->sent.size(), sentBefore) << "no further request";
        EXPECT_FALSE(control->isTransferRunning());
    }
    // A full 1002-byte mode-14 block is fine.
    loginAs(14);
    // A single block of exactly 1002 bytes, the full mode-14 size, is written whole.
    transport->responder = serve(pattern(1002), 1002, 14);
    control->getFile("r.csv", path("full.bin"));
    transport->pump();
    EXPECT_EQ(readAll(path("full.bin")), pattern(1002));
}

// With a folder at the local path, the file can't be created once the switch accepts the open. The
// error text differs by mode: mode 14 has a "14" prefix.
TEST_F(DownloadTest, LocalFileThatCannotBeCreated) {
    for (int mode : {14, 4}) {
        loginAs(mode);
        // writeFile is used only to get the path. The file is then replaced by a folder of the
        // same name.
        const QString local = writeFile("dir.bin", {});
        QFile::remove(local);
        QDir().mkpath(local); // a folder in the way
        control->getFile("r.csv", local);
        transport->deliver(statusReply("6000", "6008", mode));
        EXPECT_EQ(recorder->joined(), mode == 14 ? "getFileErr(r.csv|6000|14建立本地文件时出错)"
                                                 : "getFileErr(r.csv|6000|建立本地文件时出错)");
        EXPECT_EQ(transport->sentCodes(), "6000") << "no 6010 after the failure";
        // The folder has to go, or the next mode's writeFile on the same name would meet it.
        QDir(local).removeRecursively();
    }
}

// Three ways the session ends during a download: logout, a socket error, and the switch closing
// the connection.
TEST_F(DownloadTest, EndingTheSessionClosesTheFile) {
    // Logout: no event, file closed, later blocks ignored.
    loginAs(14);
    const QString local = path("cut.bin");
    control->getFile("r.csv", local);
    transport->deliver(statusReply("6000", "6008"));
    transport->deliver(blockReply("abc"));
    control->logout();
    EXPECT_TRUE(recorder->events.isEmpty());
    EXPECT_FALSE(control->isTransferRunning());
    // A block arriving after logout is ignored, so the file keeps only "abc".
    transport->deliver(blockReply("def"));
    EXPECT_EQ(readAll(local), "abc");
    // Removing the file lets the next scenario reuse the same local path from scratch.
    EXPECT_TRUE(QFile::remove(local));

    // A socket error: the download's own error, then loginErr.
    loginAs(14);
    control->getFile("r.csv", local);
    transport->deliver(statusReply("6000", "6008"));
    transport->fail(10054, QStringLiteral("reset"));
    EXPECT_EQ(recorder->events, (QStringList{"getFileErr(r.csv|10054|reset)", "loginErr(10054|reset)"}));

    // The switch closing the connection.
    recorder->events.clear();
    loginAs(4);
    control->getFile("r.csv", local);
    transport->deliver(statusReply("6000", "6008", 4));
    // While a download runs, a close by the switch is reported as getFileErr 10053. Without a
    // download it raises no event, as the login tests show.
    transport->peerClose();
    EXPECT_EQ(recorder->joined(), "getFileErr(r.csv|10053|远程主机关闭了连接)");
}

TEST_F(DownloadTest, LocalChecks) {
    struct Case {
        QString remote;
        QString local;
        bool connected;
        QString event;
    } cases[] = {
        {"r.csv", path("sub/"), false, "warn(文件下载|下载目标文件不能为空)"}, // local checks come first
        {"lib_a/", path("x.csv"), true, "warn(文件下载|下载源文件不能为空)"},
        {"r.csv", path("nodir/x.csv"), true, "warn(文件下载|路径" + path("nodir/") + "不存在：)"},
        {"r.csv", path("x.csv"), false, "warn(文件下载|未登录远程交换机，不能下载文件!)"},
    };
    for (const auto& c : cases) {
        recorder->events.clear();
        // The connection state is set directly, so the check for not being logged in can be
        // reached without a login exchange.
        transport->open = c.connected;
        EXPECT_FALSE(control->getFile(c.remote, c.local));
        EXPECT_EQ(recorder->joined(), c.event);
        // A call rejected by any of these checks sends no frame.
        EXPECT_TRUE(transport->sent.isEmpty());
    }
    // Mode 04 cannot carry a name over 16 bytes: the method fails to the host, no event.
    loginAs(4);
    // The name is 17 bytes, one more than the 16-byte name field of mode-04 requests.
    EXPECT_FALSE(control->getFile("lib_a/centcfg.csv", path("c.csv")));
    EXPECT_EQ(control->lastErrorNumber(), 5);
    EXPECT_TRUE(recorder->events.isEmpty());
    EXPECT_FALSE(control->isTransferRunning());
}
