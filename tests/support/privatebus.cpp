/*
 * Runs a bus daemon of its own from a config file written into a temporary folder and learns its
 * address from the first line the daemon prints; the destructor stops it, by terminate first and
 * by kill if that is ignored. HungBus binds a Unix socket that listens but never accepts. LeaveBus
 * takes an object off a named connection in a fixed order: its path, then its posted events, then
 * the connection.
 */
#include "support/privatebus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QFile>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Any failure leaves address empty: the config cannot be written, the daemon does not start, or it
// prints no complete line within ten seconds.
PrivateBus::PrivateBus()
{
    // Only what a test needs: no service directories, so nothing on the machine is started on demand.
    const QString config = folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The listen element names a folder, not a socket, so the daemon picks the socket name itself;
    // only the printed address tells where it is.
    file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + QFile::encodeName(folder.path()) + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    file.close();
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    const QDeadlineTimer deadline(10000);
    QByteArray printed;
    // The 100 ms read waits keep the deadline checked even when the daemon prints nothing; the
    // loop also ends as soon as the daemon exits.
    while (!printed.contains('\n') && !deadline.hasExpired() && daemon.state() != QProcess::NotRunning) {
        daemon.waitForReadyRead(100);
        printed += daemon.readAllStandardOutput();
    }
    // Only the first line counts, without surrounding spaces or its newline.
    if (printed.contains('\n'))
        address = QString::fromUtf8(printed.left(printed.indexOf('\n')).trimmed());
}

PrivateBus::~PrivateBus()
{
    if (daemon.state() == QProcess::NotRunning)
        return;
    daemon.terminate();
    // Each wait is at most five seconds, so a daemon that ignores terminate is killed after five
    // seconds.
    if (!daemon.waitForFinished(5000)) {
        daemon.kill();
        daemon.waitForFinished(5000);
    }
}

HungBus::HungBus()
{
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("bus")));
    sockaddr_un target{};
    target.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating zero; a path that long leaves the address
    // empty.
    if (path.size() >= qsizetype(sizeof target.sun_path))
        return;
    qstrncpy(target.sun_path, path.constData(), sizeof target.sun_path);
    handle = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Nothing ever accepts on this socket, so clients wait in the backlog of 64 for an answer that
    // never comes.
    if (handle >= 0 && bind(handle, reinterpret_cast<const sockaddr *>(&target), sizeof target) == 0 &&
        listen(handle, 64) == 0)
        address = QStringLiteral("unix:path=") + QFile::decodeName(path);
}

HungBus::~HungBus()
{
    if (handle >= 0)
        close(handle);
}

void LeaveBus(QObject &object, const QString &connectionName, const QString &path)
{
    QDBusConnection(connectionName).unregisterObject(path);
    QCoreApplication::removePostedEvents(&object);
    QDBusConnection::disconnectFromBus(connectionName);
}
