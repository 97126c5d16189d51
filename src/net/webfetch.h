#pragma once

#include "net/text.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TransferCancel;

// Every field has an initialiser, so designated initialisers may name only what a call needs.
// The parameters of one WebFetch call, in the order the program has always used. Fields marked "in and out" or
// "out" are written by the call as its steps say; an output the caller does not look at is simply dropped.
struct WebFetchRequest {
    Text url{};              // absolute http or https address
    int method = 0;          // 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE, 7 CONNECT; else GET
    Text bodyText{};         // request body as text, sent without terminator
    Text cookies{};          // in and out: "name=value; ..." to send; replaced by the merged list
    Text receivedCookies{};  // in and out: the response's Set-Cookie items are appended
    Text extraHeaders{};     // "Name: value" lines separated by CR LF
    Text responseHeaders{};  // out: status line and header lines of the final response, CR LF separated
    bool noRedirect = false; // true: redirects are not followed
    Text userName{};         // basic credentials for the server, used only with password
    Text password{};
    Text proxy{};     // empty: a direct connection (proxy environment variables are ignored too)
    Text proxyUser{}; // basic credentials for the proxy, used only with proxyPassword
    Text proxyPassword{};
    int timeoutSeconds = 0;          // each phase and the whole exchange; 0 or less: 30 seconds
    qint64 timeoutMilliseconds = 0;  // above 0: in place of timeoutSeconds, for a caller with a deadline of its own
    Text redirectLocation{};         // out: written only when a response line begins with "Location: "
    Text statusText{};               // out: status code and reason phrase, or a failure text
    QByteArray responseBytes{};      // out: the response body exactly as received
    bool mergeCookies = true;        // merge cookies into receivedCookies after the response
    bool addDefaultHeaders = true;   // append the browser-like default lines the block lacks
    QByteArray bodyBytes{};          // request body as bytes; sent instead of bodyText when not empty
    bool normalizeHeaderCase = true; // rewrite the block with capitalised header names

    // Not parameters of the original call, but what this platform needs in their place:
    // run between steps, for a caller that fetches on the GUI thread and must keep its windows repainting; the
    // program's windows fetch on a worker thread (WindowServices::WaitForTransfer) and pass none. Empty: nothing
    // is pumped.
    std::function<void()> processPendingEvents{};
    // A PEM file of certificate authorities trusted in addition to the system's (which are looked up in its CA
    // folder). Certificates and host names are always verified.
    QString extraCaFile{};
    // Ends the exchange at once from another thread (a window closed while it waited); the call then gives the
    // empty text and its outputs mean nothing. Null: nobody cancels.
    const TransferCancel *cancel = nullptr;
};

// One complete HTTP or HTTPS request with its own connection; returns the response body as text (decoded when an
// HTML page declares another character set). Every failure leaves a text in statusText and an empty result.
// A body is kept up to 32 MB; a longer one ends as a failed read (713) with what was read.
Text WebFetch(WebFetchRequest &request);

// The header block that a call sends for these parameters (the default lines, the capitalised names, the
// keep-alive and Cookie rules), before the HTTP layer adds Host and Content-Length where the block has none.
Text BuildRequestHeaderBlock(const WebFetchRequest &request);
// The verb sent for a method number.
Text MethodVerb(int method);
// Milliseconds allowed for each network phase.
int TimeoutMilliseconds(int timeoutSeconds);
// The status text of a raw response header block: the status line from its 10th character.
Text StatusTextOf(const Text &responseHeaders);
