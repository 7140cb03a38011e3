/*
 * Wraps a QTcpSocket as an ITransport. Socket signals are forwarded as connected, dataArrived,
 * closedByPeer and errorOccurred. Socket errors are turned into numbered, described failures by
 * errorNumber and describe. m_closing is set around every abort the transport starts itself, so
 * the socket notifications that abort may raise synchronously are swallowed and close stays
 * silent.
 */
#include "TcpTransport.h"

#include <QTcpSocket>

#include <cerrno>
#include <cstring>

TcpTransport::TcpTransport(QObject* parent) : ITransport(parent), m_socket(new QTcpSocket(this)) {
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        if (!m_closing) emit connected();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpTransport::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TcpTransport::onError);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpTransport::onDisconnected);
}

TcpTransport::~TcpTransport() {
    m_closing = true;
    m_socket->abort();
}

void TcpTransport::connectToHost(const QString& host, quint16 port) {
    // Aborting first drops any earlier connection without notifications, so the same socket is
    // reused for the new connect.
    m_closing = true;
    m_socket->abort();
    m_closing = false;
    m_socket->connectToHost(host, port);
}

void TcpTransport::close() {
    m_closing = true;
    m_socket->abort();
    m_closing = false;
}

bool TcpTransport::isConnected() const {
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool TcpTransport::send(const QByteArray& bytes) {
    if (!isConnected()) return false;
    // A short write counts as a failure; flush then pushes the written bytes to the system without
    // waiting for the event loop.
    if (m_socket->write(bytes) != bytes.size()) return false;
    m_socket->flush();
    return true;
}

int TcpTransport::errorNumber(int socketError) {
    switch (QAbstractSocket::SocketError(socketError)) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::RemoteHostClosedError:
        return 10053;
    case QAbstractSocket::HostNotFoundError:
        return 11001;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::NetworkError:
        return 10050;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return 10045;
    default:
        // Kinds without a fixed number are offset from 10000: UnknownSocketError (-1) gives 10099,
        // and a kind of 7 gives 10007.
        return 10000 + (socketError < 0 ? 99 : socketError);
    }
}

namespace {
struct ErrnoOf {
    int number;
    int value; // 0: no errno (a name lookup's failure)
    const char* name;
};
// Pairs each fixed error number with its errno constant and name; describe takes the system text
// from the errno, and errnoName takes the name.
constexpr ErrnoOf kErrno[] = {
    {10061, ECONNREFUSED, "ECONNREFUSED"}, {10053, ECONNABORTED, "ECONNABORTED"},
    {10060, ETIMEDOUT, "ETIMEDOUT"},       {10013, EACCES, "EACCES"},
    {10055, ENOBUFS, "ENOBUFS"},           {10050, ENETUNREACH, "ENETUNREACH"},
    {10048, EADDRINUSE, "EADDRINUSE"},     {10049, EADDRNOTAVAIL, "EADDRNOTAVAIL"},
    {10045, EOPNOTSUPP, "EOPNOTSUPP"},     {11001, 0, "EAI_NONAME"},
};
} // namespace

QString TcpTransport::errnoName(int number) {
    for (const ErrnoOf& e : kErrno)
        if (e.number == number) return QString::fromLatin1(e.name);
    return QString();
}

QString TcpTransport::describe(int number, const QString& fallback) {
    for (const ErrnoOf& e : kErrno) {
        if (e.number != number) continue;
        // Example: 10061 gives the system's strerror text for ECONNREFUSED followed by
        // "(ECONNREFUSED)". 11001 has no errno, so the socket's own text is used with
        // "(EAI_NONAME)".
        const QString text = e.value ? QString::fromLocal8Bit(std::strerror(e.value)) : fallback;
        return QStringLiteral("%1 (%2)").arg(text, QString::fromLatin1(e.name));
    }
    // Numbers not in the table keep the socket's text unchanged.
    return fallback;
}

void TcpTransport::onReadyRead() {
    if (m_closing) return;
    const QByteArray bytes = m_socket->readAll();
    if (!bytes.isEmpty()) emit dataArrived(bytes);
}

void TcpTransport::onError() {
    if (m_closing) return;
    const auto kind = m_socket->error();
    if (kind == QAbstractSocket::RemoteHostClosedError) return; // reported by onDisconnected
    const QString description = m_socket->errorString();
    // The socket is aborted before the signal goes out, so listeners already find the transport
    // closed; m_closing suppresses the notifications of that abort.
    m_closing = true;
    m_socket->abort();
    m_closing = false;
    const int number = errorNumber(int(kind));
    emit errorOccurred(number, describe(number, description));
}

void TcpTransport::onDisconnected() {
    if (m_closing) return;
    emit closedByPeer();
}
