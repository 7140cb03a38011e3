/*
 * Implements the device-test helpers on top of LibraryFixture. SetUp makes sure a QCoreApplication
 * exists and points the log at a scratch folder. startSwitch starts the in-process simulator and
 * collects its lines. startSession builds the control and the session. The control only learns the
 * simulator's port if startSwitch ran first. loginOK and waitForEnd drive the event loop through
 * DeviceTest::waitFor. TearDown destroys the session before the control it references.
 */
#include "DeviceFixture.h"

#include "MtcLog.h"
#include "TLibraryCatalogue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

namespace {
// The application is created at most once per process, and only when none exists yet. argc and
// argv are static because QCoreApplication keeps referring to them for its lifetime.
QCoreApplication* application() {
    static int argc = 1;
    static char name[] = "device_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app;
}
} // namespace

// Pumps events in slices of up to 20 ms. done() is evaluated once more after the loop, so a
// condition met right at the deadline still counts.
bool DeviceTest::waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void DeviceFixture::SetUp() {
    application();
    LibraryFixture::SetUp();
    QDir().mkpath(switchRoot());
    QDir().mkpath(tmp(QStringLiteral("log")));
    MtcLog::setFolder(tmp(QStringLiteral("log")));
}

// The session was built with *mtc, so it is reset before mtc and sim.
void DeviceFixture::TearDown() {
    session.reset();
    mtc.reset();
    sim.reset();
    MtcLog::setFolder(QString());
}

void DeviceFixture::startSwitch(const QStringList& fails, SwitchOptions::Modes modes) {
    SwitchOptions o;
    o.modes = modes;
    o.address = QHostAddress::LocalHost;
    // Port 0 lets the system choose the port. The chosen port is read back later through
    // sim->port().
    o.port = 0;
    o.root = switchRoot();
    o.user = QStringLiteral("admin");
    o.password = QStringLiteral("pw");
    for (const QString& f : fails) {
        FailRule r;
        QString error;
        // A failed ASSERT here returns only from startSwitch. The test continues unless the caller
        // checks for a fatal failure.
        ASSERT_TRUE(SwitchOptions::parseFail(f, &r, &error)) << error.toStdString();
        o.fails << r;
    }
    sim = std::make_unique<SwitchSimulator>(o);
    // The slot is connected before start() so that no simulator line is missed.
    QObject::connect(sim.get(), &SwitchSimulator::line, [this](const QString& l) { simLines << l; });
    QString error;
    ASSERT_TRUE(sim->start(&error)) << error.toStdString();
}

void DeviceFixture::startSession() {
    startWorkspace(1);
    mtc = std::make_unique<dudor>();
    if (sim) mtc->setRemotePort(sim->port());
    session = std::make_unique<TDeviceSession>(ws->deviceSessionParts(), *mtc);
    // The spy is created right after the session so that it captures every sequenceEnded signal.
    ended = std::make_unique<QSignalSpy>(session.get(), &TDeviceSession::sequenceEnded);
}

void DeviceFixture::loginOK() {
    QSignalSpy ok(session.get(), &TDeviceSession::loggedIn);
    session->login(QStringLiteral("127.0.0.1"), QStringLiteral("admin"), QStringLiteral("pw"), false);
    ASSERT_TRUE(DeviceTest::waitFor([&] { return ok.count() > 0; }))
        << ui.messageTexts().join("; ").toStdString();
    ASSERT_TRUE(session->isLoggedIn());
}

bool DeviceFixture::waitForEnd(int ms) {
    const int before = ended->count();
    // Stops on a new end signal or when the session goes idle. Success needs a new signal whose
    // second argument, ok, is true.
    if (!DeviceTest::waitFor([&] { return ended->count() > before || !session->isBusy(); }, ms)) return false;
    return ended->count() > before && ended->last().at(1).toBool();
}

void DeviceFixture::putOnSwitch(const QString& name, const QString& remote) {
    const QString target = switchFile(remote);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(sample() + name, target)) << remote.toStdString();
}

void DeviceFixture::sampleOnSwitch(const QString& slot) {
    // Where the catalogue says the switch keeps each file: in the slot's folder or shared.
    for (const TLibraryFileRow& r : catalogue().transferRows()) {
        const QString f = QString::fromLatin1(r.saveName);
        // Slot files go under "slot/name". Shared files go at the switch root.
        putOnSwitch(f, r.onSwitch == TLibraryFileRow::OnSwitch::Slot ? slot + QStringLiteral("/") + f : f);
    }
}

TTransferList DeviceFixture::transferList(const QString& slot, TTransferList::Use use) {
    TTransferList list;
    list.build(catalogue(), slot, use);
    return list;
}

QStringList DeviceFixture::switchNames(const QString& slot, TTransferList::Use use) {
    const TTransferList list = transferList(slot, use);
    QStringList out;
    for (int i = 0; i < list.size(); ++i)
        out << QString(list.at(i).remoteName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

QString DeviceFixture::withLastFile(const QString& text, bool rule) {
    const TTransferList list = transferList(QStringLiteral("lib_a"), TTransferList::Use::Download);
    // Uses the last entry of a slot A download. When rule is true, the name is respelled with
    // slashes, as the simulator writes it.
    QString last = list.at(list.size() - 1).remoteName;
    if (rule) last.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QString(text).replace(QStringLiteral("{last}"), last);
}

QStringList DeviceFixture::switchLines(const QString& prefix) const {
    QStringList out;
    for (const QString& l : simLines)
        if (l.startsWith(prefix)) out << l;
    return out;
}
