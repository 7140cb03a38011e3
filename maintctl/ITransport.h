#pragma once
// The byte connection under the control. The control owns one and drives it from the host's event
// loop; the real one is TcpTransport, tests use a scripted device.
//
// Contract:
// - connectToHost starts connecting and returns; the outcome is connected() or errorOccurred().
// - send writes one frame as one send, in order; false when the connection is not open (the
//   control then reports the failure itself).
// - dataArrived delivers every received byte, in order, in chunks of any size.
// - closedByPeer is the remote side closing the connection; it is not an error.
// - errorOccurred carries an error number and a description for any other failure.
// - close drops the connection at once; no notification follows it.
#include <QByteArray>
#include <QObject>
#include <QString>

class ITransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ITransport() override = default;

    virtual void connectToHost(const QString& host, quint16 port) = 0;
    virtual void close() = 0;
    virtual bool isConnected() const = 0;
    virtual bool send(const QByteArray& bytes) = 0;

signals:
    void connected();
    void closedByPeer();
    void errorOccurred(int errorNumber, const QString& description);
    void dataArrived(const QByteArray& bytes);
};
