/*
 * Serves HTTP, plain or over TLS, on an ephemeral loopback port for tests. The constructor binds
 * the socket and starts a thread running Serve. Serve accepts each connection and gives it its own
 * worker thread running ServeConnection, which reads one request, gets a response from ResponseFor
 * and carries out the response's Action. The mutex guards received, responses and handler, which
 * the test thread and the workers share. A wake pipe written by the destructor interrupts every
 * poll, so shutting down ends both the accept loop and the open connections.
 */
#include "support/loopbackhttpserver.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long a connection may stay silent. It applies to each read poll and is also the receive
// timeout during the TLS handshake.
constexpr int readPatienceMs = 30000;

sockaddr_in LoopbackAddress(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// One accepted connection, plain or TLS.
class Connection {
public:
    // Owns both: the destructor frees the SSL object and closes the descriptor.
    Connection(int fd, SSL *ssl) : fd(fd), ssl(ssl) {}
    ~Connection()
    {
        if (ssl != nullptr)
            SSL_free(ssl);
        ::close(fd);
    }
    // TLS may hold decrypted bytes while the socket itself shows nothing readable, so the read
    // loop checks this before polling.
    bool HasBuffered() const { return ssl != nullptr && SSL_pending(ssl) > 0; }
    // Bytes read, 0 at the end, -1 on an error.
    int Read(char *buffer, int size)
    {
        if (ssl == nullptr)
            return static_cast<int>(::recv(fd, buffer, static_cast<size_t>(size), 0));
        const int n = SSL_read(ssl, buffer, size);
        if (n > 0)
            return n;
        // A clean TLS close counts as the end (0); any other failure, including a timed-out read,
        // is -1.
        return SSL_get_error(ssl, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }
    bool Write(const QByteArray &bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            // The loop is needed because either call may send fewer bytes than asked. MSG_NOSIGNAL
            // keeps a plain-socket write to a closed peer from raising SIGPIPE.
            const int n = ssl != nullptr
                              ? SSL_write(ssl, bytes.constData() + sent, static_cast<int>(bytes.size() - sent))
                              : static_cast<int>(::send(fd, bytes.constData() + sent,
                                                        static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL));
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }
    void Reset()
    {
        // Linger with a zero time: close sends a reset instead of an orderly end.
        linger noLinger{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    }
    // Sends the TLS close notice, if any, then half-closes the socket, so the client sees the end
    // while this side can still read.
    void Finish()
    {
        if (ssl != nullptr)
            SSL_shutdown(ssl);
        ::shutdown(fd, SHUT_WR);
    }

    const int fd;

private:
    SSL *ssl;
};

// Finds the first Content-Length header, compared without regard to case. Returns 0 when the
// header is absent, and toInt also gives 0 for a value that is not a number.
int ContentLength(const QList<QByteArray> &headerLines)
{
    for (const QByteArray &line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            return line.mid(colon + 1).trimmed().toInt();
    }
    return 0;
}

} // namespace

QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    for (const QByteArray &line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::Http(const QByteArray &statusLine,
                                                                const QList<QByteArray> &headerLines,
                                                                const QByteArray &body)
{
    QByteArray bytes = statusLine + "\r\n";
    for (const QByteArray &line : headerLines)
        bytes += line + "\r\n";
    // Content-Length and Connection: close are appended after the given lines, so every response
    // built this way ends its connection after the body.
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return {bytes, Action::Send, {}, 0};
}

LoopbackHttpServer::LoopbackHttpServer(const QString &certificateFile, const QString &keyFile)
    : certificateFile(certificateFile), keyFile(keyFile)
{
    // A client that hangs up early must not end the test run with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    if (!certificateFile.isEmpty()) {
        // On a certificate or key failure the constructor returns before binding, so no port is
        // opened and no thread runs.
        SSL_CTX *context = SSL_CTX_new(TLS_server_method());
        if (context == nullptr ||
            SSL_CTX_use_certificate_chain_file(context, certificateFile.toLocal8Bit().constData()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, keyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1) {
            SSL_CTX_free(context);
            return;
        }
        sslContext = context;
    }
    if (::pipe2(wakeFds, O_CLOEXEC) != 0)
        return;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    listenFd = fd;
    listeningPort = ntohs(address.sin_port);
    // The thread starts last, after listenFd and listeningPort are set, because Serve reads them.
    thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // stopping is set before the wake byte goes out, so any thread woken by the byte sees it. The
    // byte is never read, so the pipe stays readable for every later poll.
    stopping = true;
    if (wakeFds[1] >= 0) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &wake, 1);
    }
    if (thread.joinable())
        thread.join();
    // The listening socket and the pipe close only after the join, when no thread can still be
    // polling them.
    if (listenFd >= 0)
        ::close(listenFd);
    for (int fd : wakeFds) {
        if (fd >= 0)
            ::close(fd);
    }
    SSL_CTX_free(static_cast<SSL_CTX *>(sslContext));
}

QByteArray LoopbackHttpServer::url(const QByteArray &path) const
{
    return (sslContext != nullptr ? "https" : "http") + QByteArray("://127.0.0.1:") + QByteArray::number(port()) + path;
}

void LoopbackHttpServer::reply(const QByteArray &target, const Response &response)
{
    std::lock_guard lock(mutex);
    responses.insert(target, response);
}

void LoopbackHttpServer::setHandler(Handler newHandler)
{
    std::lock_guard lock(mutex);
    handler = std::move(newHandler);
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(mutex);
    return received;
}

LoopbackHttpServer::Request LoopbackHttpServer::lastRequest() const
{
    std::lock_guard lock(mutex);
    return received.isEmpty() ? Request() : received.last();
}

int LoopbackHttpServer::requestCount() const
{
    std::lock_guard lock(mutex);
    return static_cast<int>(received.size());
}

void LoopbackHttpServer::clearRequests()
{
    std::lock_guard lock(mutex);
    received.clear();
}

// Binds an ephemeral port, reads its number and closes it. The number names a port that was free a
// moment ago, but nothing holds it afterwards. Returns 0 if any step fails.
quint16 LoopbackHttpServer::UnusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

bool LoopbackHttpServer::WaitReadable(int fd, int milliseconds) const
{
    pollfd watched[2] = {{fd, POLLIN, 0}, {wakeFds[0], POLLIN, 0}};
    const int ready = ::poll(watched, 2, milliseconds);
    // Returns false on timeout, on a poll error, when the wake pipe is readable, or once stopping
    // is set. A hang-up on fd alone still returns true, so the next read reports the end.
    return ready > 0 && (watched[1].revents & POLLIN) == 0 && !stopping;
}

void LoopbackHttpServer::Serve()
{
    while (!stopping) {
        if (!WaitReadable(listenFd, -1))
            break;
        const int clientFd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (clientFd < 0)
            continue;
        // Each new connection first joins and drops finished workers, so the list only keeps
        // connections that are still open.
        workers.remove_if([](Worker &worker) {
            if (!*worker.done)
                return false;
            worker.thread.join();
            return true;
        });
        auto done = std::make_shared<std::atomic<bool>>(false);
        // done is shared so the worker can flag its end after ServeConnection returns without
        // touching the list that Serve owns.
        workers.push_back({std::thread([this, clientFd, done] {
                               ServeConnection(clientFd);
                               *done = true;
                           }),
                           done});
    }
    // The wake pipe stays readable, so every connection still served sees the stop too.
    for (Worker &worker : workers)
        worker.thread.join();
    workers.clear();
}

LoopbackHttpServer::Response LoopbackHttpServer::ResponseFor(const Request &request)
{
    std::unique_lock lock(mutex);
    received.append(request);
    // The request is recorded before any matching. An exact target wins over its path without the
    // query: a reply for "/a" answers "/a?x=1" unless "/a?x=1" has its own reply. With no '?',
    // indexOf gives -1 and left returns the whole target.
    if (const auto exact = responses.constFind(request.target); exact != responses.constEnd())
        return *exact;
    const QByteArray path = request.target.left(request.target.indexOf('?'));
    if (const auto byPath = responses.constFind(path); byPath != responses.constEnd())
        return *byPath;
    if (handler) {
        // The handler is copied and the lock released before the call. This lets a handler call
        // reply or requests without deadlocking, and a slow handler does not block other
        // connections.
        const Handler current = handler;
        lock.unlock();
        return current(request);
    }
    return Response::Http("HTTP/1.1 404 Not Found", {"Content-Type: text/plain"}, "not found");
}

void LoopbackHttpServer::ServeConnection(int clientFd)
{
    SSL *ssl = nullptr;
    if (sslContext != nullptr) {
        // The handshake runs on a blocking socket with a receive limit, so a silent client cannot hold us forever.
        timeval patience{readPatienceMs / 1000, 0};
        ::setsockopt(clientFd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        ssl = SSL_new(static_cast<SSL_CTX *>(sslContext));
        if (ssl == nullptr) {
            ::close(clientFd);
            return;
        }
        SSL_set_fd(ssl, clientFd);
    }
    Connection connection(clientFd, ssl);
    // A failed handshake returns, and Connection closes the socket. The thread's OpenSSL error
    // queue is cleared so the failure does not leak into a later call.
    if (ssl != nullptr && SSL_accept(ssl) != 1) {
        ERR_clear_error();
        return;
    }

    Request request;
    char buffer[16384];
    qsizetype headEnd = -1;
    qsizetype wanted = -1;
    // wanted stays -1 until the blank line ending the head is found; then it becomes the head,
    // plus four bytes, plus Content-Length. For example, a head of 100 bytes with a length of 5
    // stops reading at 109 bytes.
    while (wanted < 0 || request.raw.size() < wanted) {
        // Silence past the patience, a stop, or a read error ends the connection with no response.
        if (!connection.HasBuffered() && !WaitReadable(clientFd, readPatienceMs))
            return;
        const int n = connection.Read(buffer, sizeof buffer);
        if (n <= 0)
            return;
        request.raw.append(buffer, n);
        if (headEnd < 0 && (headEnd = request.raw.indexOf("\r\n\r\n")) >= 0) {
            // Lines are split on LF. The request line is trimmed, while header lines lose only a
            // trailing CR. A malformed request line just leaves method and target empty.
            const QList<QByteArray> lines = request.raw.left(headEnd).split('\n');
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i)
                request.headerLines.append(lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i));
            wanted = headEnd + 4 + ContentLength(request.headerLines);
        }
    }
    request.body = request.raw.mid(headEnd + 4);

    const Response response = ResponseFor(request);
    switch (response.action) {
    case Response::Action::Send:
        connection.Write(response.bytes);
        connection.Finish();
        // Let the client read everything and hang up first, so nothing unread turns the close into a reset.
        while (WaitReadable(clientFd, readPatienceMs) && connection.Read(buffer, sizeof buffer) > 0) {
        }
        break;
    case Response::Action::Hang:
        // Hang never answers. It reads and discards input until the client closes, the patience
        // runs out or the server stops.
        while (WaitReadable(clientFd, readPatienceMs) && connection.Read(buffer, sizeof buffer) > 0) {
        }
        break;
    case Response::Action::Close:
        break;
    case Response::Action::SendReset:
        connection.Write(response.bytes);
        // The reset itself happens when Connection closes the socket on return, after the bytes
        // have been written.
        connection.Reset();
        break;
    case Response::Action::Repeat:
        if (!connection.Write(response.bytes))
            break;
        // Ends when the client hangs up (a read of 0, or a failed write) or the server stops.
        while (!stopping) {
            // With an interval, each pause also checks on the client: incoming data is read and
            // discarded, and only the end or an error stops the loop. With an interval of 0, the
            // repeated bytes are written back to back until a write fails.
            if (response.intervalMs > 0 && WaitReadable(clientFd, response.intervalMs) &&
                connection.Read(buffer, sizeof buffer) <= 0)
                break;
            if (!connection.Write(response.repeated))
                break;
        }
        break;
    }
}
