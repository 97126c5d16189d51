#include "net/webfetch.h"

#include "net/codepage.h"
#include "net/curltransfer.h"
#include "net/headertext.h"
#include "net/markertext.h"
#include "net/tlstrust.h"
#include "script/regexmatcher.h"

#include <QFile>
#include <QStringDecoder>

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace {

const Text lineBreak("\r\n");

Text Failure(int number)
{
    switch (number) {
    case 700:
        return Ansi("700 当前系统不支持WinHttp服务!");
    case 701:
        return Ansi("701 解析URL地址失败!");
    case 702:
        return Ansi("702 创建WinHttp会话失败!");
    case 703:
        return Ansi("703 创建WinHttp连接失败!");
    case 704:
        return Ansi("704 创建WinHttp请求失败!");
    case 705:
        return Ansi("705 设置超时时间失败!");
    case 707:
        return Ansi("707 设置代理凭证失败!");
    case 708:
        return Ansi("708 禁止自动设置Cookies失败!");
    case 709:
        return Ansi("709 重定向设置失败!");
    case 710:
        return Ansi("710 设置协议头失败!");
    case 711:
        return Ansi("711 发送请求失败!");
    case 712:
        return Ansi("712 服务器未响应!");
    case 713:
        return Ansi("713 读取数据失败!");
    }
    return {};
}

Text CertificateFailure()
{
    return Ansi("忽略错误/证书错误  失败！");
}

bool ContainsIgnoringCase(const Text &text, const Text &probe)
{
    return FindTextIgnoringCase(text, probe) != 0;
}

// Removes every occurrence of marker (ASCII letters compared without case when ignoreCase), never starting on
// the second byte of a two-byte character.
Text RemoveAll(Text text, const Text &marker, bool ignoreCase)
{
    const auto find = [&](int from) {
        return ignoreCase ? FindTextIgnoringCase(text, marker, from) : FindText(text, marker, from);
    };
    for (int p = find(1); p != 0; p = find(p))
        text.remove(p - 1, marker.size());
    return text;
}

struct CurlDeleter {
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

template <typename T> bool Set(CURL *easy, CURLoption option, T value)
{
    return curl_easy_setopt(easy, option, value) == CURLE_OK;
}

// No answer may exhaust memory: a body beyond this ends the read as a failed one, with what was read; a head
// beyond its own bound ends the exchange as one that got no answer. Both lie far above any page or document.
constexpr qsizetype maxBodyBytes = 32 * 1024 * 1024;
constexpr qsizetype maxHeadBytes = 1024 * 1024;

// What one exchange delivered, gathered by libcurl's callbacks.
struct Exchange {
    CURL *easy = nullptr;
    QByteArray body;
    QByteArray head;            // the head being read, or the last one read, as text
    qsizetype headBytes = 0;    // raw bytes of the head being read
    int completedHeads = 0;     // final heads of every hop (interim 1xx heads not counted)
    long requestSizeAtHead = 0; // bytes of requests sent when the last head completed
};

size_t OnBody(char *data, size_t size, size_t count, void *user)
{
    auto *exchange = static_cast<Exchange *>(user);
    const qsizetype room = maxBodyBytes - exchange->body.size();
    const qsizetype bytes = static_cast<qsizetype>(size * count);
    exchange->body.append(data, std::min(bytes, room));
    // Fewer bytes taken than given makes libcurl end the transfer.
    return bytes <= room ? size * count : 0;
}

// A raw header line as text: the bytes are read as UTF-8 (or, when they are not, as code page 936) and the
// characters converted back through UTF-16, so a value that ends in a lone lead byte cannot join the line break
// or the next line to itself.
Text HeaderLineText(QByteArrayView raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString characters = utf8.decode(raw);
    if (utf8.hasError())
        characters = DecodeCodePage936(raw.toByteArray());
    return Utf16ToAnsi(QByteArray(reinterpret_cast<const char *>(characters.utf16()), characters.size() * 2));
}

bool IsAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (IsLeadByte(c))
            return false;
    return true;
}

size_t OnHeaderLine(char *data, size_t size, size_t count, void *user)
{
    auto *exchange = static_cast<Exchange *>(user);
    QByteArrayView line(data, static_cast<qsizetype>(size * count));
    if (line.startsWith("HTTP/")) {
        exchange->head.clear();
        exchange->headBytes = 0;
    }
    exchange->headBytes += line.size();
    if (exchange->headBytes > maxHeadBytes)
        return 0;
    // Every line of the block ends with CR LF, also when the server ended it with a bare line feed.
    if (line.endsWith('\n'))
        line.chop(line.endsWith("\r\n") ? 2 : 1);
    if (IsAscii(line))
        exchange->head += line;
    else
        exchange->head += HeaderLineText(line);
    exchange->head += lineBreak;
    if (line.isEmpty()) {
        // Interim 1xx heads are followed by the real one.
        const bool interim = exchange->head.size() > 9 && exchange->head.at(9) == '1';
        if (!interim) {
            ++exchange->completedHeads;
            curl_easy_getinfo(exchange->easy, CURLINFO_REQUEST_SIZE, &exchange->requestSizeAtHead);
        }
    }
    return size * count;
}

// The failure number of an exchange that libcurl ended with code: 701 for an address it could not read, 713 when
// the final response's head had arrived and its body broke, 712 when the request went out but no head came back,
// 711 when no exchange was started.
int FailureOf(CURLcode code, const Exchange &exchange)
{
    if (code == CURLE_URL_MALFORMAT)
        return 701;
    long redirects = 0;
    curl_easy_getinfo(exchange.easy, CURLINFO_REDIRECT_COUNT, &redirects);
    // A redirect that cannot be followed (too many, or to another scheme) leaves no response to give back.
    if (code == CURLE_TOO_MANY_REDIRECTS || (code == CURLE_UNSUPPORTED_PROTOCOL && exchange.completedHeads > 0))
        return 712;
    if (exchange.completedHeads > redirects)
        return 713;
    // A proxy that refuses the tunnel: the exchange with the server never began.
    long tunnelStatus = 0;
    curl_easy_getinfo(exchange.easy, CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
    if (tunnelStatus >= 300)
        return 711;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SEND_ERROR:
        return 711;
    default:
        break;
    }
    // Bytes that are no HTTP answer at all (libcurl refuses them as a protocol it does not speak) after the
    // request went out: no response arrived.
    long requestSize = 0;
    curl_easy_getinfo(exchange.easy, CURLINFO_REQUEST_SIZE, &requestSize);
    return requestSize > exchange.requestSizeAtHead ? 712 : 711;
}

// The block's lines as libcurl takes them, followed by the lines that keep libcurl from adding headers of its
// own: a line without a value tells it to leave that header out (a line of the block with that name still goes).
curl_slist *HeaderList(const Text &block, bool postsBody)
{
    curl_slist *list = nullptr;
    const auto append = [&list](const char *line) {
        curl_slist *longer = curl_slist_append(list, line);
        if (longer == nullptr) {
            curl_slist_free_all(list);
            list = nullptr;
            return false;
        }
        list = longer;
        return true;
    };
    QByteArray line;
    const int size = static_cast<int>(block.size());
    for (int start = 1; start <= size;) {
        const int lineBreakAt = FindText(block, lineBreak, start);
        const int end = lineBreakAt == 0 ? size + 1 : lineBreakAt;
        line.truncate(0);
        line.append(block.constData() + start - 1, end - start);
        start = end + 2;
        if (line.isEmpty())
            continue;
        const int colon = FindText(line, ":");
        // "Name:" alone would ask libcurl to drop a header; "Name;" sends it with an empty value.
        if (colon != 0 && (colon == line.size() || TrimText(line.mid(colon)).isEmpty())) {
            line.truncate(colon - 1);
            line += ';';
        }
        if (!append(line.constData()))
            return nullptr;
    }
    if (!append("Accept:") || (postsBody && (!append("Expect:") || !append("Content-Type:"))))
        return nullptr;
    return list;
}

void ProcessEvents(const WebFetchRequest &request)
{
    if (request.processPendingEvents)
        request.processPendingEvents();
}

} // namespace

Text MethodVerb(int method)
{
    static const char *const verbs[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
    return Text(method >= 0 && method < 8 ? verbs[method] : "GET");
}

int TimeoutMilliseconds(int timeoutSeconds)
{
    return timeoutSeconds > 0 ? timeoutSeconds * 1000 : 30000;
}

Text StatusTextOf(const Text &responseHeaders)
{
    const int p = FindText(responseHeaders, lineBreak, 10);
    return p == 0 ? Text() : MidText(responseHeaders, 10, p - 10);
}

Text BuildRequestHeaderBlock(const WebFetchRequest &request)
{
    Text h;
    h.reserve(request.extraHeaders.size() + request.cookies.size() + 512);
    if (!request.extraHeaders.isEmpty())
        h += request.extraHeaders + lineBreak;
    if (request.addDefaultHeaders) {
        struct DefaultLine {
            const char *probe;
            const char *line;
            bool postOnly;
        };
        static const DefaultLine defaults[] = {
            {"User-Agent: ", "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n",
             false},
            {"Accept: ", "Accept: text/html, application/xhtml+xml, */*\r\n", false},
            {"Accept-Encoding: ", "Accept-Encoding: gbk, GB2312\r\n", false},
            {"Accept-Language: ", "Accept-Language: zh-cn\r\n", false},
            {"Content-Type:", "Content-Type: application/x-www-form-urlencoded\r\n", true},
            {"Cache-Control: ", "Cache-Control: no-cache\r\n", false},
        };
        for (const DefaultLine &row : defaults) {
            if (row.postOnly && request.method != 1)
                continue;
            if (!ContainsIgnoringCase(h, row.probe))
                h += row.line;
        }
    }
    if (request.normalizeHeaderCase)
        h = NormalizeHeaderNames(h);
    // A browser's keep-alive line means nothing to a connection that closes after one request. Only a line
    // followed by CR LF is removed, so a keep-alive line at the very end of a normalised block stays.
    if (FindText(h, "Connection") != 0 && GetHeaderValue(h, "Connection") == "keep-alive")
        h = RemoveAll(h, "Connection: keep-alive\r\n", false);
    if (!ContainsIgnoringCase(h, "Cookie:") && !request.cookies.isEmpty()) {
        if (ContainsIgnoringCase(request.cookies, "Cookie:"))
            h += lineBreak + request.cookies + lineBreak;
        else
            h += "\r\nCookie: " + request.cookies + lineBreak;
    }
    return h;
}

Text WebFetch(WebFetchRequest &request)
{
    RegexMatcher matcher;

    std::unique_ptr<CURL, CurlDeleter> easy(CurlReady() ? curl_easy_init() : nullptr);
    if (!easy) {
        request.statusText = Failure(700);
        return {};
    }
    CURL *e = easy.get();
    const auto fail = [&request](const Text &text) {
        request.statusText = text;
        return Text();
    };

    // Address: http and https only, with a host. libcurl reads the rest when the exchange starts (an address it
    // cannot parse ends there with the same failure): no path means "/", the query stays with the path and the
    // port follows the scheme unless the address names one. libcurl is lenient where the address must be exact:
    // "http:/a" and "http:///a" would reach a host "a", so the host part is required here.
    const QByteArray urlBytes = AnsiToQString(request.url).toUtf8();
    const qsizetype schemeEnd = urlBytes.indexOf("://");
    const QByteArray scheme = urlBytes.left(schemeEnd).toLower();
    const qsizetype authority = schemeEnd + 3;
    if (schemeEnd < 0 || (scheme != "http" && scheme != "https") || authority >= urlBytes.size() ||
        QByteArray("/?#").contains(urlBytes.at(authority)))
        return fail(Failure(701));

    // Session: an empty proxy text is a direct connection, whatever the environment says.
    if (!Set(e, CURLOPT_PROXY, request.proxy.constData()))
        return fail(Failure(702));

    // The time-out bounds each phase and also the whole exchange: a peer that drips its answer a few bytes at a
    // time must not hold the calling (GUI) thread past it. A deadline met before the final head arrived ends as a
    // response that never came; one met while reading the body, as a failed read with what was read.
    const long t = request.timeoutMilliseconds > 0 ? static_cast<long>(request.timeoutMilliseconds)
                                                   : TimeoutMilliseconds(request.timeoutSeconds);
    if (!Set(e, CURLOPT_CONNECTTIMEOUT_MS, t) || !Set(e, CURLOPT_LOW_SPEED_LIMIT, 1L) ||
        !Set(e, CURLOPT_LOW_SPEED_TIME, (t + 999) / 1000) || !Set(e, CURLOPT_TIMEOUT_MS, t))
        return fail(Failure(705));

    // Connection: a fresh one that is closed afterwards, HTTP/1.1 only, nothing carried between calls.
    // (A new handle has no connections of its own to reuse.)
    if (!Set(e, CURLOPT_URL, urlBytes.constData()) || !Set(e, CURLOPT_PROTOCOLS_STR, "http,https") ||
        !Set(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) || !Set(e, CURLOPT_FORBID_REUSE, 1L) ||
        !Set(e, CURLOPT_NOSIGNAL, 1L) || (!request.proxy.isEmpty() && !Set(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L)))
        return fail(Failure(703));

    const Text verb = MethodVerb(request.method);
    const QByteArray body = request.bodyBytes.isEmpty() ? request.bodyText : request.bodyBytes;
    // A body goes out with its Content-Length; POST and PUT say so even when it is empty.
    const bool postsBody = verb != "HEAD" && (!body.isEmpty() || verb == "POST" || verb == "PUT");
    {
        bool requestSet = Set(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        if (verb == "HEAD") {
            requestSet = requestSet && Set(e, CURLOPT_NOBODY, 1L);
        } else if (verb != "GET" || !body.isEmpty()) {
            if (postsBody)
                requestSet = requestSet && Set(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) &&
                             Set(e, CURLOPT_POSTFIELDS, body.constData());
            if (verb != "POST")
                requestSet = requestSet && Set(e, CURLOPT_CUSTOMREQUEST, verb.constData());
        }
        if (!requestSet)
            return fail(Failure(704));
    }

    if (!request.userName.isEmpty() && !request.password.isEmpty()) {
        if (!Set(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC)) ||
            !Set(e, CURLOPT_USERNAME, request.userName.constData()) ||
            !Set(e, CURLOPT_PASSWORD, request.password.constData()))
            return fail(Failure(707));
    }
    if (!request.proxyUser.isEmpty() && !request.proxyPassword.isEmpty()) {
        if (!Set(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)) ||
            !Set(e, CURLOPT_PROXYUSERNAME, request.proxyUser.constData()) ||
            !Set(e, CURLOPT_PROXYPASSWORD, request.proxyPassword.constData()))
            return fail(Failure(707));
    }

    // Certificates and host names are always verified; an extra CA file only widens what is trusted.
    const QByteArray extraCaFile = QFile::encodeName(request.extraCaFile);
    if (!SetUpTrust(e, SystemCaLocations(), extraCaFile))
        return fail(CertificateFailure());

    // No cookie engine is switched on, so the only cookies sent are the caller's and none are kept.

    // Redirects stay on http and https, and a secure exchange is never redirected to plain http.
    if (!Set(e, CURLOPT_FOLLOWLOCATION, request.noRedirect ? 0L : 1L) ||
        !Set(e, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https") ||
        !Set(e, CURLOPT_MAXREDIRS, 10L))
        return fail(Failure(709));

    const Text headerBlock = BuildRequestHeaderBlock(request);
    std::unique_ptr<curl_slist, CurlDeleter> headers(HeaderList(headerBlock, postsBody));
    if (!headers || !Set(e, CURLOPT_HTTPHEADER, headers.get()))
        return fail(Failure(710));

    Exchange exchange;
    exchange.easy = e;
    if (!Set(e, CURLOPT_WRITEFUNCTION, &OnBody) || !Set(e, CURLOPT_WRITEDATA, &exchange) ||
        !Set(e, CURLOPT_HEADERFUNCTION, &OnHeaderLine) || !Set(e, CURLOPT_HEADERDATA, &exchange))
        return fail(Failure(711));

    const CURLcode code = CurlTransfer(request.cancel).Perform(e);
    if (code != CURLE_OK) {
        const int failure = FailureOf(code, exchange);
        request.statusText = Failure(failure);
        if (failure != 713)
            return {};
    }
    ProcessEvents(request);

    // The head of the final response; an exchange that ended without one has nothing more to give.
    const Text &head = exchange.head;
    if (head.isEmpty())
        return {};
    request.responseHeaders = head;
    request.statusText = StatusTextOf(head);
    for (const Text &line : SplitText(head, lineBreak)) {
        // The name before the first ": " is exactly "Set-Cookie".
        if (line.startsWith("Set-Cookie") && FindText(line, ": ") == 11) {
            const Text item =
                FindText(line, ";") != 0 ? TextBetween(line, "Set-Cookie:", ";") : RemoveAll(line, "Set-Cookie:", true);
            request.receivedCookies += TrimText(item) + "; ";
        }
        if (line.size() >= 10 && qstrnicmp(line.constData(), 10, "Location: ", 10) == 0)
            request.redirectLocation = line.mid(10);
        ProcessEvents(request);
    }

    if (request.receivedCookies.endsWith("; "))
        request.receivedCookies.chop(2);
    if (request.mergeCookies && !request.cookies.isEmpty()) {
        const Text merged = MergeCookies(request.cookies, request.receivedCookies);
        request.receivedCookies = merged;
    }

    request.responseBytes = exchange.body;
    Text text = exchange.body;
    if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
        text.truncate(zero);

    // A page that declares another character set in a meta tag is decoded from it; the code page's own names
    // in lower case mean the text is already right.
    if (matcher.Execute("<meta.+?charset=[^\\w]?([-\\w]+)", text.left(1024))) {
        const Text charset = matcher.SubMatchText(1, 1);
        if (!charset.isEmpty() && charset != "gbk" && charset != "gb2312")
            CharsetToAnsi(exchange.body, charset, text);
    }
    ProcessEvents(request);
    return text;
}
