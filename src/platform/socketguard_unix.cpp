#include "platform/socketguard.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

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

QHostAddress PlatformSocketPeer(qintptr socket)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(static_cast<int>(socket), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return {};
    return QHostAddress(reinterpret_cast<const sockaddr *>(&address));
}
