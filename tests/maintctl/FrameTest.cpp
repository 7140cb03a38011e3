// Frame bytes, field readers, names and the upload split.
#include "TestSupport.h"

#include <QFile>

using namespace mdlPublic;

namespace {

// Copies the text and pads it with zero bytes, or cuts it, to exactly `width` bytes, the shape of
// a fixed-width frame field.
QByteArray pad(const char* text, int width) {
    QByteArray b(text);
    b.resize(width, '\0');
    return b;
}

} // namespace

// Every frame starts 12 19 10 39, and 16-bit words are little-endian. For example, "task 14" has
// 14 00 at offset 10, the length of its 20 bytes, while the mode-04 frames carry 01 00 at offset 8
// and 02 00 at offset 10 instead of a length.
TEST(Frames, ExactBytesOfTheFixedFrames) {
    struct Case {
        const char* name;
        QByteArray frame;
        const char* bytes;
    } cases[] = {
        {"reboot 14", buildReboot14(), "12 19 10 39 EF 00 05 00 00 00 0C 00"},
        {"activate", buildActivate(), "12 19 10 39 BE 00 32 00 00 00 10 00 00 00 00 00"},
        {"task 14", buildCommand14(ClassData, "1000"),
         "12 19 10 39 28 00 03 00 00 00 14 00 31 30 30 30 00 00 00 00"},
        {"task 04", buildRequest04("1000"), "12 19 10 39 39 00 03 00 01 00 02 00 31 30 30 30 00 00 00"},
        {"reboot 04", buildReboot04(), "12 19 10 39 F8 00 05 00 01 00 02 00 00 00 00 00"},
        {"header 04 login", buildHeader04(ClassLogin), "12 19 10 39 ED 00 10 00 01 00 02 00"},
    };
    // Comparing hex strings makes a failure show which bytes differ.
    for (const auto& c : cases)
        EXPECT_EQ(c.frame.toHex(' '), hex(c.bytes).toHex(' ')) << c.name;
}

// Mode 14 makes a 64-byte frame: 12-byte header, user at 12 and password at 33 (21 bytes each),
// "14" at 54 (7 bytes), and 3 zero bytes. Mode 04 makes 61 bytes, with "04" in the same field and
// no trailing bytes.
TEST(Frames, LoginFramesOfBothModes) {
    const QByteArray f14 = buildLogin14(QStringLiteral("  admin "), QStringLiteral(" unwpc  "));
    ASSERT_EQ(f14.size(), 64);
    EXPECT_EQ(readU16(f14, 6), 16);
    EXPECT_EQ(readU16(f14, 8), 0);
    EXPECT_EQ(readU16(f14, 10), 64);
    EXPECT_EQ(f14.mid(12, 21), pad("admin", 21)); // trimmed in mode 14
    EXPECT_EQ(f14.mid(33, 21), pad("unwpc", 21));
    EXPECT_EQ(f14.mid(54, 7), pad("14", 7));
    EXPECT_EQ(f14.mid(61), QByteArray(3, '\0'));
    EXPECT_TRUE(isValidFrame(f14));

    const QByteArray f04 = buildLogin04(QStringLiteral(" admin"), QStringLiteral("unwpc"));
    ASSERT_EQ(f04.size(), 61);
    EXPECT_EQ(readU16(f04, 8), 1);
    EXPECT_EQ(readU16(f04, 10), 2);
    EXPECT_EQ(f04.mid(12, 21), pad(" admin", 21)); // as given in mode 04
    EXPECT_EQ(f04.mid(54, 7), pad("04", 7));
    EXPECT_TRUE(isValidFrame(f04));

    // A double-byte name keeps the 21-byte field in mode 04.
    const QByteArray wide = buildLogin04(QStringLiteral("管理员"), QStringLiteral("x"));
    EXPECT_EQ(wide.size(), 61);
    EXPECT_EQ(wide.mid(12, 6), toWire(QStringLiteral("管理员")));
}

// Size 876 = 12 header + 7 code + 41 name + 2 block length + an 814-byte data area. An 800-byte
// block fills offsets 62 to 861, and the remaining 14 bytes are zero.
TEST(Frames, DataRecordLayout) {
    const QByteArray block(800, 'A');
    const auto f = buildDataRecord14(QStringLiteral("4100"), QStringLiteral("lib_a/TP.csv"), block);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->size(), 876);
    EXPECT_EQ(readU16(*f, 10), 876);
    EXPECT_EQ(f->mid(12, 7), pad("4100", 7));
    EXPECT_EQ(f->mid(19, 41), pad("lib_a/TP.csv", 41));
    EXPECT_EQ(readU16(*f, 60), 800);
    EXPECT_EQ(f->mid(62, 800), block);
    EXPECT_EQ(f->mid(862), QByteArray(14, '\0'));
    EXPECT_TRUE(isValidFrame(*f));

    const auto request = buildDataRecord14(QStringLiteral("6000"), QStringLiteral("sys.cfg"));
    ASSERT_TRUE(request);
    EXPECT_EQ(readU16(*request, 60), 0);
    EXPECT_EQ(request->mid(62), QByteArray(814, '\0'));

    // A name of 41 characters fits its field and 42 is refused. A block of 814 bytes is also
    // refused.
    EXPECT_TRUE(buildDataRecord14("4000", QString(41, QLatin1Char('n'))));
    EXPECT_FALSE(buildDataRecord14("4000", QString(42, QLatin1Char('n'))));
    EXPECT_FALSE(buildDataRecord14("4100", "x", QByteArray(814, 'x')));
}

// A named mode-04 request is 12 + 7 + 16 = 35 bytes. A mode-04 block frame adds its data after a
// zeroed 16-byte name field, so "abc" gives 38.
TEST(Frames, Mode04Requests) {
    const auto named = buildNamedRequest04(QStringLiteral("6000"), QStringLiteral("sys.cfg"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->size(), 35);
    EXPECT_EQ(named->mid(12, 7), pad("6000", 7));
    EXPECT_EQ(named->mid(19), pad("sys.cfg", 16));
    EXPECT_TRUE(buildNamedRequest04("6000", QString(16, QLatin1Char('n'))));
    EXPECT_FALSE(buildNamedRequest04("6000", QString(17, QLatin1Char('n'))));

    const QByteArray block("abc");
    const QByteArray f = buildBlock04(block);
    EXPECT_EQ(f.size(), 38);
    EXPECT_EQ(f.mid(12, 7), pad("4100", 7));
    EXPECT_EQ(f.mid(19, 16), QByteArray(16, '\0'));
    EXPECT_EQ(f.mid(35), block);
    EXPECT_TRUE(isValidFrame(f));
}

// decimalField reads the subcode at offset 19 as a number, so "01110" comes back as "1110", and
// "x1" gives no value. textField returns the raw code, and an empty string when the offset lies
// past the frame.
TEST(Frames, FieldReaders) {
    QByteArray f = statusReply("6000", "6008", 4);
    EXPECT_EQ(decimalField(f, 19, 7).value_or("?"), "6008");
    f = statusReply("1000", "01110", 4);
    EXPECT_EQ(decimalField(f, 19, 7).value_or("?"), "1110");
    f = statusReply("1000", "x1", 4);
    EXPECT_FALSE(decimalField(f, 19, 7));
    EXPECT_EQ(textField(f, 12, 7), "1000");
    EXPECT_EQ(textField(f, 100, 7), ""); // beyond the frame
}

// dirPart turns backslashes into '/' and keeps the trailing separator. filePart is what follows
// the last separator. remoteName only swaps separators.
TEST(Frames, NamesAndPaths) {
    struct Case {
        const char* path;
        const char* dir;
        const char* file;
    } cases[] = {
        {"C:\\Data\\lib_a\\TP.csv", "C:/Data/lib_a/", "TP.csv"},
        {"/tmp/x/sys.cfg", "/tmp/x/", "sys.cfg"},
        {"sys.cfg", "", "sys.cfg"},
        {"lib_a/", "lib_a/", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dirPart(c.path), c.dir) << c.path;
        EXPECT_EQ(filePart(c.path), c.file) << c.path;
    }
    EXPECT_EQ(remoteName("lib_a\\TP.csv"), "lib_a/TP.csv");
    EXPECT_EQ(remoteName("lang\\cn\\music.pcm"), "lang/cn/music.pcm");
}

class SplitTest : public ControlTest {};

// Files are cut into 800-byte blocks. There are ceil(size/800) of them, and the last holds the
// remainder or 800. For example, 2000 gives 800, 800, 400. Joining the blocks must give back the
// original bytes.
TEST_F(SplitTest, BlockCountsAndReport) {
    struct Case {
        int size;
        int blocks;
        int last;
    } cases[] = {{1600, 2, 800}, {1601, 3, 1}, {800, 1, 800}, {799, 1, 799}, {2000, 3, 400}};
    for (const auto& c : cases) {
        QByteArray bytes(c.size, '\0');
        for (int i = 0; i < c.size; ++i)
            bytes[i] = char(i * 7);
        const QString file = writeFile(QStringLiteral("f%1").arg(c.size), bytes);
        const SplitResult r = splitFile(file);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.blocks.size(), c.blocks) << c.size;
        EXPECT_EQ(r.blocks.last().size(), c.last) << c.size;
        EXPECT_EQ(r.blocks.join(), bytes) << c.size;
    }
    // Each split appends a result line to update.log in the log folder.
    QFile report(MtcLog::pathFor(QStringLiteral("update.log")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = fromWire(report.readAll());
    EXPECT_TRUE(text.contains(
        QStringLiteral("f1601分割结果：fileBlockCount=3 其中intBlock=2 size=800  modblock=1 size=0\"")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("f1600分割结果：fileBlockCount=2 其中intBlock=2 size=800  modblock=0 size=799\"")));
}

// An empty file splits successfully into no blocks. A missing file fails with error 53 and also
// gives no blocks.
TEST_F(SplitTest, EmptyAndMissingFiles) {
    const SplitResult empty = splitFile(writeFile(QStringLiteral("empty"), {}));
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.blocks.isEmpty());
    const SplitResult missing = splitFile(path(QStringLiteral("none")));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.errorNumber, 53);
    EXPECT_TRUE(missing.blocks.isEmpty());
}
