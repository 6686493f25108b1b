// One running instance per user: a later start hands its paths to the running one, which opens
// them, over a local socket.
#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);

    // The socket name of the current user's instance.
    static QString DefaultServerName();
    // Gives paths (made absolute here) to a running instance; false when none listens.
    static bool HandOver(const QString& serverName, const QStringList& paths);

    // Starts taking paths from later starts; false when another instance already does.
    bool Listen();

signals:
    void PathsReceived(const QStringList& paths);

private:
    void AcceptConnection();

    QString m_serverName;
    QLocalServer* m_server;
};
