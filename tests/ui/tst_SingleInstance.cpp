// The single-instance socket: one per display in the user's private runtime folder (or a private
// folder of the user's own), a stale socket taken over, and a removed one taken up again.
#include "app/ui/SingleInstance.h"
#include "tests/support/TempDir.h"
#include "tests/ui/QtTestRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString QPath(const std::string& path)
{
    return QString::fromStdString(path);
}

// Sets an environment variable for the lifetime of the object, then puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~ScopedVariable()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// A socket file that nobody listens at, as an instance that was killed leaves it.
void LeaveStaleSocket(const QString& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QByteArray name = QFile::encodeName(path);
    memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(fd);
}

}  // namespace

class tst_SingleInstance : public QObject {
    Q_OBJECT

private slots:
    void namedPerDisplayInThePrivateRuntimeFolder()
    {
        TempDir runtime;  // made for the user alone, as a session's runtime folder is
        ScopedVariable folder("XDG_RUNTIME_DIR", QPath(runtime.Path()));
        ScopedVariable wayland("WAYLAND_DISPLAY", QString());
        QString first;
        {
            ScopedVariable display("DISPLAY", QStringLiteral(":0"));
            first = SingleInstance::DefaultServerName();
        }
        ScopedVariable display("DISPLAY", QStringLiteral(":1"));
        QString second = SingleInstance::DefaultServerName();
        QCOMPARE(first, QPath(runtime.File("cadenzor-:0")));
        QCOMPARE(second, QPath(runtime.File("cadenzor-:1")));
        ScopedVariable waylandDisplay("WAYLAND_DISPLAY", QStringLiteral("/run/user/wayland-1"));
        QCOMPARE(SingleInstance::DefaultServerName(), QPath(runtime.File("cadenzor-_run_user_wayland-1")));
    }

    void withoutAPrivateRuntimeFolderAFolderOfTheUsersOwn()
    {
        TempDir temp;
        ScopedVariable tmpdir("TMPDIR", QPath(temp.Path()));
        ScopedVariable display("DISPLAY", QStringLiteral(":0"));
        ScopedVariable wayland("WAYLAND_DISPLAY", QString());
        QString own = QPath(temp.File("cadenzor-" + std::to_string(getuid())));
        TempDir open;
        chmod(open.Path().c_str(), 0755);
        for (const QString& runtime : {QString(), QPath(open.Path()), QPath(open.File("missing"))}) {
            ScopedVariable folder("XDG_RUNTIME_DIR", runtime);
            QCOMPARE(SingleInstance::DefaultServerName(), own + QStringLiteral("/cadenzor-:0"));
            struct stat status {};
            QCOMPARE(stat(QFile::encodeName(own).constData(), &status), 0);
            QCOMPARE(status.st_mode & 0777, mode_t(0700));
        }
        // A folder of that name that others may enter is not used.
        chmod(QFile::encodeName(own).constData(), 0777);
        ScopedVariable folder("XDG_RUNTIME_DIR", QString());
        QCOMPARE(SingleInstance::DefaultServerName(), QString());
    }

    void staleSocketIsTakenOver()
    {
        TempDir runtime;
        QString name = QPath(runtime.File("cadenzor-:0"));
        LeaveStaleSocket(name);
        QVERIFY(QFileInfo::exists(name));
        QVERIFY(!SingleInstance::HandOver(name, {QStringLiteral("/a.mid")}));
        SingleInstance instance(name);
        QSignalSpy received(&instance, &SingleInstance::PathsReceived);
        QVERIFY(instance.Listen());
        QVERIFY(SingleInstance::HandOver(name, {QStringLiteral("/a.mid")}));
        QTRY_COMPARE(received.size(), 1);
        // A second instance leaves the running one its name.
        SingleInstance second(name);
        QVERIFY(!second.Listen());
    }

    void removedSocketIsTakenUpAgain()
    {
        TempDir runtime;
        QString name = QPath(runtime.File("cadenzor-:0"));
        SingleInstance instance(name);
        QSignalSpy received(&instance, &SingleInstance::PathsReceived);
        QVERIFY(instance.Listen());
        QVERIFY(QFile::remove(name));
        QTRY_VERIFY(QFileInfo::exists(name));
        QVERIFY(SingleInstance::HandOver(name, {QStringLiteral("/b.mid")}));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), QStringList({QStringLiteral("/b.mid")}));
    }
};

CADENZOR_QTEST(tst_SingleInstance)
#include "tst_SingleInstance.moc"
