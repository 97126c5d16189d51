#include "platform/desktopbus.h"

#include <QFileInfo>
#include <QMutex>

namespace {

QString SocketAddress(const QString &path)
{
    return QStringLiteral("unix:path=") + QString::fromLatin1(QFile::encodeName(path).toPercentEncoding("/", "~"));
}

QString BusAddress(DesktopBus bus)
{
    if (bus == DesktopBus::System)
        return qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS", QStringLiteral("unix:path=/var/run/dbus/system_bus_socket"));
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    // Where a login session keeps its bus; without it there is no session bus, and libdbus's fall-back of
    // starting a bus daemon through X11 would leave one running for a mere notification.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return SocketAddress(runtime + QStringLiteral("/bus"));
    return {};
}

// An address that is one socket file which does not exist: no bus, known without starting the bus library's
// thread (a container or a bare session has no system bus, and the network test asks at every start).
bool IsMissingSocket(const QString &address)
{
    const QString prefix = QStringLiteral("unix:path=");
    if (!address.startsWith(prefix) || address.contains(QLatin1Char(',')) || address.contains(QLatin1Char(';')))
        return false;
    const QByteArray path = QByteArray::fromPercentEncoding(address.mid(prefix.size()).toLatin1());
    return !QFileInfo::exists(QFile::decodeName(path));
}

} // namespace

QDBusConnection DesktopBusConnection(DesktopBus bus)
{
    const QString address = BusAddress(bus);
    if (address.isEmpty() || IsMissingSocket(address))
        return QDBusConnection(QString());
    // The GUI thread and the network test's thread may both ask; one of them makes the connection.
    static QMutex making;
    const QMutexLocker lock(&making);
    const QString name = QStringLiteral("kelvaro ") + address;
    QDBusConnection existing(name);
    if (existing.isConnected())
        return existing;
    // A bus that was missing before, or has gone away, is tried again.
    QDBusConnection::disconnectFromBus(name);
    return QDBusConnection::connectToBus(address, name);
}
