#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// An HTTP or HTTPS server on 127.0.0.1 (port chosen by the system) that answers each request with a scripted
// response and keeps every raw request for the test to read back. Each connection is served on a thread of its
// own, as a real server serves clients side by side, and closed after its response, which is all a client
// without connection reuse needs. Handlers may therefore be called from several threads at once.
class LoopbackHttpServer {
public:
    struct Request {
        QByteArray raw;                // head and body exactly as received
        QByteArray method;             // from the request line
        QByteArray target;             // the request target: path and query, a proxy's absolute address, host:port
        QList<QByteArray> headerLines; // the lines after the request line, without CR LF
        QByteArray body;

        // The value of the first header line with this name (case ignored), without surrounding spaces.
        QByteArray header(const QByteArray &name) const;
    };

    struct Response {
        enum class Action {
            Send,      // write bytes, then close
            Hang,      // read the request and never answer, until the client gives up or the server stops
            Close,     // close without a word
            SendReset, // write bytes, then reset the connection
            Repeat,    // write bytes, then repeated again and again (intervalMs apart) until the client hangs up
        };
        QByteArray bytes;
        Action action = Action::Send;
        QByteArray repeated;
        int intervalMs = 0;

        // A complete HTTP/1.1 response with Content-Length and "Connection: close" added after headerLines.
        static Response Http(const QByteArray &statusLine, const QList<QByteArray> &headerLines,
                             const QByteArray &body);
        static Response Raw(const QByteArray &bytes) { return {bytes, Action::Send, {}, 0}; }
        static Response Hang() { return {{}, Action::Hang, {}, 0}; }
        static Response Close() { return {{}, Action::Close, {}, 0}; }
        static Response ResetAfter(const QByteArray &bytes) { return {bytes, Action::SendReset, {}, 0}; }
        // A peer that never finishes: after bytes, piece every intervalMs (0: as fast as the client reads).
        static Response Endless(const QByteArray &bytes, const QByteArray &piece, int intervalMs)
        {
            return {bytes, Action::Repeat, piece, intervalMs};
        }
    };

    using Handler = std::function<Response(const Request &)>;

    // Plain HTTP without files; HTTPS with a PEM certificate (chain) and key.
    explicit LoopbackHttpServer(const QString &certificateFile = {}, const QString &keyFile = {});
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    bool isListening() const { return listenFd >= 0; }
    quint16 port() const { return listeningPort; }
    // "http://127.0.0.1:port" or "https://..." followed by path.
    QByteArray url(const QByteArray &path = "/") const;

    // The response for a request target (exact, query included); a target without its own response falls back
    // to its path without the query, then to the handler, then to "404 Not Found".
    void reply(const QByteArray &target, const Response &response);
    void setHandler(Handler handler);

    QList<Request> requests() const;
    Request lastRequest() const;
    int requestCount() const;
    void clearRequests();

    // A port on 127.0.0.1 where nobody listens (bound for a moment and released).
    static quint16 UnusedPort();

private:
    void Serve();
    void ServeConnection(int clientFd);
    Response ResponseFor(const Request &request);
    bool WaitReadable(int fd, int milliseconds) const;

    QString certificateFile;
    QString keyFile;
    void *sslContext = nullptr;
    int listenFd = -1;
    int wakeFds[2] = {-1, -1};
    quint16 listeningPort = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
    // The threads of the connections being served or served; finished ones are joined at the next accept.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Worker> workers;

    mutable std::mutex mutex;
    QMap<QByteArray, Response> responses;
    Handler handler;
    QList<Request> received;
};
