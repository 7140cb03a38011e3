/*
 * Test helpers shared by the control's tests. A ScriptedTransport records each sent frame and
 * returns replies either through a responder queue drained by pump() or directly through
 * deliver(). EventRecorder turns the control's signals and warning boxes into text lines. The
 * reply builders assemble switch frames in either header flavour, filling in the length and
 * checksum last. ControlTest ties these together: SetUp gives a fresh transport to a dudor, and
 * loginAs plays the login replies, then clears the sent frames and events so each test sees only
 * its own.
 */
#include "TestSupport.h"

#include <QFile>

using namespace mdlPublic;

// Reuses an existing application. Otherwise it builds one with static argc and argv, because
// QCoreApplication keeps referring to them for as long as it lives.
QCoreApplication* testApp() {
    if (auto* app = QCoreApplication::instance()) return app;
    static int argc = 1;
    static char name[] = "maintctl_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return &app;
}

// Only records the target and counts the call. The connection stays closed until a test calls
// accept().
void ScriptedTransport::connectToHost(const QString& h, quint16 p) {
    host = h;
    port = p;
    ++connectCalls;
    open = false;
}

void ScriptedTransport::close() {
    ++closeCalls;
    open = false;
}

// Frames sent while closed are refused and not recorded. The responder's replies are queued rather
// than delivered, so the test decides through pump() when the control sees them.
bool ScriptedTransport::send(const QByteArray& bytes) {
    if (!open) return false;
    sent.append(bytes);
    if (responder) m_queue += responder(bytes);
    return true;
}

void ScriptedTransport::accept() {
    open = true;
    emit connected();
}

void ScriptedTransport::fail(int number, const QString& description) {
    open = false;
    emit errorOccurred(number, description);
}

void ScriptedTransport::peerClose() {
    open = false;
    emit closedByPeer();
}

// Each round delivers one reply. Handling it can make the control send again, which queues more
// replies, so the loop runs until the queue is empty or maxRounds is reached.
void ScriptedTransport::pump(int maxRounds) {
    for (int i = 0; i < maxRounds && !m_queue.isEmpty(); ++i)
        deliver(m_queue.takeFirst());
}

// Data-class frames contribute their 7-byte code at offset 12. Other frames show as "class"
// followed by the class number read from offset 6.
QString ScriptedTransport::sentCodes() const {
    QStringList codes;
    for (const QByteArray& f : sent) {
        if (readU16(f, 6) == ClassData)
            codes << textField(f, 12, 7);
        else
            codes << QStringLiteral("class%1").arg(readU16(f, 6));
    }
    return codes.join(QLatin1Char(' '));
}

// Each signal is connected with the recorder as context, so those connections end with the
// recorder. The warning handler, by contrast, is installed on the control itself.
EventRecorder::EventRecorder(dudor& c) {
    const auto add = [this](const QString& s) { events << s; };
    connect(&c, &dudor::getFileOK, this,
            [add](const QString& f) { add(QStringLiteral("getFileOK(%1)").arg(f)); });
    connect(&c, &dudor::putFileOK, this,
            [add](const QString& f) { add(QStringLiteral("putFileOK(%1)").arg(f)); });
    connect(&c, &dudor::loginOK, this, [add] { add(QStringLiteral("loginOK")); });
    connect(&c, &dudor::loginOK2, this,
            [add](const QString& r) { add(QStringLiteral("loginOK2(%1)").arg(r)); });
    connect(&c, &dudor::loginErr, this, [add](const QString& code, const QString& d) {
        add(QStringLiteral("loginErr(%1|%2)").arg(code, d));
    });
    connect(&c, &dudor::getFileErr, this, [add](const QString& f, const QString& code, const QString& d) {
        add(QStringLiteral("getFileErr(%1|%2|%3)").arg(f, code, d));
    });
    connect(&c, &dudor::putFileErr, this, [add](const QString& f, const QString& code, const QString& d) {
        add(QStringLiteral("putFileErr(%1|%2|%3)").arg(f, code, d));
    });
    c.setWarningHandler([add](const QString& text, const QString& title) {
        add(QStringLiteral("warn(%1|%2)").arg(title, text));
    });
}

// The length goes into offset 10 before setChecksum, so the checksum step sees the frame's final
// length field.
static QByteArray finish(QByteArray f) {
    writeU16(f, 10, quint16(f.size()));
    setChecksum(f);
    return f;
}

static QByteArray head(quint16 cls, int mode) {
    QByteArray f = mode == 4 ? buildHeader04(cls) : buildHeader14(cls, 0);
    return f.left(kHeaderSize);
}

static QByteArray field(const QString& text, int width) {
    QByteArray b = toWire(text);
    b.resize(width, '\0');
    return b;
}

QByteArray loginReply(const QString& code, int mode) {
    return finish(head(ClassLogin, mode) + field(code, 7));
}

QByteArray statusReply(const QString& code, const QString& subcode, int mode) {
    return finish(head(ClassData, mode) + field(code, 7) + field(subcode, 7));
}

// A "6019" data frame padded to 35 bytes (mode 4) or 60 (mode 14), then a 10-byte decimal length
// and the data. For example, 1234 bytes give "1234" plus six NULs. A non-null `declared` lets a
// test claim a length that differs from the data.
QByteArray blockReply(const QByteArray& data, int mode, const QByteArray& declared) {
    QByteArray f = head(ClassData, mode) + field(QStringLiteral("6019"), 7);
    f.resize(mode == 4 ? 35 : 60, '\0');
    QByteArray len = declared.isNull() ? QByteArray::number(data.size()) : declared;
    len.resize(10, '\0');
    return finish(f + len + data);
}

QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

void ControlTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    MtcLog::setFolder(dir.path());
    transport = new ScriptedTransport;
    // The fixture keeps the raw transport pointer to drive it and never deletes it itself.
    control = std::make_unique<dudor>(nullptr, transport);
    recorder = std::make_unique<EventRecorder>(*control);
}

void ControlTest::TearDown() {
    recorder.reset();
    control.reset();
    MtcLog::setFolder(QString());
}

// Mode 4 is reached by answering the first login with "1004", then with a mode-4 "1000" and status
// reply. Mode 14 takes one login reply carrying `role` plus a status reply.
void ControlTest::loginAs(int mode, const QString& role) {
    control->login(QStringLiteral("admin"), QStringLiteral("pw"));
    transport->accept();
    if (mode == 4) {
        transport->deliver(loginReply(QStringLiteral("1004")));
        transport->deliver(loginReply(QStringLiteral("1000"), 4));
        transport->deliver(statusReply(QStringLiteral("1000"), QStringLiteral("1110"), 4));
    } else {
        transport->deliver(loginReply(role));
        transport->deliver(statusReply(QStringLiteral("1000"), QStringLiteral("1110")));
    }
    ASSERT_EQ(control->loginMode(), mode);
    ASSERT_TRUE(recorder->events.contains(QStringLiteral("loginOK"))) << recorder->joined().toStdString();
    recorder->events.clear();
    transport->sent.clear();
}

// Returns the path even when the file could not be written.
QString ControlTest::writeFile(const QString& name, const QByteArray& bytes) const {
    QFile f(path(name));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path(name);
}

// Returns an empty string when the log file can't be opened.
QString ControlTest::logText() const {
    QFile f(MtcLog::pathFor(QStringLiteral("mtcLog.txt")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return fromWire(f.readAll());
}
