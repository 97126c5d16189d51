#include "platform/desktopbus.h"

#include <QFileInfo>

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

} // namespace

QDBusConnection DesktopBusConnection(DesktopBus bus)
{
    const QString address = BusAddress(bus);
    if (address.isEmpty())
        return QDBusConnection(QString());
    const QString name = QStringLiteral("kelvaro ") + address;
    QDBusConnection existing(name);
    if (existing.isConnected())
        return existing;
    // A bus that was missing before, or has gone away, is tried again.
    QDBusConnection::disconnectFromBus(name);
    return QDBusConnection::connectToBus(address, name);
}
