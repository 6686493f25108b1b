// The hand-over of paths between two starts: NUL-separated absolute paths, then the end of the
// connection.
#include "SingleInstance.h"

#include "UiStrings.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 3000;
constexpr char kPathSeparator = '\0';  // the one byte no path holds

}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName)), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::AcceptConnection);
}

QString SingleInstance::DefaultServerName()
{
    return QStringLiteral("%1-%2").arg(UiString(kIdsAppTitle)).arg(getuid());
}

bool SingleInstance::HandOver(const QString& serverName, const QStringList& paths)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    QByteArray message;
    for (const QString& path : paths) {
        message += QFileInfo(path).absoluteFilePath().toUtf8();
        message += kPathSeparator;
    }
    socket.write(message);
    bool written = socket.waitForBytesWritten(kWriteTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWriteTimeoutMs);
    return written;
}

bool SingleInstance::Listen()
{
    if (m_server->listen(m_serverName))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // A socket left by an instance that ended without closing it: nobody answers there.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(kConnectTimeoutMs))
        return false;
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

void SingleInstance::AcceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // The socket keeps what arrived until it is read, also after the peer has gone.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            QStringList paths;
            for (const QByteArray& path : socket->readAll().split(kPathSeparator)) {
                if (!path.isEmpty())
                    paths.append(QString::fromUtf8(path));
            }
            socket->deleteLater();
            if (!paths.isEmpty())
                emit PathsReceived(paths);
        });
    }
}
