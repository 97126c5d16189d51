/*
 * Serves the document service over LoopbackHttpServer. Start builds the server, with test
 * certificates when https is set. The handler turns each raw request into a Request, passes it to
 * Respond, and turns the returned Answer back into an HTTP response. Respond, the Set methods and
 * Requests share four maps and a request list under one mutex. That lock is needed because the
 * handler runs on the server's thread while the test thread publishes documents and reads the
 * records. Outline, ViewAnswer and PageText build the JSON and HTML bodies served.
 */
#include "support/fakedocumentservice.h"

#include "support/loopbackhttpserver.h"
#include "support/testcertificates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <cstdio>

namespace {

const QByteArray viewPath = "/api/document/view/get";

QByteArray ReasonPhrase(int status)
{
    // Only the statuses Respond produces get a phrase. Anything else falls through to "Method Not
    // Allowed", which is what 405 needs.
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 404:
        return "Not Found";
    default:
        return "Method Not Allowed";
    }
}

// Every node carries an id, a text and a children array, which is empty when none is given.
QJsonObject Node(const QString &id, const QString &text, const QJsonArray &children = {})
{
    return QJsonObject{
        {QStringLiteral("id"), id}, {QStringLiteral("text"), text}, {QStringLiteral("children"), children}};
}

} // namespace

FakeDocumentService::FakeDocumentService() = default;

FakeDocumentService::~FakeDocumentService()
{
    Stop();
}

bool FakeDocumentService::Start(bool https)
{
    // Stop comes first, so a repeated Start drops the old server and certificates before making
    // new ones.
    Stop();
    if (https) {
        certificates = std::make_unique<TestCertificates>();
        // If the certificates cannot be made, Start fails and no server exists, so Port() reports
        // 0.
        if (!certificates->Make())
            return false;
        server = std::make_unique<LoopbackHttpServer>(certificates->serverCertificate(), certificates->serverKey());
    } else {
        server = std::make_unique<LoopbackHttpServer>();
    }
    server->setHandler([this](const LoopbackHttpServer::Request &received) {
        Request request{received.method, received.target, {}, received.body};
        for (const QByteArray &line : received.headerLines) {
            // Each header line is split at its first colon, and the value is trimmed. For example,
            // "Host:  x" becomes ("Host", "x"). Lines without a colon, or starting with one, are
            // dropped.
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        const Answer answer = Respond(request);
        QList<QByteArray> headerLines;
        // Content-Type is written first, then the extra headers in order, so two Set-Cookie
        // entries stay as two separate lines.
        if (!answer.contentType.isEmpty())
            headerLines.append("Content-Type: " + answer.contentType);
        for (const auto &header : answer.headers)
            headerLines.append(header.first + ": " + header.second);
        return LoopbackHttpServer::Response::Http("HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                                                      ReasonPhrase(answer.status),
                                                  headerLines, answer.body);
    });
    // Returns false if the server could not bind its port.
    return server->isListening();
}

void FakeDocumentService::Stop()
{
    server.reset(); // joins the server's thread before the records it writes go
    // The certificates are released only after the server that used them is gone.
    certificates.reset();
}

quint16 FakeDocumentService::Port() const
{
    // Returns 0 before Start, after Stop, or when a https Start failed.
    return server ? server->port() : 0;
}

QByteArray FakeDocumentService::Origin() const
{
    // The scheme follows whether certificates exist, which means whether the last Start asked for
    // https.
    return (certificates ? "https://127.0.0.1:" : "http://127.0.0.1:") + QByteArray::number(Port());
}

QByteArray FakeDocumentService::Host() const
{
    return "127.0.0.1:" + QByteArray::number(Port());
}

QByteArray FakeDocumentService::PageAddress(const QByteArray &pageId) const
{
    return Origin() + "/doc/" + pageId;
}

QString FakeDocumentService::CaFile() const
{
    return certificates ? certificates->caFile() : QString();
}

QByteArray FakeDocumentService::Request::Header(const QByteArray &name) const
{
    // This is a linear scan that returns the first header whose name matches in any case. If none
    // matches, the result is an empty array.
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return {};
}

QList<QByteArray> FakeDocumentService::Request::HeaderNames() const
{
    QList<QByteArray> names;
    for (const auto &header : headers)
        names.append(header.first);
    return names;
}

QByteArray FakeDocumentService::Outline(const QByteArray &head, const QList<QByteArray> &lines,
                                        const QByteArray &linkText)
{
    QJsonArray lineNodes;
    // The lines become children "b0", "b1" and so on, in order, under the body node. The top level
    // always has the head, body and link nodes in that order.
    for (int i = 0; i < lines.size(); ++i)
        lineNodes.append(Node(QStringLiteral("b%1").arg(i), QString::fromUtf8(lines.at(i))));
    const QJsonArray nodes{
        Node(QStringLiteral("head"), QStringLiteral("版本"),
             QJsonArray{Node(QStringLiteral("h0"), QString::fromUtf8(head))}),
        Node(QStringLiteral("body"), QStringLiteral("内容"), lineNodes),
        Node(QStringLiteral("link"), QStringLiteral("链接"),
             QJsonArray{Node(QStringLiteral("l0"), QString::fromUtf8(linkText))}),
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("nodes"), nodes}}).toJson(QJsonDocument::Compact);
}

QByteArray FakeDocumentService::ViewAnswer(const QByteArray &definition)
{
    const QJsonObject data{{QStringLiteral("definition"), QString::fromUtf8(definition)},
                           {QStringLiteral("title"), QStringLiteral("Kelvaro")}};
    // The definition goes in as a JSON string value, not as a nested object, so a reader must
    // parse it a second time.
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                     {QStringLiteral("msg"), QStringLiteral("ok")},
                                     {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

QByteArray FakeDocumentService::PageText(const QByteArray &internalId)
{
    // The token is "vt-" followed by the hex of the internal id; for example, id "ab" gives
    // "vt-6162".
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Kelvaro \xe6\x96\x87\xe6\xa1\xa3</title>"
           "</head>\n<body><div id=\"app\"></div>\n<script>\nvar docId = '" +
           internalId + "';\nvar viewToken = 'vt-" + internalId.toHex() + "';\n</script>\n</body></html>\n";
}

void FakeDocumentService::SetDocument(const QByteArray &pageId, const QByteArray &internalId,
                                      const QByteArray &definition)
{
    // The handler thread reads these maps inside Respond, so every write takes the same mutex.
    QMutexLocker lock(&mutex);
    pageIds[pageId] = internalId;
    definitions[internalId] = definition;
}

void FakeDocumentService::SetPageText(const QByteArray &pageId, const QByteArray &pageText)
{
    QMutexLocker lock(&mutex);
    pageTexts[pageId] = pageText;
}

void FakeDocumentService::SetViewAnswer(const QByteArray &internalId, const QByteArray &answerBody)
{
    QMutexLocker lock(&mutex);
    viewAnswers[internalId] = answerBody;
}

QList<FakeDocumentService::Request> FakeDocumentService::Requests() const
{
    QMutexLocker lock(&mutex);
    return requests;
}

void FakeDocumentService::ClearRequests()
{
    QMutexLocker lock(&mutex);
    requests.clear();
}

FakeDocumentService::Answer FakeDocumentService::Respond(const Request &request)
{
    QMutexLocker lock(&mutex);
    // Every request is recorded before routing, including those answered 404 or 405.
    requests.append(request);
    if (printRequests) {
        std::printf("%s %s\n", request.method.constData(), request.target.constData());
        std::fflush(stdout);
    }
    Answer answer;
    // The query is cut at the first '?', so "/doc/x?y=1" is routed as "/doc/x".
    const QByteArray path =
        request.target.left(request.target.indexOf('?') < 0 ? request.target.size() : request.target.indexOf('?'));
    if (request.method == "GET" && path.startsWith("/doc/")) {
        const QByteArray pageId = path.mid(5);
        // A page is 404 only if it has neither a text override nor a published document. When both
        // exist, the override wins.
        if (!pageTexts.contains(pageId) && !pageIds.contains(pageId)) {
            answer.status = 404;
            answer.contentType = "text/html; charset=utf-8";
            answer.body = "<html><body>404 Not Found</body></html>";
            return answer;
        }
        answer.contentType = "text/html; charset=utf-8";
        // The view endpoint is only useful with the page's session, as with the real service.
        answer.headers.append({QByteArray("Set-Cookie"), "sid=s" + pageId.toHex() + "; Path=/; HttpOnly"});
        answer.headers.append({QByteArray("Set-Cookie"), QByteArray("XSRF-TOKEN=t0k3n")});
        answer.body = pageTexts.contains(pageId) ? pageTexts.value(pageId) : PageText(pageIds.value(pageId));
        return answer;
    }
    if (request.method == "POST" && path == viewPath) {
        // The id is taken exactly as sent: the reader does not encode it.
        const QByteArray id = request.body.startsWith("docId=") ? request.body.mid(6) : QByteArray();
        answer.contentType = "application/json;charset=UTF-8";
        // A raw answer override comes first, then a published definition. An unknown id still gets
        // status 200, with a JSON body carrying code 40400.
        if (viewAnswers.contains(id))
            answer.body = viewAnswers.value(id);
        else if (definitions.contains(id))
            answer.body = ViewAnswer(definitions.value(id));
        else
            answer.body = R"({"code":40400,"msg":"document not found","data":null})";
        return answer;
    }
    // GET or HEAD on /generate_204 answers 204 with no body.
    if ((request.method == "GET" || request.method == "HEAD") && path == "/generate_204") {
        answer.status = 204;
        return answer;
    }
    // Any other GET or HEAD gets a 200 HTML page naming the percent-encoded path, with '/' left as
    // is.
    if (request.method == "GET" || request.method == "HEAD") {
        // The forum and download pages of the demo.
        answer.contentType = "text/html; charset=utf-8";
        answer.body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Kelvaro</title></head><body><p>"
                      "Kelvaro demo service: " +
                      path.toPercentEncoding("/") + "</p></body></html>\n";
        return answer;
    }
    // Other methods, including POST to any path but the view endpoint, get 405 with an empty body.
    answer.status = 405;
    return answer;
}
