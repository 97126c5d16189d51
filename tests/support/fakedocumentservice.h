#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>

#include <memory>

class LoopbackHttpServer;
class TestCertificates;

// A stand-in for the online outline-document service, on 127.0.0.1 with a port chosen at start: shared
// pages "/doc/<page id>" that carry the document's internal id between the reader's markers and set two
// cookies, and the view endpoint "/api/document/view/get" that answers UTF-8 JSON whose data.definition holds
// the outline. Every request is recorded. The server answers on its own thread, so the reader may block.
class FakeDocumentService {
public:
    struct Request {
        QByteArray method;
        QByteArray target;                            // path and query as sent
        QList<QPair<QByteArray, QByteArray>> headers; // in the order received
        QByteArray body;
        QByteArray Header(const QByteArray &name) const; // the first one of that name, any case
        QList<QByteArray> HeaderNames() const;
    };
    struct Answer {
        int status = 200;
        QByteArray contentType;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    FakeDocumentService();
    ~FakeDocumentService();

    // Starts listening on a port the system chooses; https uses a test certificate authority, CaFile().
    bool Start(bool https = false);
    void Stop();
    quint16 Port() const;
    QByteArray Origin() const; // "http(s)://127.0.0.1:<port>"
    QByteArray Host() const;   // "127.0.0.1:<port>"
    QByteArray PageAddress(const QByteArray &pageId) const;
    QString CaFile() const; // empty for plain http

    // Publishes a document: its page under pageId, its view answer under internalId.
    void SetDocument(const QByteArray &pageId, const QByteArray &internalId, const QByteArray &definition);
    // Replaces the whole page text of pageId (for pages whose markers are broken).
    void SetPageText(const QByteArray &pageId, const QByteArray &pageText);
    // Replaces the whole answer body of the view endpoint for internalId (for answers that are not JSON).
    void SetViewAnswer(const QByteArray &internalId, const QByteArray &answerBody);

    // Writes one line per request to standard output (the demo's log).
    bool printRequests = false;

    QList<Request> Requests() const;
    void ClearRequests();

    // The answer to one request; public so the demo and the benchmark serve the same texts.
    Answer Respond(const Request &request);

    // An outline of the documents' fixed shape, compact UTF-8 JSON: a heading, the lines, the link node's text.
    static QByteArray Outline(const QByteArray &head, const QList<QByteArray> &lines, const QByteArray &linkText);
    // The view endpoint's answer carrying a definition, compact UTF-8 JSON.
    static QByteArray ViewAnswer(const QByteArray &definition);
    // A shared page that holds the id between the reader's markers.
    static QByteArray PageText(const QByteArray &internalId);

private:
    mutable QMutex mutex;
    QMap<QByteArray, QByteArray> pageIds;     // page id -> internal id
    QMap<QByteArray, QByteArray> pageTexts;   // page id -> page text override
    QMap<QByteArray, QByteArray> definitions; // internal id -> definition
    QMap<QByteArray, QByteArray> viewAnswers; // internal id -> answer override
    QList<Request> requests;
    std::unique_ptr<TestCertificates> certificates;
    std::unique_ptr<LoopbackHttpServer> server;
};
