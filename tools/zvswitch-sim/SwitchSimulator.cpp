/*
 * Owns the listening server, the options and the accounts, and hands each accepted socket to a new
 * SwitchSession that uses them by reference. Only the newest session is tracked; its lines are
 * forwarded, and reboots, activations and connections are counted.
 */
#include "SwitchSimulator.h"

#include "SwitchSession.h"

#include <QTcpServer>
#include <QTcpSocket>

// m_accounts reads the moved m_options, which works because m_options is declared before it.
SwitchSimulator::SwitchSimulator(SwitchOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_accounts(m_options.root, m_options.user, m_options.password), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &SwitchSimulator::onNewConnection);
}

SwitchSimulator::~SwitchSimulator() {
    // The QPointer is null once the session has been destroyed, so only a live session is deleted
    // here.
    delete m_session;
}

bool SwitchSimulator::start(QString* error) {
    if (!m_server->listen(m_options.address, m_options.port)) {
        if (error) *error = m_server->errorString();
        return false;
    }
    return true;
}

quint16 SwitchSimulator::port() const {
    return m_server->serverPort();
}
QString SwitchSimulator::address() const {
    return m_server->serverAddress().toString();
}

void SwitchSimulator::onNewConnection() {
    // Drains every pending connection; when several arrive together, each one replaces the one
    // before.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_connections;
        if (m_session) {
            emit line(QStringLiteral("connection replaced"));
            m_session->deleteLater();
        }
        auto* session = new SwitchSession(socket, m_options, m_accounts, this);
        m_session = session;
        connect(session, &SwitchSession::line, this, &SwitchSimulator::line);
        connect(session, &SwitchSession::rebooted, this, [this] { ++m_reboots; });
        connect(session, &SwitchSession::activated, this, [this] { ++m_activations; });
        // Captures this session rather than m_session, so a replaced session's disconnect deletes
        // only itself; m_session clears itself when its session is destroyed.
        connect(session, &SwitchSession::finished, this, [this, session] {
            emit line(QStringLiteral("disconnected"));
            session->deleteLater();
        });
        emit line(QStringLiteral("connected ") + socket->peerAddress().toString());
    }
}
