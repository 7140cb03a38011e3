// The workspace's settings, rights and start-up state.
#include "LibraryFixture.h"
#include "TRoleRights.h"
#include "TextFile.h"

#include <QFile>

using LibTest::readFile;
using LibTest::writeFile;

TEST_F(LibraryFixture, LoginParametersComeFromTheSettingsAndOnlyAddressAndNameAreWritten) {
    writeFile(program() + QStringLiteral("ini/sys.ini"),
              "; kept comment\r\n[LOGINPARAM]\r\nloginName=ops\r\npassWord=secret\r\nhostIP=10.1.2.3\r\n"
              "[SYS]\r\nisK2400=1\r\nLan=1\r\n");
    startWorkspace(-1);
    EXPECT_EQ(ws->loginParam().longinName, QStringLiteral("ops"));
    EXPECT_EQ(ws->loginParam().passWord, QStringLiteral("secret"));
    EXPECT_EQ(ws->loginParam().hostIP, QStringLiteral("10.1.2.3"));
    EXPECT_TRUE(ws->isK2400());
    EXPECT_TRUE(ws->context().isK2400);
    EXPECT_EQ(ws->langId(), 1);
    EXPECT_EQ(ws->caption(), QStringLiteral("K2400 ver:9.3B 2020/03/05"));

    ws->loginParam().hostIP = QStringLiteral("10.9.9.9");
    ws->loginParam().longinName = QStringLiteral("admin2");
    ws->loginParam().passWord = QStringLiteral("never stored");
    ASSERT_TRUE(ws->saveLoginParam());
    const QByteArray ini = readFile(program() + QStringLiteral("ini/sys.ini"));
    EXPECT_TRUE(ini.startsWith("; kept comment\r\n"));
    EXPECT_TRUE(ini.contains("hostIP=10.9.9.9"));
    EXPECT_TRUE(ini.contains("loginName=admin2"));
    EXPECT_TRUE(ini.contains("passWord=secret"));
    EXPECT_FALSE(ini.contains("never stored"));
}

TEST_F(LibraryFixture, DefaultsApplyWithoutASettingsFile) {
    QFile::remove(program() + QStringLiteral("ini/sys.ini"));
    startWorkspace(-1);
    EXPECT_EQ(ws->loginParam().longinName, QStringLiteral("admin"));
    EXPECT_EQ(ws->loginParam().hostIP, QStringLiteral("192.168.0.235"));
    EXPECT_TRUE(ws->loginParam().passWord.isEmpty());
    EXPECT_FALSE(ws->isK2400());
    EXPECT_EQ(ws->langId(), 0);
    EXPECT_EQ(TextFile::libraryCodePage(), QStringLiteral("GBK"));
    EXPECT_FALSE(ws->tablesVisible());
    EXPECT_FALSE(lib().isLibOpen());
}

TEST_F(LibraryFixture, TheLoginRoleDecidesTheRightsTheTablesSee) {
    startWorkspace();
    const struct {
        const char* code;
        bool port, safety, config;
    } cases[] = {{"2000", true, false, true},
                 {"3000", true, false, false},
                 {"4000", false, false, false},
                 {"1000", true, true, true},
                 {"9999", true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ws->roles().loginReply(QString::fromLatin1(c.code));
        EXPECT_EQ(ws->context().rights->portEdit, c.port);
        EXPECT_EQ(ws->context().rights->safetyEdit, c.safety);
        EXPECT_EQ(ws->context().rights->configEdit, c.config);
    }
}
