#pragma once

#include "net/text.h"
#include "online/documentservice.h"

class TransferCancel;

// The document's definition (the JSON text of its outline) read from the service through its shared page and
// its view endpoint; the empty text when any step fails. Two requests are made whatever happens to the first.
// The view request goes to the service's origin (the configured one unless given). A cancel ends the read at
// once, with the empty text, and skips the requests not yet made.
Text FetchDocumentDefinition(const Text &pageAddress, const DocumentService &service = {},
                             const TransferCancel *cancel = nullptr);
