// Where the switch password is read from and kept: the secret store when one runs, the settings
// file otherwise, and the move of a password from the file into the store on first use.
#include "MemorySecretStore.h"
#include "TPasswordStore.h"
#include "TProfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A settings file with the password in clear under [loginParam]. The comment line and the other
// keys let each case check, byte for byte, that removing the password changes nothing else.
const QByteArray kIniWithPassword =
    "; kept\r\n[loginParam]\r\nloginName=ops\r\npassWord=s3cret\r\nhostIP=10.1.2.3\r\n";
// The same file without the passWord line: what a moved or removed password must leave behind.
const QByteArray kIniWithout = "; kept\r\n[loginParam]\r\nloginName=ops\r\nhostIP=10.1.2.3\r\n";

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(PasswordStore, ReadsFromTheStoreOrTheFileAndMovesAnOldPasswordOnce) {
    const QString account = TPasswordStore::account(QStringLiteral("10.1.2.3"), 5003, QStringLiteral("ops"));
    struct Case {
        const char* name;
        bool running;
        bool failWrites;
        const char* inStore; // nullptr: no entry
        QByteArray ini;
        const char* password;        // what read gives
        TPasswordStore::Place place; // what the status line says
        bool moved;
        QByteArray iniAfter; // the settings file afterwards
        const char* storeAfter;
    };
    using P = TPasswordStore::Place;
    // A store entry wins over the file, and removing the file's copy does not count as a move.
    // place is SecretStore even when a running store and the file both lack a password; of these
    // cases, only the failed write falls back to SettingsFile.
    const Case cases[] = {
        {"no store: the file's password, file untouched", false, false, nullptr, kIniWithPassword, "s3cret",
         P::SettingsFile, false, kIniWithPassword, nullptr},
        {"no store, no password anywhere", false, false, nullptr, kIniWithout, "", P::SettingsFile, false,
         kIniWithout, nullptr},
        {"old password moves into the store and leaves the file", true, false, nullptr, kIniWithPassword,
         "s3cret", P::SecretStore, true, kIniWithout, "s3cret"},
        {"store entry wins, the file's clear copy is removed", true, false, "newer", kIniWithPassword,
         "newer", P::SecretStore, false, kIniWithout, "newer"},
        {"store without entry, file without password", true, false, nullptr, kIniWithout, "", P::SecretStore,
         false, kIniWithout, nullptr},
        {"a failed write keeps the file's password where it is", true, true, nullptr, kIniWithPassword,
         "s3cret", P::SettingsFile, false, kIniWithPassword, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("sys.ini"));
        writeAll(ini, c.ini);
        TProfile settings;
        ASSERT_TRUE(settings.load(ini));
        MemorySecretStore store;
        store.running = c.running;
        store.failWrites = c.failWrites;
        if (c.inStore) store.entries[account] = QString::fromUtf8(c.inStore);

        TPasswordStore passwords(settings, store);
        EXPECT_EQ(passwords.read(QStringLiteral("10.1.2.3"), 5003, QStringLiteral("ops")),
                  QString::fromUtf8(c.password));
        EXPECT_EQ(passwords.place(), c.place);
        EXPECT_EQ(passwords.moved(), c.moved);
        // read itself rewrites the settings file on disk when it drops the clear password. Where
        // nothing is dropped, the bytes stay exactly as written.
        EXPECT_EQ(readAll(ini), c.iniAfter);
        EXPECT_EQ(store.entries.value(account), c.storeAfter ? QString::fromUtf8(c.storeAfter) : QString());
        // A second start finds it where the first left it, and moves nothing again.
        TProfile again;
        // Loading from disk again, instead of reusing settings, shows that the removal was saved
        // and not just held in memory.
        ASSERT_TRUE(again.load(ini));
        TPasswordStore second(again, store);
        EXPECT_EQ(second.read(QStringLiteral("10.1.2.3"), 5003, QStringLiteral("ops")),
                  QString::fromUtf8(c.password));
        EXPECT_FALSE(second.moved());
    }
}

TEST(PasswordStore, RemembersOnlyInTheStoreNeverInTheFile) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("sys.ini"));
    writeAll(ini, kIniWithout);
    TProfile settings;
    ASSERT_TRUE(settings.load(ini));
    MemorySecretStore store;

    TPasswordStore passwords(settings, store);
    // With the store not running, remember answers false and stores nothing. Saving the settings
    // afterwards still leaves the file without a password.
    EXPECT_FALSE(
        passwords.remember(QStringLiteral("10.1.2.3"), 5003, QStringLiteral("ops"), QStringLiteral("typed")));
    EXPECT_EQ(passwords.place(), TPasswordStore::Place::SettingsFile);
    settings.save();
    EXPECT_EQ(readAll(ini), kIniWithout);

    store.running = true;
    EXPECT_TRUE(
        passwords.remember(QStringLiteral("10.1.2.3"), 5003, QStringLiteral("ops"), QStringLiteral("typed")));
    EXPECT_TRUE(
        passwords.remember(QStringLiteral("10.1.2.3"), 5003, QStringLiteral("ops"), QStringLiteral("typed")));
    // writes counts only successful store writes, so the second identical remember must skip the
    // write.
    EXPECT_EQ(store.writes, 1); // the same password is not written again
    // One entry per switch and user.
    EXPECT_TRUE(
        passwords.remember(QStringLiteral("10.9.9.9"), 5003, QStringLiteral("ops"), QStringLiteral("other")));
    EXPECT_EQ(store.entries.value(QStringLiteral("ops@10.1.2.3:5003")), QStringLiteral("typed"));
    EXPECT_EQ(store.entries.value(QStringLiteral("ops@10.9.9.9:5003")), QStringLiteral("other"));
    EXPECT_EQ(readAll(ini), kIniWithout);
}

// Two switches reached through SSH tunnels on one address differ only by port: each keeps its own
// password; the entry of earlier versions (no port) is moved once, to the port read first.
TEST(PasswordStore, TwoTunnelsOnOneAddressKeepTwoPasswords) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("sys.ini"));
    writeAll(ini, kIniWithout);
    TProfile settings;
    ASSERT_TRUE(settings.load(ini));
    MemorySecretStore store;
    store.running = true;
    store.entries[QStringLiteral("ops@127.0.0.1")] = QStringLiteral("older");

    TPasswordStore passwords(settings, store);
    const QString local = QStringLiteral("127.0.0.1"), ops = QStringLiteral("ops");
    // The first read, for port 15003, finds no entry with a port. It falls back to the entry
    // without one and re-keys it, so the older password lands on 15003 and not on 15004.
    EXPECT_EQ(passwords.read(local, 15003, ops), QStringLiteral("older"));
    EXPECT_FALSE(store.entries.contains(QStringLiteral("ops@127.0.0.1"))) << "moved, not copied";
    EXPECT_EQ(store.entries.value(QStringLiteral("ops@127.0.0.1:15003")), QStringLiteral("older"));
    EXPECT_EQ(passwords.read(local, 15004, ops), QString()) << "the other tunnel has none yet";

    EXPECT_TRUE(passwords.remember(local, 15004, ops, QStringLiteral("second")));
    EXPECT_TRUE(passwords.remember(local, 15003, ops, QStringLiteral("first")));
    EXPECT_EQ(passwords.read(local, 15003, ops), QStringLiteral("first"));
    EXPECT_EQ(passwords.read(local, 15004, ops), QStringLiteral("second"));
    // The entry without a port is gone, leaving exactly one entry per port.
    EXPECT_EQ(store.entries.size(), 2);
}
