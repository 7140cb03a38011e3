#include "TProfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char* kIni = "; settings of the workstation\r\n"
                   "[Lang]\r\n"
                   "LangID = 1\r\n"
                   "\r\n"
                   "[loginParam]\r\n"
                   "hostIP=10.0.0.5\r\n"
                   "odd   spacing  =  kept as is\r\n"
                   "hostIP=second duplicate\r\n"
                   "\r\n"
                   "[sys]\r\n"
                   "isK2400=0\r\n";

TEST(Profile, ReadsIgnoringCaseWithDefaults) {
    const TProfile p = TProfile::fromText(QString::fromLatin1(kIni));
    EXPECT_EQ(p.readInteger("lang", "langid", 0), 1);
    EXPECT_EQ(p.readString("LOGINPARAM", "HostIP"), "10.0.0.5"); // the first of duplicate keys
    EXPECT_EQ(p.readString("loginParam", "odd   spacing"), "kept as is");
    EXPECT_EQ(p.readString("loginParam", "missing", "dflt"), "dflt");
    EXPECT_EQ(p.readString("nosection", "x", "d"), "d");
    EXPECT_FALSE(p.readBool("sys", "isK2400", true));
}

// A whole section read in one pass (as a language pack is) gives what readString gives key by key.
TEST(Profile, SectionValuesMatchTheKeyByKeyRead) {
    const TProfile p =
        TProfile::fromText(QString::fromLatin1(kIni) + "[LOGINPARAM]\r\nhostIP=later section\r\n");
    const QHash<QString, QString> v = p.sectionValues("loginparam");
    EXPECT_EQ(v.size(), 2);
    for (const QString& key : {QString("hostip"), QString("odd   spacing")})
        EXPECT_EQ(v.value(key), p.readString("loginParam", key)) << key.toStdString();
    EXPECT_EQ(v.value("hostip"), "10.0.0.5");
    EXPECT_TRUE(p.sectionValues("nosection").isEmpty());
}

TEST(Profile, WritingKeepsEveryOtherLine) {
    TProfile p = TProfile::fromText(QString::fromLatin1(kIni));
    p.writeString("LOGINPARAM", "hostip", "127.0.0.1"); // in place, the key's spelling kept
    p.writeString("loginParam", "loginName", "admin");  // appended before the section's blank line
    p.writeString("Sys", "Lan", "2");                   // "[sys]" is the same section
    p.writeString("Other", "k", "v");                   // a new section goes at the end
    EXPECT_EQ(p.text(), QString::fromLatin1("; settings of the workstation\r\n"
                                            "[Lang]\r\n"
                                            "LangID = 1\r\n"
                                            "\r\n"
                                            "[loginParam]\r\n"
                                            "hostIP=127.0.0.1\r\n"
                                            "odd   spacing  =  kept as is\r\n"
                                            "hostIP=second duplicate\r\n"
                                            "loginName=admin\r\n"
                                            "\r\n"
                                            "[sys]\r\n"
                                            "isK2400=0\r\n"
                                            "Lan=2\r\n"
                                            "[Other]\r\n"
                                            "k=v\r\n"));
}

TEST(Profile, SavesInItsCodePageAndMissingFileIsEmpty) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sys.cfg");
    TProfile p;
    ASSERT_TRUE(p.load(path, "GBK"));
    EXPECT_TRUE(p.lines().isEmpty());
    p.writeString("USERINFO", "USERNAME", QString::fromUtf8("管理员"));
    ASSERT_TRUE(p.save());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, QByteArray("[USERINFO]\r\nUSERNAME=\xB9\xDC\xC0\xED\xD4\xB1\r\n"));
    TProfile back;
    ASSERT_TRUE(back.load(path, "GBK"));
    EXPECT_EQ(back.readString("userinfo", "username"), QString::fromUtf8("管理员"));
}

TEST(Profile, UnknownCodePageIsReportedByName) {
    QTemporaryDir dir;
    QFile f(dir.filePath("a.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[a]\r\nb=c\r\n");
    f.close();
    TProfile p;
    QString err;
    EXPECT_FALSE(p.load(f.fileName(), "NoSuchPage", &err));
    EXPECT_TRUE(err.contains("NoSuchPage"));
}

} // namespace

// Bytes GBK cannot decode are read as replacement characters; a line written back unchanged keeps
// its own bytes (not the code page's stand-in '?'), while a line the profile writes is new text.
TEST(Profile, BytesTheCodePageCannotDecodeSurviveASave) {
    const QByteArray in("[a]\r\n"
                        "x=\x80\r\n"          // a byte some GBK tables read as the euro sign, others cannot
                        "y=\xFF\r\n"          // another one, read as the same text as the line above
                        "x=\x80\r\n"          // a duplicate of the first
                        "; \xB9\xDC \xB9\r\n" // a valid character, then a lead byte cut by the line end
                        "z=1\r\n"
                        "\xFE\xFE\xFE\n" // bare LF ending
                        "w=\x81\r\n"
                        "[PRI]\r\n" // sound, but read as the same text as the line below
                        "[PRI]\xA9\r\n");
    QTemporaryDir dir;
    const QString path = dir.filePath("sys.cfg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(in);
    }
    TProfile p;
    ASSERT_TRUE(p.load(path, "GBK"));
    EXPECT_EQ(p.readString("a", "z"), "1");
    p.writeString("a", "z", "2");
    p.writeString("a", "w", "new");
    ASSERT_TRUE(p.save());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[a]\r\n"
                                      "x=\x80\r\n"
                                      "y=\xFF\r\n"
                                      "x=\x80\r\n"
                                      "; \xB9\xDC \xB9\r\n"
                                      "z=2\r\n"
                                      "\xFE\xFE\xFE\r\n"
                                      "w=new\r\n"
                                      "[PRI]\r\n"
                                      "[PRI]\xA9\r\n"));
}
