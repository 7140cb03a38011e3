/*
 * Tests file lookup that ignores letter case, reading and writing lines in a named code page, and
 * the password codec. touch writes raw bytes into a temporary folder, so the readers can be fed
 * byte order marks and mixed line ends.
 */
#include "FileNames.h"
#include "PasswordCodec.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(FileNames, ReadersFindAnyLetterCase) {
    QTemporaryDir dir;
    touch(dir.filePath("TP.csv"));
    // findNoCase answers the spelling found on disk, or empty when nothing matches. When nothing
    // matches, pathNoCase answers the name as given.
    EXPECT_EQ(FileNames::findNoCase(dir.path(), "tp.csv"), dir.filePath("TP.csv"));
    EXPECT_EQ(FileNames::findNoCase(dir.path(), "TP.CSV"), dir.filePath("TP.csv"));
    EXPECT_TRUE(FileNames::findNoCase(dir.path(), "rtn.csv").isEmpty());
    EXPECT_EQ(FileNames::pathNoCase(dir.path(), "rtn.csv"), dir.filePath("rtn.csv"));
}

TEST(FileNames, WritersReplaceTheFileDifferingOnlyInCase) {
    QTemporaryDir dir;
    touch(dir.filePath("Srv.CSV"), "old");
    // Writing srv.csv replaces Srv.CSV under its existing name instead of adding a second file.
    // Every line, the last included, ends in CR LF.
    ASSERT_TRUE(TextFile::writeLines(dir.filePath("srv.csv"), {"new"}, "UTF-8"));
    const QStringList entries = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(entries, QStringList{"Srv.CSV"});
    QFile f(dir.filePath("Srv.CSV"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new\r\n"));
}

TEST(TextFile, CodePagesLineEndsAndByteOrderMark) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.csv");
    const QStringList lines{QString::fromUtf8("端口,号码"), "1,8001"};
    ASSERT_TRUE(TextFile::writeLines(path, lines, "GBK"));
    QByteArray raw;
    ASSERT_TRUE(TextFile::readBytes(path, raw));
    EXPECT_EQ(raw, QByteArray("\xB6\xCB\xBF\xDA,\xBA\xC5\xC2\xEB\r\n1,8001\r\n"));
    QStringList back;
    ASSERT_TRUE(TextFile::readLines(path, "GBK", back));
    EXPECT_EQ(back, lines);

    // Reading drops the byte order mark, accepts both LF and CR LF, and keeps a last line that has
    // no line end.
    touch(path, "\xEF\xBB\xBFkey=1\nnext\r\nlast");
    ASSERT_TRUE(TextFile::readLines(path, "UTF-8", back));
    EXPECT_EQ(back, (QStringList{"key=1", "next", "last"}));
}

TEST(TextFile, ErrorsAreReportedNotSwallowed) {
    QTemporaryDir dir;
    QString err;
    QStringList lines;
    EXPECT_FALSE(TextFile::readLines(dir.filePath("missing.csv"), "GBK", lines, &err));
    EXPECT_TRUE(err.contains("missing.csv"));
    // An unknown code page fails before anything is written, so no file is left behind.
    EXPECT_FALSE(TextFile::writeLines(dir.filePath("a.csv"), {"x"}, "Klingon-1", &err));
    EXPECT_TRUE(err.contains("Klingon-1"));
    EXPECT_FALSE(QFile::exists(dir.filePath("a.csv")));
    EXPECT_FALSE(TextFile::writeLines(dir.filePath("no/such/dir/a.csv"), {"x"}, "UTF-8", &err));
}

// Stored text starts with ZV1: and holds only printable ASCII without blanks or commas. The same
// input encrypts differently each time. A changed character, an unprefixed string, or the second
// argument abcd all make DecryptStr give no value.
TEST(PasswordCodec, RoundTripAndTamperDetection) {
    EXPECT_TRUE(PasswordCodec::EncryptStr("").isEmpty());
    const QString stored = PasswordCodec::EncryptStr(QString::fromUtf8("p@ss,密码"));
    EXPECT_TRUE(stored.startsWith("ZV1:"));
    EXPECT_FALSE(stored.contains(','));
    for (QChar c : stored)
        EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127);
    EXPECT_EQ(PasswordCodec::DecryptStr(stored).value_or("?"), QString::fromUtf8("p@ss,密码"));
    EXPECT_NE(PasswordCodec::EncryptStr("1234"), PasswordCodec::EncryptStr("1234")); // fresh nonce
    QString tampered = stored;
    // Picks A or B, whichever differs from the current character, so the text always changes.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(PasswordCodec::DecryptStr(tampered).has_value());
    EXPECT_FALSE(PasswordCodec::DecryptStr("plaintext").has_value());
    EXPECT_FALSE(PasswordCodec::DecryptStr(stored, "abcd").has_value());
}

} // namespace
