#include "online/documenttexts.h"

#include "net/markertext.h"
#include "online/jsonbounds.h"
#include "script/jsondocument.h"

#include <QDeadlineTimer>

DocumentTexts ParseDocumentTexts(const Text &definition, std::chrono::milliseconds budget)
{
    const QDeadlineTimer deadline(budget);
    DocumentTexts texts;
    // The engine reads the definition as code: only JSON of a sane size gets that far.
    if (!IsBoundedJson(definition))
        return texts;
    JsonDocument document;
    document.Parse(definition); // a failed parse leaves every read below empty
    texts.head = document.GetText("nodes[0].children[0].text");
    // The address ends at the href's closing quote, whatever attributes follow it.
    texts.link = TextBetween(document.GetText("nodes[2].children[0].text"), "href=\"", "\"");
    const int count = document.Count("nodes[1].children");
    for (int i = 0; i < count && !deadline.hasExpired(); ++i)
        texts.body += document.GetText("nodes[1].children[" + Text::number(i) + "].text") + "\r\n";
    return texts;
}
