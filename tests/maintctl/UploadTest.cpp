// putFile: local checks, the block exchange in both modes, refusals, the one-transfer guard.
#include "TestSupport.h"

#include <QDir>

using namespace mdlPublic;

namespace {

// A switch that acknowledges every upload step.
QList<QByteArray> acceptAll(const QByteArray& f, int mode) {
    // Mode 4 reads the 7-byte code at offset 12 as a decimal field, and mode 14 reads it as text.
    // Any other code, such as a 4300 cancel, gets no reply.
    const QString code = mode == 4 ? decimalField(f, 12, 7).value_or("") : textField(f, 12, 7);
    if (code == "4000") return {statusReply("4000", "4010", mode)};
    if (code == "4100") return {statusReply("4100", "4110", mode)};
    if (code == "4200") return {statusReply("4200", "4210", mode)};
    return {};
}

// Byte i is (i*31 + 7) mod 256, so 0..3 give 7, 38, 69, 100.
QByteArray pattern(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + 7) & 0xFF);
    return b;
}

} // namespace

class UploadTest : public ControlTest {
protected:
    // Uploads a file of `size` bytes; returns the data carried by the "4100" frames.
    QByteArray upload(int size, int mode) {
        // The accepting responder plus pump() runs the whole exchange. The carried data is rebuilt
        // from the 4100 frames: in mode 4 everything from offset 35, in mode 14 the count in the
        // u16 at offset 60, starting at offset 62.
        const QString local = writeFile(QStringLiteral("up.bin"), pattern(size));
        transport->responder = [mode](const QByteArray& f) { return acceptAll(f, mode); };
        control->putFile(local, QStringLiteral("lib_a\\TP.csv"));
        transport->pump();
        QByteArray carried;
        for (const QByteArray& f : transport->sent) {
            if (textField(f, 12, 7) != "4100") continue;
            carried += mode == 4 ? f.mid(35) : f.mid(62, readU16(f, 60));
        }
        return carried;
    }
};

// With 800-byte blocks, 800 bytes take one 4100, 801 and 1600 take two, and 2000 takes three. 4000
// always opens the exchange and 4200 closes it.
TEST_F(UploadTest, BlockSequencesInBothModes) {
    struct Case {
        int size;
        const char* codes;
    } cases[] = {
        {800, "4000 4100 4200"},
        {801, "4000 4100 4100 4200"},
        {1600, "4000 4100 4100 4200"},
        {2000, "4000 4100 4100 4100 4200"},
    };
    for (int mode : {14, 4}) {
        for (const auto& c : cases) {
            // loginAs clears sent and events, so each case sees only its own frames.
            loginAs(mode);
            const QByteArray carried = upload(c.size, mode);
            EXPECT_EQ(transport->sentCodes(), c.codes) << mode << " " << c.size;
            EXPECT_EQ(carried, pattern(c.size)) << mode << " " << c.size;
            EXPECT_EQ(recorder->joined(), "putFileOK(" + path("up.bin") + ")") << mode << " " << c.size;
            EXPECT_FALSE(control->isTransferRunning());
        }
    }
    // Remote names travel with "/" in both flavours.
    loginAs(14);
    upload(10, 14);
    // The remote name sits 41 bytes wide at offset 19. The backslash given to upload() arrives as
    // "/" in both the first and the last frame.
    EXPECT_EQ(textField(transport->sent[0], 19, 41), "lib_a/TP.csv");
    EXPECT_EQ(textField(transport->sent.last(), 19, 41), "lib_a/TP.csv");
    EXPECT_EQ(transport->sent[0].size(), 876);
}

// The 4000 reply of 4010 leads the control to find a zero length, so no 4100 is sent. A box with
// an empty title appears, then putFileErr carrying 4010 and the same text.
TEST_F(UploadTest, EmptyFileEndsWithBoxAndError) {
    loginAs(14);
    upload(0, 14);
    EXPECT_EQ(transport->sentCodes(), "4000");
    const QString text = "源文件不存在或文件长度为0 (" + path("up.bin") + ")";
    EXPECT_EQ(recorder->events,
              (QStringList{"warn(|" + text + ")", "putFileErr(" + path("up.bin") + "|4010|" + text + ")"}));
    EXPECT_FALSE(control->isTransferRunning());
}

// Each case fails one step with the given subcode and accepts the rest. Only 4011 at 4000 makes
// the control send 4300. The unknown 4019 shows a box only in mode 14, and unknown subcodes at
// 4100 or 4200 leave the code field empty.
TEST_F(UploadTest, Refusals) {
    struct Case {
        int mode;
        const char* code;
        const char* subcode;
        const char* sentAfter; // what the control sends in answer
        const char* event;
    } cases[] = {
        {14, "4000", "4011", "4300", "putFileErr(%L|4011|主机创建文件错误)"},
        {4, "4000", "4011", "4300", "putFileErr(%L|4011|主机创建文件错误)"},
        {14, "4000", "4019", "",
         "warn(|4000错误，未知状态码:4019); putFileErr(%L|4019|4000错误，未知状态码:4019)"},
        {4, "4000", "4019", "", "putFileErr(%L|4019|4000错误，未知状态码:4019)"},
        {14, "4100", "4111", "", "putFileErr(%L|4111|主机写数据错误)"},
        {4, "4100", "4111", "", "putFileErr(%L|4111|主机写数据错误)"},
        {14, "4100", "4119", "", "putFileErr(%L||4100:主机写数据出现未知错误)"},
        {14, "4200", "4211", "", "putFileErr(%L||4200:主机写数据出现未知错误)"},
        {4, "4200", "4211", "", "putFileErr(%L||4200:主机写数据出现未知错误)"},
    };
    for (const auto& c : cases) {
        loginAs(c.mode);
        const QString local = writeFile("f.bin", pattern(1000));
        const int mode = c.mode;
        // The case values are copied into locals captured by value, because the responder is kept
        // on the transport and called later by pump().
        const QString failCode = c.code, failSub = c.subcode;
        transport->responder = [=](const QByteArray& f) {
            const QString code = mode == 4 ? decimalField(f, 12, 7).value_or("") : textField(f, 12, 7);
            if (code == failCode) return QList<QByteArray>{statusReply(failCode, failSub, mode)};
            return acceptAll(f, mode);
        };
        control->putFile(local, "r.csv");
        transport->pump();
        QString expected = QString(c.event).replace("%L", local);
        EXPECT_EQ(recorder->joined(), expected) << c.mode << " " << c.code << "/" << c.subcode;
        if (*c.sentAfter) {
            ASSERT_GE(transport->sent.size(), 2);
            EXPECT_EQ(transport->sent.last(),
                      mode == 4 ? buildRequest04("4300") : buildCommand14(ClassData, "4300"));
        }
        EXPECT_FALSE(control->isTransferRunning());
        // The "4300" reply after a cancel is accepted and ignored.
        recorder->events.clear();
        // A late 4300 reply after the cancel must raise no event.
        transport->deliver(statusReply("4300", "4310", mode));
        EXPECT_TRUE(recorder->events.isEmpty());
    }
}

// Each case fails before any frame is sent, and `open` is set directly to choose between connected
// and not. "abcdefgh.csvx" (13 characters) is too long, while "abcdefgh.csv" (12) passes later on.
TEST_F(UploadTest, LocalChecks) {
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path()); // "ok.csv" exists relative to the working folder
    const QString local = writeFile(QStringLiteral("ok.csv"), "x");
    struct Case {
        QString local;
        QString remote;
        bool connected;
        QString event;
    } cases[] = {
        {path("missing.csv"), "r.csv", true, "putFileErr(" + path("missing.csv") + "|0|)"},
        {"ok.csv", "r.csv", true, "warn(文件上传|目录不存在!)"},
        {local, "lib_a/", true, "warn(文件上传|远程文件不允许为空)"},
        {local, "lib_a/abcdefgh.csvx", true, "warn(文件上传|上传文件名太长)"},
        {local, "averyveryverylongfolder/abcdefgh.csv", false,
         "warn(文件上传|未登录远程交换机，不能上送文件!)"},
    };
    for (const auto& c : cases) {
        transport->sent.clear();
        recorder->events.clear();
        transport->open = c.connected;
        control->putFile(c.local, c.remote);
        EXPECT_EQ(recorder->joined(), c.event) << c.local.toStdString() << " " << c.remote.toStdString();
        EXPECT_TRUE(transport->sent.isEmpty());
    }
    // Both arguments empty: the properties are used.
    loginAs(14);
    // With both arguments empty, putFile falls back to the names set through these properties.
    control->setPutlocalFile(local);
    control->setPutRemoteFile(QStringLiteral("abcdefgh.csv"));
    control->putFile();
    EXPECT_EQ(transport->sentCodes(), "4000");
    EXPECT_EQ(textField(transport->lastSent(), 19, 41), "abcdefgh.csv");
    QDir::setCurrent(cwd);
}

// A 1700-byte file needs three blocks. After the 4000 reply the first 4100 has gone out. A second
// putFile now fails with -1 and getFile returns false, and neither sends a frame nor replaces the
// running transfer's names.
TEST_F(UploadTest, OneTransferAtATime) {
    loginAs(14);
    const QString a = writeFile("a.bin", pattern(1700));
    const QString b = writeFile("b.bin", pattern(10));
    control->putFile(a, "a.bin");
    transport->deliver(statusReply("4000", "4010"));
    control->putFile(b, "b.bin");
    EXPECT_EQ(recorder->joined(), "putFileErr(" + b + "|-1|另一个文件传输正在进行，请等它结束!)");
    EXPECT_FALSE(control->getFile("x.csv", path("x.csv")));
    EXPECT_EQ(transport->sentCodes(), "4000 4100") << "the refused calls sent nothing";
    EXPECT_EQ(control->putlocalFile(), a) << "nor changed the running transfer's names";
    EXPECT_EQ(control->putRemoteFile(), "a.bin");

    // The running upload still completes with its own file.
    recorder->events.clear();
    transport->responder = [](const QByteArray& f) { return acceptAll(f, 14); };
    // The remaining replies finish the first upload: 4000, three 4100 frames and 4200.
    transport->deliver(statusReply("4100", "4110"));
    transport->pump();
    EXPECT_EQ(transport->sentCodes(), "4000 4100 4100 4100 4200");
    EXPECT_EQ(recorder->joined(), "putFileOK(" + a + ")");
    // Stray replies after the end change nothing.
    recorder->events.clear();
    transport->deliver(statusReply("4100", "4110"));
    transport->deliver(statusReply("4000", "4010"));
    EXPECT_EQ(transport->sentCodes(), "4000 4100 4100 4100 4200");
    EXPECT_TRUE(recorder->events.isEmpty());
}

TEST_F(UploadTest, ConnectionLossEndsTheUploadWithOneError) {
    loginAs(14);
    const QString a = writeFile("a.bin", pattern(1700));
    control->putFile(a, "a.bin");
    transport->deliver(statusReply("4000", "4010"));
    // One transport error gives exactly one putFileErr, followed by a loginErr carrying the same
    // number and text.
    transport->fail(10054, QStringLiteral("Connection reset by peer"));
    EXPECT_EQ(recorder->events, (QStringList{"putFileErr(" + a + "|10054|Connection reset by peer)",
                                             "loginErr(10054|Connection reset by peer)"}));
    EXPECT_FALSE(control->isTransferRunning());

    recorder->events.clear();
    // The failure closed the connection, so the control logs in again before the next case.
    loginAs(14);
    control->putFile(a, "a.bin");
    // peerClose carries no number, so the 10053 and its text come from the control.
    transport->peerClose();
    EXPECT_EQ(recorder->joined(), "putFileErr(" + a + "|10053|远程主机关闭了连接)");
}

// 1601 bytes make blocks of 800, 800 and 1. Index 2 resends that last single byte as a mode-14
// record of 876 bytes with length 1. Index 99 still sends with length 0, while code "4100" is
// refused with error number 9.
TEST_F(UploadTest, SendUpdateDataToKT14) {
    loginAs(4);
    upload(1601, 4);
    transport->sent.clear();
    EXPECT_TRUE(control->sendUpdateDataToKT14(2, "2000", "any"));
    const QByteArray f = transport->lastSent();
    EXPECT_EQ(f.size(), 876) << "mode-14 record whatever the login mode";
    EXPECT_EQ(readU16(f, 60), 1);
    EXPECT_EQ(f.mid(62, 1), pattern(1601).right(1));
    EXPECT_TRUE(control->sendUpdateDataToKT14(99, "6000", "name"));
    EXPECT_EQ(readU16(transport->lastSent(), 60), 0);
    EXPECT_FALSE(control->sendUpdateDataToKT14(3, "4100", "any"));
    EXPECT_EQ(control->lastErrorNumber(), 9);
}

// Each control has its own transport. Interleaving the other upload's 4000 reply must not disturb
// this control's second block, which must be bytes 800..999 of its own pattern, not the other
// file's 'b's.
TEST_F(UploadTest, TwoControlsKeepTheirOwnBlocks) {
    loginAs(14);
    auto* otherTransport = new ScriptedTransport;
    dudor other(nullptr, otherTransport);
    other.login();
    otherTransport->accept();
    otherTransport->deliver(loginReply("1000"));
    otherTransport->deliver(statusReply("1000", "1110"));

    const QString a = writeFile("a.bin", pattern(1000));
    const QString b = writeFile("b.bin", QByteArray(1000, 'b'));
    control->putFile(a, "a.bin");
    other.putFile(b, "b.bin");
    transport->deliver(statusReply("4000", "4010"));
    otherTransport->deliver(statusReply("4000", "4010")); // the other upload splits its file meanwhile
    transport->deliver(statusReply("4100", "4110"));
    const QByteArray second = transport->lastSent();
    EXPECT_EQ(second.mid(62, readU16(second, 60)), pattern(1000).mid(800));
}

TEST_F(UploadTest, FileOfMoreThan32767Blocks) {
    loginAs(14);
    // 32770*800 + 5 bytes need 32771 blocks (32770 full ones plus one of 5 bytes), more than
    // 32767. The sent frames are therefore 4000, 32771 frames of 4100, and 4200.
    const int size = 32770 * 800 + 5;
    upload(size, 14);
    EXPECT_EQ(transport->sent.size(), 32771 + 2);
    EXPECT_EQ(recorder->joined(), "putFileOK(" + path("up.bin") + ")");
}
