#include "online/documenttexts.h"

#include "net/markertext.h"
#include "online/jsonbounds.h"
#include "script/jsondocument.h"

#include <QDeadlineTimer>

#include <optional>

namespace {

// The texts as read through text (a path's string) and count (a path's array length); nothing as soon as
// either has no answer.
template <typename ReadText, typename ReadCount>
std::optional<DocumentTexts> ReadTexts(ReadText text, ReadCount count, const QDeadlineTimer &deadline)
{
    DocumentTexts texts;
    const std::optional<Text> head = text("nodes[0].children[0].text");
    const std::optional<Text> link = text("nodes[2].children[0].text");
    const std::optional<int> lines = count("nodes[1].children");
    if (!head || !link || !lines)
        return std::nullopt;
    texts.head = *head;
    // The address ends at the href's closing quote, whatever attributes follow it.
    texts.link = TextBetween(*link, "href=\"", "\"");
    for (int i = 0; i < *lines && !deadline.hasExpired(); ++i) {
        const std::optional<Text> line = text("nodes[1].children[" + Text::number(i) + "].text");
        if (!line)
            return std::nullopt;
        texts.body += *line + "\r\n";
    }
    return texts;
}

} // namespace

DocumentTexts ParseDocumentTexts(const Text &definition, std::chrono::milliseconds budget)
{
    const QDeadlineTimer deadline(budget);
    // The engine reads the definition as code: only JSON of a sane size gets that far.
    if (!IsBoundedJson(definition))
        return {};
    // Plain data of the usual shape is read without starting an engine; anything else goes to the engine.
    PlainJsonData plain;
    if (plain.Read(definition))
        if (std::optional<DocumentTexts> texts = ReadTexts([&plain](const Text &path) { return plain.GetText(path); },
                                                           [&plain](const Text &path) { return plain.Count(path); },
                                                           deadline))
            return *texts;
    JsonDocument document;
    document.Parse(definition); // a failed parse leaves every read below empty
    return *ReadTexts([&document](const Text &path) { return std::optional<Text>(document.GetText(path)); },
                      [&document](const Text &path) { return std::optional<int>(document.Count(path)); }, deadline);
}
