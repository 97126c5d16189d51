#pragma once

#include <QHostAddress>

#include <functional>

// Sockets that only one known peer may use. Socket handles are held as qintptr, which holds the handle type of
// every system.

// Opens a socket as socket(2) does, closed on exec so that no child process inherits it; -1 when none can be had.
qintptr PlatformOpenSocket(int family, int type, int protocol);

// A second handle on the same socket, closed on exec; -1 when none can be had. The socket lives until both are
// closed.
qintptr PlatformDuplicateSocket(qintptr socket);

void PlatformCloseSocket(qintptr socket);

// The address at the other end of a connected socket; a null address when it has none.
QHostAddress PlatformSocketPeer(qintptr socket);

// Lets only peer's address complete connections to a listening socket: the system drops every other address's
// attempts before they complete, so they never reach the backlog. Holds for the connections it accepts too.
// False where the system offers no such filter or the process may not use it (newer Linux kernels ask
// CAP_NET_ADMIN for a filter on a TCP socket); the socket is left unchanged then.
bool PlatformAdmitOnly(qintptr socket, const QHostAddress &peer);

// Accepts connections on a listening socket until wanted takes one, closing the others unanswered, and puts the
// one taken, non-blocking, under the handle replaced (whose own connection is closed). False, with replaced left
// as it was, when none was taken within timeoutMs, or once stopped (asked every 50 ms) says so.
bool PlatformAcceptInPlace(qintptr listeningSocket, qintptr replaced, int timeoutMs,
                           const std::function<bool(qintptr)> &wanted, const std::function<bool()> &stopped = {});
