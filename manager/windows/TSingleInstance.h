#pragma once
// One running copy per user and program folder: a later start from the same folder hands its folder
// argument to the running copy through a local socket and ends; a copy started from another
// program folder (another installation, its own settings and libraries) runs beside it. The running copy
// listens on that socket; a socket file left behind by a copy that crashed answers nobody and is removed
// before listening.
#include <QObject>
#include <QString>

class QLocalServer;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(const QString& name = defaultName(), QObject* parent = nullptr);

    // "ZVManage_Prj-<user>-<hash of the program folder>", or the name in ZVMANAGE_INSTANCE.
    static QString defaultName();
    static QString defaultName(const QString& programDir);
    // A start's first argument as it is handed on: trimmed, every "+" a blank.
    static QString linkFromArgument(const QString& arg);

    // Gives `link` to a running copy; true when one took it (this start then ends).
    bool handOff(const QString& link, int timeoutMs = 3000);
    // Becomes the running copy; false when the socket cannot be created.
    bool listen();
    const QString& name() const { return m_name; }

signals:
    void linkReceived(const QString& link);

private:
    void accept();

    QString m_name;
    QLocalServer* m_server = nullptr;
};
