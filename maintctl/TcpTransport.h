#pragma once
// ITransport over a QTcpSocket. Error numbers follow the Windows Sockets numbering the switch tools
// have always shown (10061 connection refused, 10060 timed out, 11001 host not found, ...); errors
// without such a number get 10000 + the socket error kind. The description is the system's own text
// with the errno name ("Connection refused (ECONNREFUSED)"), which is what a Linux user looks up. A
// close by the peer is reported as closedByPeer, never as an error. Each frame is flushed to the
// system at once.
#include "ITransport.h"

class QTcpSocket;

class TcpTransport : public ITransport {
    Q_OBJECT
public:
    explicit TcpTransport(QObject* parent = nullptr);
    ~TcpTransport() override;

    void connectToHost(const QString& host, quint16 port) override;
    void close() override;
    bool isConnected() const override;
    bool send(const QByteArray& bytes) override;

    static int errorNumber(int socketError);
    // The errno name of an error number above ("ECONNREFUSED" for 10061); empty for none.
    static QString errnoName(int number);
    // The system's text of that error with its errno name; `fallback` when it has none.
    static QString describe(int number, const QString& fallback);

private:
    void onReadyRead();
    void onError();
    void onDisconnected();

    QTcpSocket* m_socket;
    bool m_closing = false;
};
