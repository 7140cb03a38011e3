// Single instance between processes: a later start hands its folder to the running copy and ends
// without a window; a socket left by a copy that was killed does not stop the next start.
#include "TSingleInstance.h"
#include "WindowFixture.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>

namespace {

QString program() {
    return QStringLiteral(ZV_PROGRAM_DIR "/ZVManage_Prj");
}

QProcess* startCopy(const QString& instance, const QString& programDir, const QStringList& args,
                    QObject* parent) {
    auto* p = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (instance.isEmpty())
        env.remove("ZVMANAGE_INSTANCE"); // the scope of user and program folder
    else
        env.insert("ZVMANAGE_INSTANCE", instance);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->start(program(), QStringList{"--program-dir", programDir} + args);
    return p;
}

bool listening(const QString& instance, int waitMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < waitMs) {
        QLocalSocket s;
        s.connectToServer(instance);
        if (s.waitForConnected(100)) return true;
        QTest::qWait(50);
    }
    return false;
}

QString uniqueName() {
    return "zvtest-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

} // namespace

class TstHandoff : public QObject {
    Q_OBJECT
private slots:
    void aSecondStartHandsItsFolderToTheRunningCopyAndEnds() {
        WindowFixture f;
        f.start();
        TSingleInstance running(uniqueName());
        QVERIFY(running.listen());
        connect(&running, &TSingleInstance::linkReceived, f.form.get(), &TMain_Form::receiveLink);
        QSignalSpy received(&running, &TSingleInstance::linkReceived);

        // The folder "local lib" is named "local+lib" on the command line.
        const QString lib = f.dir.path() + "/local lib";
        QVERIFY(copyTree(f.sampleLibrary(), lib));
        QProcess* second = startCopy(running.name(), f.programDir, {f.dir.path() + "/local+lib/"}, this);
        QVERIFY(received.wait(10000));
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(received[0][0].toString(), lib + "/");
        QCOMPARE(f.form->linkLog(), QStringList{"recev link Msg:" + lib + "/"});
        QVERIFY(f.form->tabs()->isVisible());
        QVERIFY(f.answers.messages.isEmpty());

        // Minimized, a start without a folder brings the window back, opening nothing.
        f.form->showMinimized();
        QTRY_VERIFY(f.form->isMinimized());
        QProcess* third = startCopy(running.name(), f.programDir, {}, this);
        QVERIFY(received.wait(10000));
        QVERIFY(third->waitForFinished(10000));
        QCOMPARE(third->exitCode(), 0);
        QTRY_VERIFY(!f.form->isMinimized());
        QVERIFY(f.form->isVisible());
        QCOMPARE(f.form->linkLog().size(), 2);
        QVERIFY(f.answers.messages.isEmpty());
    }

    void aSocketLeftByAKilledCopyDoesNotBlockTheNextStart() {
        QTemporaryDir dir;
        const QString pd = dir.path() + "/program/";
        QVERIFY(copyTree(QStringLiteral(ZV_PROGRAM_DIR), dir.path() + "/program"));
        const QString name = uniqueName();
        QProcess* first = startCopy(name, pd, {}, this);
        QVERIFY(listening(name, 15000));
        first->kill(); // no chance to remove its socket
        QVERIFY(first->waitForFinished(5000));

        QProcess* next = startCopy(name, pd, {}, this);
        QVERIFY2(listening(name, 15000), "the next start did not take over the socket");
        QCOMPARE(next->state(), QProcess::Running);

        // And it is the running copy now: a third start hands off and ends.
        QProcess* third = startCopy(name, pd, {pd + "Data/local_libA/"}, this);
        QVERIFY(third->waitForFinished(10000));
        QCOMPARE(third->exitCode(), 0);
        QCOMPARE(next->state(), QProcess::Running);
        next->kill();
        next->waitForFinished(5000);
    }

    void copiesFromTwoProgramFoldersRunSideBySide() {
        QTemporaryDir dir;
        const QString a = dir.path() + "/a/program/", b = dir.path() + "/b/program/";
        QVERIFY(copyTree(QStringLiteral(ZV_PROGRAM_DIR), a));
        QVERIFY(copyTree(QStringLiteral(ZV_PROGRAM_DIR), b));
        // One scope per folder, however it is spelled.
        QCOMPARE(TSingleInstance::defaultName(a), TSingleInstance::defaultName(a.chopped(1)));
        QCOMPARE(TSingleInstance::defaultName(a),
                 TSingleInstance::defaultName(dir.path() + "/a/../a/program"));
        QVERIFY(TSingleInstance::defaultName(a) != TSingleInstance::defaultName(b));
        QVERIFY(TSingleInstance::defaultName(a).startsWith("ZVManage_Prj-"));

        QProcess* first = startCopy(QString(), a, {}, this);
        QVERIFY2(listening(TSingleInstance::defaultName(a), 15000), "the first copy does not listen");
        // A start from the other folder is a copy of its own, not a hand-off to the first.
        QProcess* other = startCopy(QString(), b, {b + "Data/local_libA/"}, this);
        QVERIFY2(listening(TSingleInstance::defaultName(b), 15000), "the second folder's copy did not start");
        QCOMPARE(other->state(), QProcess::Running);
        QCOMPARE(first->state(), QProcess::Running);
        // A start from the first folder still hands off to the first copy.
        QProcess* again = startCopy(QString(), a, {a + "Data/local_libA/"}, this);
        QVERIFY(again->waitForFinished(10000));
        QCOMPARE(again->exitCode(), 0);
        for (QProcess* p : {first, other}) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
};

QTEST_MAIN(TstHandoff)
#include "HandoffTest.moc"
