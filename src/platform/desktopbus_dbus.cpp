#include "platform/desktopbus.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <QSet>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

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

// How long a bus has to greet a new client before it counts as absent. libdbus's own handshake waits 25 s or
// more on a daemon that accepts and never answers, holding the calling thread and the bus library with it.
constexpr int greetingTimeoutMs = 250;

// Whether a daemon answers at the address's socket: the first step of the bus handshake, then the connection is
// dropped. Addresses of another kind (tcp, a launcher) are left to libdbus. A missing socket, one nobody
// listens on, or a daemon that does not answer in time: false, and the bus library is never started for it.
bool BusAnswers(const QString &address)
{
    const QString first = address.section(QLatin1Char(';'), 0, 0);
    if (!first.startsWith(QLatin1String("unix:")))
        return true;
    sockaddr_un target{};
    target.sun_family = AF_UNIX;
    socklen_t length = 0;
    for (const QString &pair : first.mid(5).split(QLatin1Char(','))) {
        const QByteArray value = QByteArray::fromPercentEncoding(pair.section(QLatin1Char('='), 1).toLatin1());
        const bool abstract = pair.startsWith(QLatin1String("abstract="));
        if (!abstract && !pair.startsWith(QLatin1String("path=")))
            continue;
        if (value.size() + 1 > qsizetype(sizeof target.sun_path))
            return true;
        // An abstract name starts with a zero byte and has no terminator.
        memcpy(target.sun_path + (abstract ? 1 : 0), value.constData(), size_t(value.size()));
        length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(value.size()) + 1);
    }
    if (length == 0)
        return true;
    const int handle = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (handle < 0)
        return true;
    const auto closing = qScopeGuard([handle] { close(handle); });
    if (connect(handle, reinterpret_cast<const sockaddr *>(&target), length) != 0)
        return false;
    const QByteArray greeting =
        QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(geteuid()).toHex() + "\r\n";
    if (send(handle, greeting.constData(), size_t(greeting.size()), MSG_NOSIGNAL) != greeting.size())
        return false;
    // Any answer line (accepted or not) shows a daemon at work.
    const QDeadlineTimer deadline(greetingTimeoutMs);
    QByteArray answer;
    while (!answer.contains("\r\n")) {
        pollfd readable{handle, POLLIN, 0};
        const int ready = poll(&readable, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[256];
        const ssize_t got = recv(handle, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        answer.append(buffer, got);
    }
    return true;
}

} // namespace

QDBusConnection DesktopBusConnection(DesktopBus bus)
{
    const QString address = BusAddress(bus);
    if (address.isEmpty())
        return QDBusConnection(QString());
    // The GUI thread and the network test's thread may both ask; one of them makes the connection.
    static QMutex making;
    static QSet<QString> made;
    const QMutexLocker lock(&making);
    const QString name = QStringLiteral("kelvaro ") + address;
    if (made.contains(name)) {
        QDBusConnection existing(name);
        if (existing.isConnected())
            return existing;
        // A bus that has gone away is tried again.
        QDBusConnection::disconnectFromBus(name);
        made.remove(name);
    }
    if (!BusAnswers(address))
        return QDBusConnection(QString());
    made.insert(name);
    return QDBusConnection::connectToBus(address, name);
}
