#include "platform/socketguard.h"

#include <QDeadlineTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

qintptr PlatformOpenSocket(int family, int type, int protocol)
{
    const int socket = ::socket(family, type, protocol);
    if (socket == -1)
        return -1;
    // An inherited data port would stay open in the command interpreter after the transfer.
    if (fcntl(socket, F_SETFD, FD_CLOEXEC) == -1) {
        close(socket);
        return -1;
    }
    return socket;
}

qintptr PlatformDuplicateSocket(qintptr socket)
{
    return fcntl(static_cast<int>(socket), F_DUPFD_CLOEXEC, 0);
}

void PlatformCloseSocket(qintptr socket)
{
    close(static_cast<int>(socket));
}

QHostAddress PlatformSocketPeer(qintptr socket)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(static_cast<int>(socket), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return {};
    return QHostAddress(reinterpret_cast<const sockaddr *>(&address));
}

bool PlatformAcceptInPlace(qintptr listeningSocket, qintptr replaced, int timeoutMs,
                           const std::function<bool(qintptr)> &wanted, const std::function<bool()> &stopped)
{
    const int listener = static_cast<int>(listeningSocket);
    // A connection that goes away between poll and accept must not leave accept waiting.
    if (fcntl(listener, F_SETFL, fcntl(listener, F_GETFL) | O_NONBLOCK) == -1)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (stopped && stopped())
            return false;
        // In slices, so that a user who gives up is not held until the deadline.
        const qint64 slice = stopped ? qMin<qint64>(deadline.remainingTime(), 50) : deadline.remainingTime();
        pollfd ready{listener, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(slice));
        if (polled == -1 && errno == EINTR)
            continue;
        if (polled == 0 && stopped && !deadline.hasExpired())
            continue;
        if (polled <= 0)
            return false;
        const int accepted = accept(listener, nullptr, nullptr);
        if (accepted == -1) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
                continue;
            return false;
        }
        if (!wanted(accepted)) {
            close(accepted);
            continue;
        }
        const bool placed = fcntl(accepted, F_SETFL, fcntl(accepted, F_GETFL) | O_NONBLOCK) != -1 &&
                            dup2(accepted, static_cast<int>(replaced)) != -1;
        if (placed)
            fcntl(static_cast<int>(replaced), F_SETFD, FD_CLOEXEC); // dup2 clears it
        close(accepted);
        return placed;
    }
}
