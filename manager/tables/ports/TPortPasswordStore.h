#pragma once
// The stored (encrypted) passwords of every port. The grid never shows them: it shows "******"
// while a password is set, and a row turned back into a record takes its passwords from here.
#include <QString>
#include <QVector>

class TPortPasswordStore {
public:
    enum Kind { Pwd = 0, VoipPwd = 1, AgentSipPwd = 2, KindCount = 3 };

    explicit TPortPasswordStore(int portCount = 3072);

    // What a cell shows while its port has a password set.
    static QString masked() { return QStringLiteral("******"); }

    int portCount() const { return m_portCount; }
    bool isPort(int port) const { return port >= 1 && port <= m_portCount; }
    // Empty for a port outside 1..portCount.
    QString get(int port, Kind kind) const;
    // Ignored for a port outside 1..portCount.
    void set(int port, Kind kind, const QString& stored);
    void clearPort(int port);
    // Every stored password at once (KindCount per port, port 1 first), for the edit history.
    const QVector<QString>& values() const { return m_values; }
    void setValues(const QVector<QString>& values) {
        if (values.size() == m_values.size()) m_values = values;
    }

private:
    int m_portCount;
    QVector<QString> m_values; // KindCount per port, port 1 first
};
