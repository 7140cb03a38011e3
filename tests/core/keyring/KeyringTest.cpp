// The desktop's secret store for real, through QtKeychain. run_keyring.sh runs this program in
// a private D-Bus session with gnome-keyring (ZV_SECRET_STORE=running) and with no session bus
// at all (ZV_SECRET_STORE=none), where the settings file is the fallback. Never against the
// store of the desktop the tests happen to run on.
#include "TKeychainBackend.h"
#include "TPasswordStore.h"
#include "TProfile.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

const QByteArray kIni = "; kept\r\n[loginParam]\r\nloginName=ops\r\npassWord=s3cret\r\nhostIP=10.1.2.3\r\n";
const QByteArray kIniMoved = "; kept\r\n[loginParam]\r\nloginName=ops\r\nhostIP=10.1.2.3\r\n";

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Keyring, OldPasswordMovesIntoTheStoreWhereOneRunsElseStaysInTheFile) {
    const QByteArray mode = qgetenv("ZV_SECRET_STORE");
    ASSERT_TRUE(mode == "running" || mode == "none") << "run through run_keyring.sh";
    const bool running = mode == "running";
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("sys.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kIni);
    }
    const QString service = QStringLiteral("zv keyring test %1").arg(QCoreApplication::applicationPid());
    const QString host = QStringLiteral("10.1.2.3"), user = QStringLiteral("ops");

    TProfile settings;
    ASSERT_TRUE(settings.load(ini));
    TKeychainBackend keychain(service);
    TPasswordStore store(settings, keychain);
    EXPECT_EQ(store.read(host, 5003, user), QStringLiteral("s3cret"));
    EXPECT_EQ(store.place(),
              running ? TPasswordStore::Place::SecretStore : TPasswordStore::Place::SettingsFile);
    EXPECT_EQ(store.moved(), running);
    EXPECT_EQ(readAll(ini), running ? kIniMoved : kIni);

    // What another program (a later start, zvctl) finds there.
    TKeychainBackend later(service);
    QString found;
    EXPECT_EQ(later.read(TPasswordStore::account(host, 5003, user), &found),
              running ? ISecretBackend::Result::Found : ISecretBackend::Result::Unavailable);
    if (running) {
        EXPECT_EQ(found, QStringLiteral("s3cret"));
    }

    EXPECT_EQ(store.remember(host, 5003, user, QStringLiteral("typed")), running);
    found.clear();
    if (running) {
        EXPECT_EQ(later.read(TPasswordStore::account(host, 5003, user), &found), ISecretBackend::Result::Found);
        EXPECT_EQ(found, QStringLiteral("typed"));
    }
    EXPECT_FALSE(readAll(ini).contains("typed"));
}

// A store that answers only after the wait: the daemon is stopped while the jobs wait for it and
// goes on after their timeout. Its late answers must reach jobs that are still there (the ASan
// build of this program fails on one that was destroyed), and they still do what they were asked.
TEST(Keyring, AStoreThatAnswersAfterTheTimeoutStillFindsItsJobs) {
    if (qgetenv("ZV_SECRET_STORE") != "running") GTEST_SKIP() << "needs the running store";
    const auto pid =
        QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.freedesktop.secrets"));
    ASSERT_TRUE(pid.isValid()) << "no secret store on the session bus";
    const QString service = QStringLiteral("zv late store test %1").arg(QCoreApplication::applicationPid());
    const QString kept = TPasswordStore::account(QStringLiteral("127.0.0.1"), 5003, QStringLiteral("ops"));
    const QString added = TPasswordStore::account(QStringLiteral("127.0.0.1"), 5004, QStringLiteral("ops"));
    TKeychainBackend patient(service);
    ASSERT_TRUE(patient.write(kept, QStringLiteral("before")));

    ASSERT_EQ(::kill(pid_t(pid.value()), SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{pid_t(pid.value())};
    TKeychainBackend hurried(service, 200);
    QString found = QStringLiteral("untouched");
    EXPECT_EQ(hurried.read(kept, &found), ISecretBackend::Result::Unavailable);
    EXPECT_EQ(found, QStringLiteral("untouched"));
    EXPECT_FALSE(hurried.write(added, QStringLiteral("late")));
    EXPECT_FALSE(hurried.remove(kept));
    ::kill(resume.pid, SIGCONT);

    // The answers come now, into the jobs that timed out; they run in the order they were asked.
    const QDeadlineTimer until(1500);
    while (!until.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(patient.read(added, &found), ISecretBackend::Result::Found);
    EXPECT_EQ(found, QStringLiteral("late"));
    EXPECT_EQ(patient.read(kept, &found), ISecretBackend::Result::NotFound);
    EXPECT_TRUE(patient.remove(added));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // QtKeychain's jobs finish through the event loop
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
