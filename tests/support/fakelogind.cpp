/*
 * Plays the login manager on a private test bus. The constructor opens a connection under a name
 * unique to this object, exports its slots at the login manager's path and claims the service
 * name; it records in registered whether all of that worked. Each Inhibit call is appended to
 * calls along with the read end of a fresh pipe. A test then asks Released, using that call's
 * index, whether every copy of the write end has been closed.
 */
#include "support/fakelogind.h"

#include "support/privatebus.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

FakeLogind::FakeLogind(const QString &busAddress)
    : connectionName(QStringLiteral("fake logind %1").arg(quintptr(this)))
{
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName);
    registered = bus.isConnected() &&
                 bus.registerObject(QStringLiteral("/org/freedesktop/login1"), this, QDBusConnection::ExportAllSlots) &&
                 bus.registerService(QStringLiteral("org.freedesktop.login1"));
}

FakeLogind::~FakeLogind()
{
    LeaveBus(*this, connectionName, QStringLiteral("/org/freedesktop/login1"));
    // Only the read ends are kept here; Inhibit closed its own write ends at once.
    for (const Inhibition &call : calls)
        close(call.watchedEnd);
}

QDBusUnixFileDescriptor FakeLogind::Inhibit(const QString &what, const QString &who, const QString &why,
                                            const QString &mode)
{
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0)
        return {};
    calls.append({what, who, why, mode, ends[0]});
    // The answer carries its own copy; ours goes at once, so only the client's copies keep the pipe open.
    const QDBusUnixFileDescriptor lock(ends[1]);
    close(ends[1]);
    return lock;
}

bool FakeLogind::Released(int call) const
{
    // A zero timeout takes a snapshot. An open pipe with nothing written shows no event, so the
    // lock counts as still held.
    pollfd watched{calls.at(call).watchedEnd, POLLIN, 0};
    if (poll(&watched, 1, 0) != 1)
        return false;
    char byte;
    // A hang-up, or a read that hits the end, means released. A byte that was actually written
    // reads as 1 and does not count.
    return (watched.revents & POLLHUP) != 0 || read(watched.fd, &byte, 1) == 0;
}
