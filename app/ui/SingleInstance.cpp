// The hand-over of paths between two starts: NUL-separated absolute paths, then the end of the
// connection.
#include "app/ui/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 3000;
constexpr char kPathSeparator = '\0';  // the one byte no path holds
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kGroupAndOtherBits = 077;
const QString kSocketPrefix = QStringLiteral("cadenzor-");

// A folder, not a link to one, that the user owns and no one else may enter.
bool IsPrivateFolder(const QString& path)
{
    struct stat status {};
    return !path.isEmpty() && lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == getuid() && (status.st_mode & kGroupAndOtherBits) == 0;
}

QString SocketFolder()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime))
        return runtime;
    QString fallback = QDir::tempPath() + QLatin1Char('/') + kSocketPrefix + QString::number(getuid());
    mkdir(QFile::encodeName(fallback).constData(), kPrivateFolderMode);  // fails harmlessly when it is there
    return IsPrivateFolder(fallback) ? fallback : QString();
}

// The display this start shows its window on; a path (Wayland allows one) becomes one file name.
QString DisplayName()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = QStringLiteral("none");
    display.replace(QLatin1Char('/'), QLatin1Char('_'));
    return display;
}

}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent),
      m_serverName(std::move(serverName)),
      m_server(new QLocalServer(this)),
      m_watcher(new QFileSystemWatcher(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::AcceptConnection);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::ListenAgainIfRemoved);
}

QString SingleInstance::DefaultServerName()
{
    QString folder = SocketFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + kSocketPrefix + DisplayName();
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
    // Checked first: listening with socket options puts the new socket over any file of the name.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(kConnectTimeoutMs))
        return false;
    // Nobody answers: a socket there was left by an instance that ended without closing it.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName))
        return false;
    QString folder = QFileInfo(m_server->fullServerName()).absolutePath();
    if (!m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
    return true;
}

void SingleInstance::ListenAgainIfRemoved()
{
    // A cleaner of temporary files, or a start that took the name for stale, removed the socket.
    if (!m_server->isListening() || QFileInfo::exists(m_server->fullServerName()))
        return;
    m_server->close();
    Listen();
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
