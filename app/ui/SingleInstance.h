// One running instance per desktop session: a later start on the same display hands its paths to
// the running one, which opens them, over a local socket in the user's private runtime folder.
#pragma once

#include <QObject>
#include <QStringList>

class QFileSystemWatcher;
class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);

    // The socket of this display's instance: "cadenzor-<display>" in $XDG_RUNTIME_DIR, or else in
    // "cadenzor-<uid>" under the temporary folder, made for the user alone. Empty when neither
    // folder is the user's own and closed to others.
    static QString DefaultServerName();
    // Gives paths (made absolute here) to a running instance; false when none listens.
    static bool HandOver(const QString& serverName, const QStringList& paths);

    // Starts taking paths from later starts, taking over a name that nobody answers at; false when
    // another instance already listens. A name removed later is taken up again.
    bool Listen();

signals:
    void PathsReceived(const QStringList& paths);

private:
    void AcceptConnection();
    void ListenAgainIfRemoved();

    QString m_serverName;
    QLocalServer* m_server;
    QFileSystemWatcher* m_watcher;
};
