#include "support/silentpeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

SilentPeer::SilentPeer()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The system completes each connection from its backlog: the client is connected, and nobody ever reads
    // or writes on the other end.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return;
    }
    listenFd = fd;
    listeningPort = ntohs(address.sin_port);
}

SilentPeer::~SilentPeer()
{
    if (listenFd >= 0)
        ::close(listenFd);
}

QByteArray SilentPeer::url(const QByteArray &path) const
{
    return "http://127.0.0.1:" + QByteArray::number(listeningPort) + path;
}
