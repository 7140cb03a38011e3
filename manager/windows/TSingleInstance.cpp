#include "TSingleInstance.h"

#include "ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

TSingleInstance::TSingleInstance(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

QString TSingleInstance::defaultName() {
    return defaultName(ProgramFolder::path());
}

QString TSingleInstance::defaultName(const QString& programDir) {
    const QByteArray env = qgetenv("ZVMANAGE_INSTANCE");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    // The folder as the file system names it, so "dir", "dir/" and a link to it are one scope; a
    // hash keeps the socket name short whatever the path.
    QString dir = QFileInfo(programDir).canonicalFilePath();
    if (dir.isEmpty()) dir = QDir::cleanPath(QDir(programDir).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(dir.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("ZVManage_Prj-") + (user.isEmpty() ? QStringLiteral("user") : user) +
           QLatin1Char('-') + QString::fromLatin1(hash);
}

QString TSingleInstance::linkFromArgument(const QString& arg) {
    QString link = arg.trimmed();
    link.replace(QLatin1Char('+'), QLatin1Char(' '));
    return link;
}

bool TSingleInstance::handOff(const QString& link, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(link.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The running copy answers once it has the whole line.
    const bool taken = socket.waitForReadyRead(timeoutMs);
    socket.disconnectFromServer();
    return taken;
}

bool TSingleInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // Nobody answered handOff, so the socket is a leftover of a copy that ended abnormally.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name)) return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::accept);
    return true;
}

void TSingleInstance::accept() {
    while (QLocalSocket* s = m_server->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            if (!s->canReadLine()) return;
            const QString link = QString::fromUtf8(s->readLine()).chopped(1);
            s->write("\n");
            s->flush();
            emit linkReceived(link);
        });
    }
}
