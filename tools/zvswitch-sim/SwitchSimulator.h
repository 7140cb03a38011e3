#pragma once
// A small switch for tests, demos and benchmarks: a TCP server on one address that speaks the
// switch side of the maintenance protocol (see SwitchSession.h), one client at a time; a new
// connection replaces the previous one. Every event is reported as a line (see SwitchSession).
#include "SwitchAccounts.h"
#include "SwitchOptions.h"

#include <QObject>
#include <QPointer>

class QTcpServer;
class SwitchSession;

class SwitchSimulator : public QObject {
    Q_OBJECT
public:
    explicit SwitchSimulator(SwitchOptions options, QObject* parent = nullptr);
    ~SwitchSimulator() override;

    // Listens on the configured address and port; false with a message when it cannot.
    bool start(QString* error = nullptr);
    quint16 port() const;
    QString address() const;

    SwitchOptions& options() { return m_options; }
    int rebootCount() const { return m_reboots; }
    int activateCount() const { return m_activations; }
    int connectionCount() const { return m_connections; }

signals:
    void line(const QString& text);

private:
    void onNewConnection();

    SwitchOptions m_options;
    SwitchAccounts m_accounts;
    QTcpServer* m_server;
    QPointer<SwitchSession> m_session;
    int m_reboots = 0;
    int m_activations = 0;
    int m_connections = 0;
};
