// The workspace's settings, rights and start-up state.
#include "LibraryFixture.h"
#include "TRoleRights.h"
#include "TextFile.h"

#include <QFile>

using LibTest::readFile;
using LibTest::writeFile;

// A sys.ini with a leading comment line, login values in LOGINPARAM and K2400 and language
// switches in SYS; the save later must keep the comment and rewrite only the address and name.
TEST_F(LibraryFixture, LoginParametersComeFromTheSettingsAndOnlyAddressAndNameAreWritten) {
    writeFile(program() + QStringLiteral("ini/sys.ini"),
              "; kept comment\r\n[LOGINPARAM]\r\nloginName=ops\r\npassWord=secret\r\nhostIP=10.1.2.3\r\n"
              "[SYS]\r\nisK2400=1\r\nLan=1\r\n");
    // With -1 the language is taken from the settings: Lan=1 here gives langId 1, while with no
    // settings file the same call gives 0.
    startWorkspace(-1);
    EXPECT_EQ(ws->loginParam().longinName, QStringLiteral("ops"));
    EXPECT_EQ(ws->loginParam().passWord, QStringLiteral("secret"));
    EXPECT_EQ(ws->loginParam().hostIP, QStringLiteral("10.1.2.3"));
    EXPECT_TRUE(ws->isK2400());
    EXPECT_TRUE(ws->context().isK2400);
    EXPECT_EQ(ws->langId(), 1);
    EXPECT_EQ(ws->caption(), QStringLiteral("K2400 ver:9.3B 2020/03/05"));

    // All three fields are changed, yet after the save the file still holds passWord=secret and
    // none of the new password text.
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

// Runs the same start, login and restart once without a running secret store and once with one,
// checking where the password ends up each time.
TEST_F(LibraryFixture, TheSwitchPasswordMovesIntoTheSecretStoreAndTheWorkspaceSaysWhere) {
    const QByteArray ini = "[loginParam]\r\nloginName=ops\r\npassWord=secret\r\nhostIP=10.1.2.3\r\n";
    const QString noStore =
        QStringLiteral("No secret store is running: the switch password is read from ini/sys.ini and is not "
                       "remembered.");
    const QString inStore = QStringLiteral("The switch password is kept in the desktop's secret store.");
    const QString moved =
        QStringLiteral("The switch password was moved from ini/sys.ini into the desktop's secret store.");
    struct Case {
        const char* name;
        bool running;
        bool passwordStaysInFile;
    };
    const Case cases[] = {{"no secret store", false, true}, {"secret store", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(program() + QStringLiteral("ini/sys.ini"), ini);
        // A fresh store for each case, so an entry written in the first case cannot be found by
        // the second case's start.
        secrets = MemorySecretStore();
        secrets.running = c.running;
        // Cleared before each start so the check on the moved message sees only what this start
        // reported.
        ui.statusTexts.clear();
        startWorkspace();
        EXPECT_EQ(ws->loginParam().passWord, QStringLiteral("secret"));
        EXPECT_EQ(ws->passwordStoreText(), c.running ? inStore : noStore);
        // The move is told once on the status line; the usual start says nothing of it.
        EXPECT_EQ(ui.statusTexts.contains(moved), c.running);
        // With a running store the start removes passWord from the file; without one the file
        // keeps it.
        EXPECT_EQ(readFile(program() + QStringLiteral("ini/sys.ini")).contains("passWord=secret"),
                  c.passwordStaysInFile);

        // A successful login keeps the typed password in the store only.
        ws->loginParam().passWord = QStringLiteral("typed");
        ASSERT_TRUE(ws->saveLoginParam());
        EXPECT_FALSE(readFile(program() + QStringLiteral("ini/sys.ini")).contains("typed"));
        // The store entry is keyed by login name, host and port; without a running store nothing
        // is kept, so the lookup gives an empty string.
        EXPECT_EQ(secrets.entries.value(QStringLiteral("ops@10.1.2.3:5003")),
                  c.running ? QStringLiteral("typed") : QString());

        // The next start finds it there and moves nothing.
        ui.statusTexts.clear();
        startWorkspace();
        // Without a store the typed password was written nowhere, so the restart reads the file's
        // old password again.
        EXPECT_EQ(ws->loginParam().passWord, c.running ? QStringLiteral("typed") : QStringLiteral("secret"));
        EXPECT_FALSE(ui.statusTexts.contains(moved));
    }
}

TEST_F(LibraryFixture, DefaultsApplyWithoutASettingsFile) {
    // With the settings file gone, every value checked below falls back to its built-in default.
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
    // All cases share one workspace, so each reply must set all three rights itself rather than
    // keep what the previous code left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ws->roles().loginReply(QString::fromLatin1(c.code));
        EXPECT_EQ(ws->context().rights->portEdit, c.port);
        EXPECT_EQ(ws->context().rights->safetyEdit, c.safety);
        EXPECT_EQ(ws->context().rights->configEdit, c.config);
    }
}
