/*
 * Tests how TSysCfgFile reads and writes sys.cfg and hivr.cfg through a TableTestEnv context. Each
 * test opens the shared fixture or a file written into the scratch folder, may edit through the
 * setters, then saves into the scratch folder. The result is checked through TProfile, through
 * text lines or as raw bytes. openCfgFile fills env.version, and saveCfgFile writes from it and
 * updates it, so the version checks depend on that order of calls.
 */
#include "PasswordCodec.h"
#include "TProfile.h"
#include "TSysCfgFile.h"
#include "TableTestEnv.h"

#include <QFile>
#include <QRegularExpression>

namespace {

struct SysCfgFileTest : ::testing::Test {
    TableTestEnv env;
    TSysCfgFile cfg{env.ctx};
    const QString fixture = TableTestEnv::fixture("syscfg_unknown_lines/sys.cfg");

    // Loads with the library code page. A load failure is recorded, and the profile is returned
    // anyway.
    TProfile saved(const QString& p) {
        TProfile prof;
        EXPECT_TRUE(prof.load(p, TextFile::libraryCodePage()));
        return prof;
    }
    // Each call saves to the same sys.cfg and overwrites it. "<missing>" tells an absent key apart
    // from an empty value: a cleared PWD1 reads back "", not "<missing>".
    QString saveAndRead(const QString& section, const QString& key) {
        const QString out = env.path("sys.cfg");
        EXPECT_TRUE(cfg.saveCfgFile(out));
        return saved(out).readString(section, key, "<missing>");
    }
};

TEST_F(SysCfgFileTest, LinesTheManagerDoesNotWriteSurviveByteForByte) {
    ASSERT_TRUE(cfg.openCfgFile(fixture));
    const QString out = env.path("sys.cfg");
    ASSERT_TRUE(cfg.saveCfgFile(out));
    const QStringList in = env.read(fixture), outLines = env.read(out);
    QStringList inRest, outRest;
    // These key lines are the ones the manager rewrites, so they are dropped from both sides.
    // Every other line must come back in the same order with the same text.
    const QRegularExpression own(QStringLiteral("^(USERNAME|PASSWORD|GUEST\\d|PWD\\d|VERSION)="));
    for (const QString& l : in)
        if (!own.match(l).hasMatch()) inRest << l;
    for (const QString& l : outLines)
        if (!own.match(l).hasMatch()) outRest << l;
    EXPECT_EQ(outRest, inRest);
    // The bytes of an untouched line are those of the library code page, CR LF ended.
    QByteArray first;
    // The line comparison above works on decoded text. Encoding the expected first line and
    // matching raw bytes also checks the code page and the CR LF ending.
    ASSERT_TRUE(TextFile::encode(QStringLiteral("; 主机配置 - written by the switch\r\n"),
                                 TextFile::libraryCodePage(), first));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith(first));
}

TEST_F(SysCfgFileTest, ReadFillsAccountsVersionAndHandsOverTheTableValues) {
    QString vpn, radio;
    // The hooks are set before opening because the open call hands these values to them. The space
    // inside "601,602, 603" is passed on verbatim.
    cfg.onVpnCaps = [&](const QString& v) { vpn = v; };
    cfg.onRadioLongDistanceSrvCls = [&](const QString& v) { radio = v; };
    ASSERT_TRUE(cfg.openCfgFile(fixture));
    EXPECT_EQ(cfg.userNames[0], "root");
    EXPECT_EQ(cfg.userNames[1], "manager");
    // An account slot the file does not fill reads as empty.
    EXPECT_EQ(cfg.userNames[3], "");
    EXPECT_EQ(cfg.passwordFields[0], "******");
    EXPECT_EQ(cfg.passwordFields[2], "");
    // heldPasswords keeps the stored form from the file, which is separate from the text shown in
    // passwordFields.
    EXPECT_EQ(cfg.heldPasswords[1], "ZV1:stored-admin");
    EXPECT_EQ(vpn, "601,602, 603");
    EXPECT_EQ(radio, "3,5");
    // Opening sets both halves of the version pair to the value read.
    EXPECT_EQ(env.version.Version_Old, 7);
    EXPECT_EQ(env.version.Version_New, 7);
}

TEST_F(SysCfgFileTest, PasswordsAreEncryptedOnlyWhenTheFieldChanged) {
    ASSERT_TRUE(cfg.openCfgFile(fixture));
    // Untouched: the stored values go back unchanged (no new encryption).
    EXPECT_EQ(saveAndRead("USERINFO", "PASSWORD"), "ZV1:stored-super");
    EXPECT_EQ(saveAndRead("USERINFO", "PWD1"), "ZV1:stored-admin");
    // Typed: the encrypted form of the new password.
    ASSERT_TRUE(cfg.setPasswordField(1, "n3w"));
    // After the save, heldPasswords holds the new stored form. A later save therefore writes it
    // back without encrypting again.
    const QString stored = saveAndRead("USERINFO", "PWD1");
    EXPECT_EQ(PasswordCodec::DecryptStr(stored).value_or("<bad>"), "n3w");
    EXPECT_EQ(cfg.heldPasswords[1], stored);
    // Cleared: an empty password.
    ASSERT_TRUE(cfg.setPasswordField(1, ""));
    EXPECT_EQ(saveAndRead("USERINFO", "PWD1"), "");
    // Clearing PWD1 leaves the super user's PASSWORD as stored.
    EXPECT_EQ(saveAndRead("USERINFO", "PASSWORD"), "ZV1:stored-super");
}

TEST_F(SysCfgFileTest, VersionIsWrittenAsVersionNewInDecimal) {
    struct Case {
        QString line;
        bool bump;
        QString written;
    };
    // Traced cases: "007" is written back in decimal as "7". With no VERSION line the value is
    // "0". "7" plus bump() gives "8". The non-numeric "x1" gives "0". The same cfg and the same
    // in.cfg are reused, and each open replaces the previous content.
    const Case cases[] = {
        {"VERSION=007", false, "7"}, {"", false, "0"}, {"VERSION=7", true, "8"}, {"VERSION=x1", false, "0"}};
    for (const Case& c : cases) {
        const QString in = env.write("in.cfg", {"[SYSDB]", c.line});
        ASSERT_TRUE(cfg.openCfgFile(in));
        if (c.bump) env.version.bump();
        EXPECT_EQ(saveAndRead("SYSDB", "VERSION"), c.written) << c.line.toStdString();
        // After a save, Version_Old equals the number just written.
        EXPECT_EQ(env.version.Version_Old, c.written.toInt());
    }
}

TEST_F(SysCfgFileTest, VpnHeadsAndRadioClassesKeepTheValuesRead) {
    ASSERT_TRUE(cfg.openCfgFile(fixture));
    bool refreshed = false;
    // Records that the save calls the beforeSave hook. With no table changes, the values read are
    // written back unchanged.
    cfg.beforeSave = [&] { refreshed = true; };
    EXPECT_EQ(saveAndRead("CALLCONTROL", "VPN_CAPS"), "601,602, 603");
    EXPECT_EQ(saveAndRead("CALLCONTROL", "RADIO_LONG_DISTANCE_SRVCLS"), "3,5");
    EXPECT_TRUE(refreshed);
}

// cfg was never opened, so the save builds the file from nothing: the USERINFO section, then
// SYSDB, with "admin" as the user name and Version_New as the version.
TEST_F(SysCfgFileTest, SaveWithoutAFileReadStartsFromAnEmptyText) {
    const QString out = env.path("fresh.cfg");
    env.version.Version_New = 3;
    ASSERT_TRUE(cfg.saveCfgFile(out));
    const TProfile p = saved(out);
    EXPECT_EQ(p.sections(), (QStringList{"USERINFO", "SYSDB"}));
    EXPECT_EQ(p.readString("USERINFO", "USERNAME"), "admin");
    EXPECT_EQ(p.readString("SYSDB", "VERSION"), "3");
}

TEST_F(SysCfgFileTest, UnreadableFileIsReportedAndChangesNothing) {
    ASSERT_TRUE(cfg.openCfgFile(fixture));
    // The failed open shows one message and keeps the earlier content, including "root" and
    // version 7.
    EXPECT_FALSE(cfg.openCfgFile(env.path("missing.cfg")));
    EXPECT_EQ(env.ui.messages.size(), 1);
    EXPECT_EQ(cfg.userNames[0], "root");
    EXPECT_EQ(env.version.Version_Old, 7);
    // A save into a folder that does not exist fails and adds a second message.
    EXPECT_FALSE(cfg.saveCfgFile(env.path("no/such/folder/sys.cfg")));
    EXPECT_EQ(env.ui.messages.size(), 2);
}

TEST_F(SysCfgFileTest, SafetyFieldsNeedTheSafetyRightAndHivrTheConfigurationRight) {
    // Without the safety right, user names and passwords are refused, but the voice text still
    // takes "a".
    env.rights.safetyEdit = false;
    EXPECT_FALSE(cfg.canEditSafety());
    EXPECT_FALSE(cfg.setUserName(0, "x"));
    EXPECT_FALSE(cfg.setPasswordField(2, "x"));
    EXPECT_TRUE(cfg.setHivrText("a"));
    // The rights are reset to their defaults, which allow safety edits, and only the configuration
    // right is withdrawn.
    env.rights = TEditRights();
    env.rights.configEdit = false;
    EXPECT_TRUE(cfg.setUserName(0, "x"));
    EXPECT_FALSE(cfg.setUserName(0, "x\n[SYSDB]")); // a line break would add lines of its own
    EXPECT_FALSE(cfg.setHivrText("b"));
    // "b" was refused, so the text set under the first rights remains.
    EXPECT_EQ(cfg.hivrText(), "a");
}

TEST_F(SysCfgFileTest, VoiceNavigationTextRoundTripsAndEmptyIsEightBlanks) {
    const QString in = env.write("hivr.cfg", {"[IVR]", "key1=101", ""});
    ASSERT_TRUE(cfg.openHIVRFile(in));
    const QString out = env.path("hivr_out.cfg");
    ASSERT_TRUE(cfg.saveHIVRFile(out));
    EXPECT_EQ(env.read(out), env.read(in));
    // An empty voice text is saved as one line of eight spaces.
    ASSERT_TRUE(cfg.setHivrText(""));
    ASSERT_TRUE(cfg.saveHIVRFile(out));
    EXPECT_EQ(env.read(out), QStringList{"        "});
}

} // namespace

// A sys.cfg or hivr.cfg line holding bytes the library code page cannot decode (written by another
// tool, or damaged) is written back with those bytes, not with '?' in their place.
TEST_F(SysCfgFileTest, BytesTheCodePageCannotDecodeSurviveASave) {
    const QByteArray odd("; \x80\xFF note\r\n");
    const QString in = env.path("in.cfg");
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The raw bytes are written with QFile, bypassing TextFile, so undecodable bytes reach the
        // file.
        f.write("[USERINFO]\r\nUSERNAME=adm\xFFn\r\n" + odd + "[SYSDB]\r\nVERSION=3\r\n");
    }
    ASSERT_TRUE(cfg.openCfgFile(in));
    const QString out = env.path("sys.cfg");
    ASSERT_TRUE(cfg.saveCfgFile(out));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("USERNAME=adm\xFFn\r\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(odd)) << bytes.toStdString();

    // The same input is opened as a voice navigation file to check that path keeps the bytes too.
    ASSERT_TRUE(cfg.openHIVRFile(in));
    const QString hivr = env.path("hivr.cfg");
    ASSERT_TRUE(cfg.saveHIVRFile(hivr));
    QFile h(hivr);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    EXPECT_TRUE(h.readAll().contains(odd));
}
