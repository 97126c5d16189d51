#include "online/documentreader.h"

#include "net/codepage.h"
#include "net/markertext.h"
#include "net/transfercancel.h"
#include "net/webfetch.h"
#include "online/jsonbounds.h"
#include "script/jsondocument.h"
#include "script/namevaluelist.h"

Text FetchDocumentDefinition(const Text &pageAddress, const DocumentService &where,
                             const TransferCancel *cancel)
{
    const DocumentService service = WithConfiguredAddresses(where);
    NameValueList headers;
    JsonDocument document;

    // The shared page gives the internal id and the session cookies the view endpoint wants.
    WebFetchRequest page{.url = pageAddress, .extraCaFile = service.extraCaFile, .cancel = cancel};
    const Text pageText = WebFetch(page);
    if (cancel != nullptr && cancel->IsCancelled())
        return {};
    const Text id = TextBetween(pageText, "var docId = '", "';\nvar viewToken");

    // The view request looks like the service's own page asking; the id goes as found, unencoded.
    headers.Add("Host", service.host);
    headers.Add("Connection", "keep-alive");
    headers.Add("Accept", "application/json, text/javascript, */*; q=0.01");
    headers.Add("Origin", service.origin);
    headers.Add("X-Requested-With", "XMLHttpRequest");
    headers.Add("User-Agent", "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                              "Chrome/69.0.3497.100 Safari/537.36");
    headers.Add("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
    headers.Add("Referer", pageAddress);
    headers.Add("Accept-Language", "zh-CN,zh;q=0.9");

    WebFetchRequest view{.url = service.origin + "/api/document/view/get",
                         .method = 1,
                         .bodyText = "docId=" + id,
                         .cookies = page.receivedCookies,
                         .extraHeaders = headers.ToHeaderText(),
                         .extraCaFile = service.extraCaFile,
                         .cancel = cancel};
    WebFetch(view); // only the raw answer bytes count: they are UTF-8 JSON
    if (cancel != nullptr && cancel->IsCancelled())
        return {};
    const Text answer = Utf8ToAnsi(view.responseBytes);
    // The engine reads the answer as code: only JSON of a sane size gets that far.
    if (!IsBoundedJson(answer))
        return {};
    // Plain data is read without starting an engine; anything else goes to the engine as before.
    PlainJsonData plain;
    if (plain.Read(answer))
        if (const std::optional<Text> definition = plain.GetText("data.definition"))
            return *definition;
    document.Parse(answer);
    return document.GetText("data.definition");
}
