// The receive assembler: cutting the byte stream into frames.
#include "FrameAssembler.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

using namespace mdlPublic;

namespace {

// Gathers, in order, every frame the assembler hands out and every declared length it reports as
// too large. Both callbacks capture `this`, so they always append to the Collector they were built
// in.
struct Collector {
    QList<QByteArray> frames;
    QList<std::size_t> overflows;
    // The delivered bytes are copied into a QByteArray, so a stored frame does not depend on the
    // pointer staying valid after the callback returns.
    FrameAssembler assembler{[this](const std::uint8_t* d, std::size_t n) {
                                 frames.append(QByteArray(reinterpret_cast<const char*>(d), qsizetype(n)));
                             },
                             [this](std::size_t declared) { overflows.append(declared); }};
    // Passes the raw bytes and their count to the assembler unchanged, so one call matches one
    // network notification.
    void feed(const QByteArray& b) {
        assembler.feed(reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size()));
    }
};

// Builds a class-data frame whose header declares `length` bytes. Every byte from offset 12 on is
// set to its own index, truncated to a char. The checksum is set last, so the frame is valid. For
// length 12 the loop does not run and the frame is the header alone.
QByteArray frameOfLength(int length) {
    QByteArray f = buildHeader14(ClassData, length);
    f.resize(length, '\0');
    for (int i = 12; i < length; ++i)
        f[i] = char(i);
    setChecksum(f);
    return f;
}

} // namespace

// The same two frames must come out byte for byte, and in order, whether they arrive in one
// buffer, spread over several notifications, or one byte at a time.
TEST(Assembler, DeliversFramesWhateverTheChunking) {
    const QByteArray a = statusReply("4000", "4010");
    const QByteArray b = blockReply(QByteArray(500, 'x'));
    Collector whole;
    whole.feed(a + b);
    ASSERT_EQ(whole.frames.size(), 2);
    EXPECT_EQ(whole.frames[0], a);
    EXPECT_EQ(whole.frames[1], b);

    Collector split; // one frame over three notifications, delivered once after its last byte
    // The split points are 5 bytes, then bytes 5 to 104, then everything from 105 on.
    split.feed(b.left(5));
    split.feed(b.mid(5, 100));
    EXPECT_TRUE(split.frames.isEmpty());
    split.feed(b.mid(105));
    ASSERT_EQ(split.frames.size(), 1);
    EXPECT_EQ(split.frames[0], b);

    Collector bytewise;
    const QByteArray noise = QByteArray("\x00\x55\x12\x19\x77", 5); // a false start between frames
    for (char c : a + noise + b)
        bytewise.feed(QByteArray(1, c));
    // Only a and b come out, so the five noise bytes between them produce no frame.
    EXPECT_EQ(bytewise.frames, (QList<QByteArray>{a, b}));
}

// The test case that uses this expects the changed frame to be dropped as a bad checksum.
QByteArray withBadChecksum(QByteArray f) {
    f[4] = char(f[4] + 1);
    return f;
}

// Overwrites the 16-bit length word at offset 10, which the login tests show equals the frame
// size.
QByteArray withLength(QByteArray f, quint16 length) {
    writeU16(f, 10, length);
    return f;
}

TEST(Assembler, DropsWhatIsNotAFrame) {
    const QByteArray good = statusReply("6010", "6018");
    // For the "length below 12" case, the declared length 11 is rejected, yet the good frame
    // appended right after it is still found. The frame of 1201 bytes is the largest accepted,
    // because the next test shows 1202 reported as an overflow.
    struct Case {
        const char* name;
        QByteArray input;
        int delivered;
    } cases[] = {
        // The second 0x12 is dropped in state 1, so the frame behind it is lost.
        {"double start byte", QByteArray("\x12", 1) + good, 0},
        {"bad checksum", withBadChecksum(good), 0},
        {"declared length below 12", withLength(good, 11) + good, 1},
        {"length 12 completes with its header", frameOfLength(12), 1},
        {"largest frame", frameOfLength(1201), 1},
    };
    for (const auto& c : cases) {
        Collector col;
        col.feed(c.input);
        EXPECT_EQ(col.frames.size(), c.delivered) << c.name;
        // Besides the delivered count, every case must leave the assembler back in state 0, so no
        // half-read frame is carried into the next input.
        EXPECT_EQ(col.assembler.state(), 0) << c.name;
    }
}

// The header declares 1202 bytes, one more than the largest accepted. The assembler reports that
// declared length once through the overflow callback and then finds the good frame that follows
// the 40 junk bytes.
TEST(Assembler, RecoversRightAfterAnOversizedFrame) {
    QByteArray big = buildHeader14(ClassData, 1202);
    big.resize(40, 'z'); // whatever the switch sent after the header
    const QByteArray good = statusReply("4100", "4110");
    Collector col;
    col.feed(big + good);
    EXPECT_EQ(col.overflows, (QList<std::size_t>{1202}));
    ASSERT_EQ(col.frames.size(), 1);
    EXPECT_EQ(col.frames[0], good);

    Collector later; // the next notification is read normally as well
    // Only the 12 header bytes, which include the length word at offset 10, come in one
    // notification. The good frame follows in the next.
    later.feed(big.left(12));
    later.feed(good);
    EXPECT_EQ(later.frames.size(), 1);
}

// A header declaring 4000 bytes sits in front of a task reply with subcode 1112. The reply is
// still processed and raises its loginErr, and the log gains a quoted dataArrival record.
TEST_F(ControlTest, OversizedFrameIsLoggedAndIgnored) {
    loginAs(14);
    QByteArray big = buildHeader14(ClassData, 4000);
    transport->deliver(big + statusReply("1000", "1112"));
    EXPECT_EQ(recorder->joined(), "loginErr(1112|不能同时运行升级程序和远程维护!)");
    EXPECT_TRUE(logText().contains("\"[")) << logText().toStdString();
    EXPECT_TRUE(logText().contains("):<dataArrival>4 line,")) << logText().toStdString();
}

TEST_F(ControlTest, LogRecordsGoToDatedFiles) {
    // A fixed clock makes both the file-name date suffix and the bracketed timestamp predictable.
    // The record is written as a quoted "[time](number):text" line ending in CRLF.
    MtcLog::setClock([] { return QDateTime(QDate(2018, 10, 9), QTime(8, 30, 5)); });
    MtcLog::writeLog(QStringLiteral("mtcLog.txt"), -7, QStringLiteral("文本 text"));
    // An empty function restores the normal clock, so later tests are not pinned to this time.
    MtcLog::setClock({});
    QFile f(path(QStringLiteral("mtcLog.txt20181009")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(fromWire(f.readAll()), QStringLiteral("\"[2018-10-09 08:30:05](-7):文本 text\"\r\n"));

    // A folder that does not exist makes the write impossible, but writeLog must still return
    // normally.
    MtcLog::setFolder(path(QStringLiteral("no/such/folder")));
    MtcLog::writeLog(QStringLiteral("mtcLog.txt"), 0, QStringLiteral("lost")); // must not fail the caller
    // An empty folder selects the default folder, whose path always ends in '/'.
    MtcLog::setFolder(QString());
    EXPECT_TRUE(MtcLog::folder().endsWith(QLatin1Char('/')));
    // Beside the library file itself.
    EXPECT_EQ(QFileInfo(MtcLog::libraryFolder()).canonicalFilePath(),
              QFileInfo(ZV_PROGRAM_DIR).canonicalFilePath());
}
