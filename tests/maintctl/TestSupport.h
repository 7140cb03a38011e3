#pragma once
// Shared pieces of the control's tests: a scripted byte device in place of the TCP connection,
// a recorder of the control's events and warning boxes, and the switch's reply frames.
#include "ITransport.h"
#include "MtcLog.h"
#include "dudor.h"
#include "mdlPublic.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// The application object the socket tests need; made once per test program.
QCoreApplication* testApp();

class ScriptedTransport : public ITransport {
    Q_OBJECT
public:
    QList<QByteArray> sent;
    QString host;
    quint16 port = 0;
    int connectCalls = 0;
    int closeCalls = 0;
    bool open = false;
    // Called for every frame sent; what it returns is queued for pump() (empty: no reply).
    std::function<QList<QByteArray>(const QByteArray&)> responder;

    void connectToHost(const QString& h, quint16 p) override;
    void close() override;
    bool isConnected() const override { return open; }
    bool send(const QByteArray& bytes) override;

    void accept();
    void deliver(const QByteArray& bytes) { emit dataArrived(bytes); }
    void fail(int number, const QString& description);
    void peerClose();
    // Delivers queued replies (and the replies to what the control sends back) until none is left.
    void pump(int maxRounds = 100000);
    QByteArray lastSent() const { return sent.isEmpty() ? QByteArray() : sent.last(); }
    // The code field of every sent data/command frame, e.g. "4000 4100 4100 4200".
    QString sentCodes() const;

private:
    QList<QByteArray> m_queue;
};

// Records every event as text: "loginOK", "loginErr(1002|登录密码不正确!)", "warn(title|text)".
class EventRecorder : public QObject {
    Q_OBJECT
public:
    explicit EventRecorder(dudor& control);
    QStringList events;
    QString joined() const { return events.join(QStringLiteral("; ")); }
};

// Switch replies.
QByteArray loginReply(const QString& code, int mode = 14);
QByteArray statusReply(const QString& code, const QString& subcode, int mode = 14);
QByteArray blockReply(const QByteArray& data, int mode = 14, const QByteArray& declared = {});
QByteArray hex(const char* text); // "12 19 10 39" -> bytes

// A control on a scripted transport, with logs and files in a temporary folder.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Connects and logs in with the given mode (14, or 4 through a "1004" fallback).
    void loginAs(int mode = 14, const QString& role = QStringLiteral("1000"));
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    QString logText() const;

    QTemporaryDir dir;
    ScriptedTransport* transport = nullptr;
    std::unique_ptr<dudor> control;
    std::unique_ptr<EventRecorder> recorder;
};
